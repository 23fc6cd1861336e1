// The paths of the two screens that other screens link to. Each segment is
// encoded on its own, so a "/", "#" or "?" in a Riot ID or a slug stays
// inside its segment and reaches the route's parameters unchanged.
const segment = encodeURIComponent;

/** "/champion/:slug/:tier?/:lane?/:region?": the filters that are given, in that order. */
export function championPath(slug: string, tier?: string, lane?: string, region?: string): string {
  const parts = [slug, tier, lane, region];
  while (parts.length > 1 && parts[parts.length - 1] === undefined) parts.pop();
  return "/champion/" + parts.map((s) => segment(s ?? "")).join("/");
}

export const profilePath = (region: string, gameName: string, tagLine: string) =>
  `/summoner-profile/${segment(region)}/${segment(gameName)}/${segment(tagLine)}`;
