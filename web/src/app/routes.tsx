// The route table: one screen per path. Home is part of the page's first
// script; every other screen's code is a chunk of its own, fetched the first
// time its route is entered (champion select's as soon as the League client
// is found, so that the redirect into it waits on nothing).
import { lazy, Suspense, useEffect, type ComponentType } from "react";
import { matchPath, Route, Routes } from "react-router";
import { HomePage } from "../features/profile";
import { useLcuConnected } from "../state";

export interface RouteRow {
  path: string;
  screen: string;
  /** The page name page views report. */
  page: string;
  element: ComponentType;
  /** Fetches the screen's code ahead of its first entry; absent for a screen of the first script. */
  preload?: () => Promise<unknown>;
}

/**
 * A screen loaded on demand: `load` runs once, at the first entry or the
 * first preload, whichever comes first; a failed load is tried again at the
 * next.
 */
function onDemand<M>(load: () => Promise<M>, pick: (m: M) => ComponentType): { element: ComponentType; preload: () => Promise<unknown> } {
  let pending: Promise<{ default: ComponentType }> | null = null;
  const preload = () => {
    pending ??= load().then(
      (m) => ({ default: pick(m) }),
      (err: unknown) => {
        pending = null;
        throw err;
      },
    );
    return pending;
  };
  return { element: lazy(preload), preload };
}

const champSelect = onDemand(() => import("../features/champ-select"), (m) => m.ChampSelectPage);

export const routeTable: readonly RouteRow[] = [
  { path: "/", screen: "HomePage", page: "home", element: HomePage },
  {
    path: "/summoner-profile/:region/:gameName/:tagLine",
    screen: "SummonerProfilePage",
    page: "summoner-profile",
    ...onDemand(() => import("../features/profile"), (m) => m.SummonerProfilePage),
  },
  {
    path: "/champion/:slug/:tier?/:lane?/:region?",
    screen: "ChampionPage",
    page: "champion-detail",
    ...onDemand(() => import("../features/champion"), (m) => m.ChampionPage),
  },
  { path: "/tierlist", screen: "TierListPage", page: "tierlist", ...onDemand(() => import("../features/tierlist"), (m) => m.TierListPage) },
  { path: "/settings", screen: "SettingsPage", page: "settings", ...onDemand(() => import("../features/settings"), (m) => m.SettingsPage) },
  { path: "/champ-select", screen: "ChampSelectPage", page: "champ-select", ...champSelect },
];

/** The pattern of the row a path matches, "*" for none: what reports carry instead of a path holding a Riot ID. */
export function routePattern(pathname: string): string {
  for (const row of routeTable) {
    if (matchPath({ path: row.path, end: true }, pathname)) return row.path;
  }
  return "*";
}

/**
 * The page name of a path, as page views report it: a row without parameters
 * names its path only, a row with them every path that begins as the row
 * does up to its first parameter; "unknown" for any other path.
 */
export function pageName(pathname: string): string {
  for (const row of routeTable) {
    const param = row.path.indexOf(":");
    if (param < 0 ? pathname === row.path : pathname.startsWith(row.path.slice(0, param))) return row.page;
  }
  return "unknown";
}

/**
 * The route area: the screen of the current path, or nothing.
 *
 * Every navigation is a transition (the router makes it one), so while a
 * screen's code is on its way the screen being left stays on show, whole and
 * usable, and the new one replaces it in one frame once it can draw. The
 * boundary is drawn with the home screen at the start, so it is never new
 * when a navigation suspends; its empty fallback is shown only if the area
 * is made anew on a route whose code has never loaded, which the refresh
 * button cannot do (its route has drawn before).
 */
export function RouteArea() {
  return (
    <Suspense fallback={null}>
      <Routes>
        {routeTable.map(({ path, element: Screen }) => (
          <Route key={path} path={path} element={<Screen />} />
        ))}
        <Route path="*" element={null} />
      </Routes>
    </Suspense>
  );
}

/**
 * Fetches champion select's code once the League client is there: a match
 * can begin from then on. It draws nothing, so the flag's changes redraw
 * nothing else.
 */
export function ScreenPreloads() {
  const connected = useLcuConnected();
  useEffect(() => {
    if (connected) champSelect.preload().catch(() => {});
  }, [connected]);
  return null;
}
