import { QueryObserver } from "@tanstack/react-query";
import { afterEach, describe, expect, it, vi } from "vitest";
import { startTelemetry } from "../analytics/analytics";
import { freshPage } from "../../test/harness";
import { createQueryClient, queryKind } from "./queryClient";

afterEach(() => vi.useRealTimers());

describe("the query cache", () => {
  it.each([
    [["runes"], "runes"],
    [["lolalytics-champion", "ahri", "gold"], "lolalytics-champion"],
    [[["nested"], 1], "unknown"],
    [[42], "unknown"],
    [[], "unknown"],
  ])("reports %j as %s", (key, kind) => {
    expect(queryKind(key)).toBe(kind);
  });

  it("retries once after 1 s, then reports the failure with its kind", async () => {
    const { analytics } = freshPage({ analytics: { host: "https://relay.test", projectKey: "phc_x" } });
    await startTelemetry(true);
    vi.useFakeTimers();
    const client = createQueryClient();
    const fetcher = vi.fn().mockRejectedValue("Failed to fetch items: timeout");
    const done = client.fetchQuery({ queryKey: [["weird"]], queryFn: fetcher }).catch((e) => e);
    await vi.advanceTimersByTimeAsync(999);
    expect(fetcher).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(await done).toBe("Failed to fetch items: timeout");
    expect(fetcher).toHaveBeenCalledTimes(2);
    const reports = analytics.exceptions();
    expect(reports).toHaveLength(1);
    expect(reports[0][0].message).toBe("Failed to fetch items: timeout");
    expect(reports[0][1]).toEqual({ query_kind: "unknown", kind: "query" });
  });

  it("does not report a cancelled fetch", async () => {
    const { analytics } = freshPage({ analytics: { host: "https://relay.test", projectKey: "phc_x" } });
    await startTelemetry(true);
    const client = createQueryClient();
    const pending = client.fetchQuery({ queryKey: ["slow"], queryFn: () => new Promise(() => {}) }).catch(() => {});
    await client.cancelQueries({ queryKey: ["slow"] });
    await pending;
    expect(analytics.exceptions()).toEqual([]);
  });

  it("fetches a key once for two screens within its freshness", async () => {
    freshPage();
    const client = createQueryClient();
    const fetcher = vi.fn().mockResolvedValue([1]);
    const a = new QueryObserver(client, { queryKey: ["items"], queryFn: fetcher });
    const stopA = a.subscribe(() => {});
    await vi.waitFor(() => expect(a.getCurrentResult().status).toBe("success"));
    const b = new QueryObserver(client, { queryKey: ["items"], queryFn: fetcher });
    const stopB = b.subscribe(() => {});
    expect(b.getCurrentResult().data).toEqual([1]);
    expect(fetcher).toHaveBeenCalledTimes(1);
    stopA();
    stopB();
  });
});
