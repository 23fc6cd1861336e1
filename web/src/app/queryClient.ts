// The one page-wide query cache and its defaults.
import { QueryCache, QueryClient, isCancelledError } from "@tanstack/react-query";
import { reportException } from "../analytics/analytics";

export const QUERY_DEFAULTS = {
  staleTime: 300_000,
  gcTime: 300_000,
  retry: 1,
  retryDelay: (failures: number) => Math.min(1000 * 2 ** failures, 30_000),
} as const;

/** The name a failed query is reported under: the key's first element when it is a text. */
export function queryKind(queryKey: readonly unknown[]): string {
  return typeof queryKey[0] === "string" ? queryKey[0] : "unknown";
}

export function createQueryClient(): QueryClient {
  return new QueryClient({
    queryCache: new QueryCache({
      // Called once per fetch that has finally failed, after its retries.
      onError: (error, query) => {
        if (isCancelledError(error)) return;
        reportException(error, { query_kind: queryKind(query.queryKey), kind: "query" });
      },
    }),
    defaultOptions: {
      queries: {
        ...QUERY_DEFAULTS,
        // Stale results are fetched again when a screen using them is shown,
        // when the window becomes visible and when the network comes back;
        // intervals and waiting retries run only while the window is visible,
        // and nothing starts while the web view reports itself offline.
        refetchOnMount: true,
        refetchOnWindowFocus: true,
        refetchOnReconnect: true,
        refetchIntervalInBackground: false,
        networkMode: "online",
      },
    },
  });
}
