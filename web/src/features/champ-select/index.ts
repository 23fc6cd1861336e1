// The champion-select screen and the redirect that brings the user to it.
export { ChampSelectPage } from "./ChampSelectPage";
export { CHAMP_SELECT_PATH, useChampSelectRedirect } from "./useChampSelectRedirect";
export { smoothScrollIntoView } from "./smoothScroll";
