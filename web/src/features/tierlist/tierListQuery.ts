// One cache entry per combination of filters, shared by the tier list and the
// draft analysis (which asks once per draft role).
import { queryOptions } from "@tanstack/react-query";
import { invoke } from "../../bridge";

export const TIER_LIST_STALE_MS = 300_000;

/**
 * `lane` is a statistics lane, or undefined for every lane: then the request
 * carries no `lane` member at all.
 */
export function tierListQuery(tier: string, region: string, lane: string | undefined) {
  return queryOptions({
    queryKey: ["lolalytics-tierlist", tier, region, lane] as const,
    queryFn: () => invoke("lolalytics_get_tierlist", lane === undefined ? { tier, region } : { tier, region, lane }),
    staleTime: TIER_LIST_STALE_MS,
  });
}
