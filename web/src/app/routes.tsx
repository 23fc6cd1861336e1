// The route table: one screen per path.
import type { ComponentType } from "react";
import { matchPath, Route, Routes } from "react-router";
import { HomePage, SummonerProfilePage } from "../features/profile";
import { SettingsPage } from "../features/settings";
import { TierListPage } from "../features/tierlist";
import { ChampSelectPage } from "../features/champ-select";
import { ChampionPage } from "../features/champion";

export interface RouteRow {
  path: string;
  screen: string;
  element: ComponentType;
}

export const routeTable: readonly RouteRow[] = [
  { path: "/", screen: "HomePage", element: HomePage },
  { path: "/summoner-profile/:region/:gameName/:tagLine", screen: "SummonerProfilePage", element: SummonerProfilePage },
  { path: "/champion/:slug/:tier?/:lane?/:region?", screen: "ChampionPage", element: ChampionPage },
  { path: "/tierlist", screen: "TierListPage", element: TierListPage },
  { path: "/settings", screen: "SettingsPage", element: SettingsPage },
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
