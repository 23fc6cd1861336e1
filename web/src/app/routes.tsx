// The route table. Each screen arrives with its own work; until then its
// route shows only its frame.
import type { ComponentType } from "react";
import { matchPath, Route, Routes } from "react-router";
import { ChampSelectPage } from "../features/champ-select";
import { ChampionPage } from "../features/champion";

export interface RouteRow {
  path: string;
  screen: string;
  element: ComponentType;
}

function frame(screen: string): ComponentType {
  const Frame = () => <section data-screen={screen} className="min-h-[60vh]" />;
  Frame.displayName = screen;
  return Frame;
}

export const routeTable: readonly RouteRow[] = [
  { path: "/", screen: "HomePage", element: frame("HomePage") },
  { path: "/summoner-profile/:region/:gameName/:tagLine", screen: "SummonerProfilePage", element: frame("SummonerProfilePage") },
  { path: "/champion/:slug/:tier?/:lane?/:region?", screen: "ChampionPage", element: ChampionPage },
  { path: "/tierlist", screen: "TierListPage", element: frame("TierListPage") },
  { path: "/settings", screen: "SettingsPage", element: frame("SettingsPage") },
  { path: "/champ-select", screen: "ChampSelectPage", element: ChampSelectPage },
];

/** The pattern of the row a path matches, "*" for none: what reports carry instead of a path holding a Riot ID. */
export function routePattern(pathname: string): string {
  for (const row of routeTable) {
    if (matchPath({ path: row.path, end: true }, pathname)) return row.path;
  }
  return "*";
}

/** The route area: the screen of the current path, or nothing. */
export function RouteArea() {
  return (
    <Routes>
      {routeTable.map(({ path, element: Screen }) => (
        <Route key={path} path={path} element={<Screen />} />
      ))}
      <Route path="*" element={null} />
    </Routes>
  );
}
