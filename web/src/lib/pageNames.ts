// The page name of a route path, as page views report it.

const exact: Record<string, string> = {
  "/tierlist": "tierlist",
  "/champ-select": "champ-select",
  "/settings": "settings",
};

export function pageName(path: string): string {
  if (path === "/") return "home";
  if (path.startsWith("/summoner-profile/")) return "summoner-profile";
  if (path.startsWith("/champion/")) return "champion-detail";
  return exact[path] ?? "unknown";
}
