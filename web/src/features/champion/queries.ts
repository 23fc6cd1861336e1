// The cached queries of the build screens.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { invoke } from "../../bridge";
import type { ChampionAbilities, ChampionBuild, RuneTreeFull } from "../../bridge/types";

export const NO_BUILD_DATA = "No build data available. Try a different filter.";

export function championBuildQuery(
  slug: string | null | undefined,
  queue: string,
  tier: string,
  region: string,
  lane: string | null | undefined,
) {
  return queryOptions({
    queryKey: ["lolalytics-champion", slug ?? undefined, tier, region, lane ?? undefined, queue] as const,
    queryFn: async (): Promise<ChampionBuild> => {
      const reply = await invoke("lolalytics_get_champion", {
        slug: slug ?? "",
        queue,
        tier,
        region,
        lane: lane ?? undefined,
      });
      if (!reply || typeof reply !== "object" || !reply.champion || !reply.stats) throw new Error(NO_BUILD_DATA);
      return reply;
    },
    enabled: !!slug,
    staleTime: 300_000,
    retry: false,
  });
}

export const runeTreesQuery = queryOptions({
  queryKey: ["rune-trees"] as const,
  queryFn: async (): Promise<RuneTreeFull[]> => {
    const list = await invoke("dd_get_rune_trees");
    if (!Array.isArray(list)) throw new Error("dd_get_rune_trees answered no list");
    return list.filter((t) => t && typeof t.id === "number" && Array.isArray(t.slots));
  },
  staleTime: 3_600_000,
});

export function useRuneTrees() {
  return useQuery(runeTreesQuery);
}

export function championAbilitiesQuery(championId: number | null | undefined) {
  return queryOptions({
    queryKey: ["champion-abilities", championId ?? undefined] as const,
    queryFn: (): Promise<ChampionAbilities> => invoke("dd_get_champion_abilities", { championId: championId ?? 0 }),
    enabled: !!championId,
    staleTime: 86_400_000,
  });
}

export function useChampionAbilities(championId: number | null | undefined) {
  return useQuery(championAbilitiesQuery(championId));
}
