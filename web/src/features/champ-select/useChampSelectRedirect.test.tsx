import { act, render, screen, waitFor } from "@testing-library/react";
import { MemoryRouter, useLocation } from "react-router";
import { describe, expect, it } from "vitest";
import { champSelectSnapshot, idleSnapshot } from "../../../test/double/fixtures";
import { freshPage } from "../../../test/harness";
import { useChampSelectRedirect } from "./useChampSelectRedirect";

describe("the champion-select redirect", () => {
  it("takes the user there and back, and draws nothing again for an event that leaves the match on", async () => {
    const { double } = freshPage({ connected: true });
    let draws = 0;
    function Root() {
      draws += 1;
      useChampSelectRedirect();
      return <p data-testid="path">{useLocation().pathname}</p>;
    }
    render(
      <MemoryRouter initialEntries={["/tierlist"]}>
        <Root />
      </MemoryRouter>,
    );
    await waitFor(() => expect(double.listening("champ-select:update")).toBe(true));

    act(() => double.setSnapshot(champSelectSnapshot));
    await waitFor(() => expect(screen.getByTestId("path").textContent).toBe("/champ-select"));
    const before = draws;
    act(() => {
      double.setSnapshot({ ...champSelectSnapshot, championPickIntent: 134 });
      double.setSnapshot({ ...champSelectSnapshot, championId: 134, pickLockedIn: true, canHoverChampion: false });
      double.setSnapshot({ ...champSelectSnapshot, phase: "InProgress" });
    });
    expect(draws).toBe(before);

    act(() => double.setSnapshot(idleSnapshot));
    await waitFor(() => expect(screen.getByTestId("path").textContent).toBe("/tierlist"));
  });
});
