// The page's first call to the program, sent by the page's smallest script:
// the settings file's open, which every store reader waits on. It leaves
// before the browser has read the script that draws the page, so the answer
// is on its way while that script is parsed; startPage's own open then
// finds the same pending handle.
import { settingsFile } from "../stores/files";

export function openSettingsFile(): void {
  void settingsFile();
}
