import { act, cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { Providers } from "../../app/Providers";
import { createQueryClient } from "../../app/queryClient";
import { useRefreshCounter, refreshCounter } from "../../state/refreshCounter";
import { ItemIconView } from "../../components/icons";
import { freshPage } from "../../../test/harness";

afterEach(cleanup);

const settle = () => act(async () => new Promise((r) => setTimeout(r, 0)));

// As the application root does: the route area is made anew on a refresh.
function Area() {
  const counter = useRefreshCounter();
  return <ItemIconView key={counter} itemId={3031} />;
}

describe("the page root", () => {
  it("holds one image resolver that the refresh, which clears the query cache, leaves alone", async () => {
    const { double } = freshPage();
    const client = createQueryClient();
    const { container } = render(
      <Providers client={client}>
        <Area />
      </Providers>,
    );
    await settle();
    const assetCalls = () => double.calls.filter((c) => c.cmd === "dd_get_asset");
    expect(assetCalls()).toHaveLength(1);
    const src = container.querySelector("img")?.getAttribute("src");
    expect(src).toMatch(/^asset:\/\/localhost\//);

    await act(async () => {
      client.clear();
      refreshCounter.raise();
    });
    // The new view has its picture on its first drawing, without a call.
    expect(container.querySelector("img")?.getAttribute("src")).toBe(src);
    await settle();
    expect(assetCalls()).toHaveLength(1);
  });
});
