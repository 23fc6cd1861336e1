export { LaneToggle } from "./LaneToggle";
export { BuildModeSelect, FilterSelect, OpponentRoleSelect, RankSelect, RegionSelect, type FilterSelectProps } from "./FilterSelect";
export { laneIcons, type FilterIcon } from "./filterIcons";
