// The queue catalogue by id, with descriptions shortened for the match cards.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { invoke } from "../../bridge";
import type { QueueInfo } from "../../bridge/types";
import { shortenQueueDescription } from "./format";

export interface QueueEntry {
  queueId: number;
  /** Shortened ("Ranked Solo"); missing when the catalogue has none. */
  description?: string;
}

export const QUEUES_STALE_MS = 3_600_000;

export function queueMap(list: unknown): ReadonlyMap<number, QueueEntry> {
  const map = new Map<number, QueueEntry>();
  if (!Array.isArray(list)) return map;
  for (const q of list as Partial<QueueInfo>[]) {
    if (!q || typeof q.queueId !== "number") continue;
    map.set(q.queueId, { queueId: q.queueId, description: shortenQueueDescription(q.description) });
  }
  return map;
}

export const queuesQuery = queryOptions({
  queryKey: ["queues"],
  queryFn: async () => queueMap(await invoke("dd_get_queues")),
  staleTime: QUEUES_STALE_MS,
});

export function useQueues(): ReadonlyMap<number, QueueEntry> | undefined {
  return useQuery(queuesQuery).data;
}
