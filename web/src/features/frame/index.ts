// The window frame: the title bar above everything and the navigation at the
// top of the scroll area.
export { TitleBar } from "./TitleBar";
export { TopNav } from "./TopNav";
