import { useIsFetching } from "@tanstack/react-query";
export { useChampionAbilities } from "./queries";

/** Whether a query of this key is fetching. */
export function useQueryLoading(queryKey: readonly unknown[]): boolean {
  return useIsFetching({ queryKey }) > 0;
}
