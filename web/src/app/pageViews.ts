// "$pageview" for the router's current path, the first included. Reports
// carry the route pattern, not the path: a profile path holds a Riot ID.
import { useEffect } from "react";
import { useLocation } from "react-router";
import { trackEvent } from "../analytics/analytics";
import { pageName, routePattern } from "./routes";

export function pageViewProperties(pathname: string) {
  const pattern = routePattern(pathname);
  return { $current_url: "app://desktop" + pattern, page: pageName(pathname), pathname: pattern };
}

export function useTrackPageViews(): void {
  const { pathname } = useLocation();
  useEffect(() => {
    trackEvent("$pageview", pageViewProperties(pathname));
  }, [pathname]);
}
