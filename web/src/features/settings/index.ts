// The settings screen.
export { SettingsPage, leaguePatch } from "./SettingsPage";
export { SettingRow, ToggleSwitch } from "./controls";
