import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { CollapsibleSection } from "./BuildParts";

afterEach(cleanup);

function Section({ start }: { start: boolean }) {
  const [open, setOpen] = useState(start);
  return (
    <CollapsibleSection title="Matchups" label="Matchups" open={open} onOpenChange={setOpen}>
      <ul>
        {Array.from({ length: 20 }, (_, i) => (
          <li key={i}>{i}</li>
        ))}
      </ul>
    </CollapsibleSection>
  );
}

describe("a collapsible section", () => {
  // What is drawn in the content at each step: the folded start draws
  // nothing until unfolded; once drawn, folding keeps it (inert).
  it.each([
    ["folded at the start", false, [0, 20, 20]],
    ["open at the start", true, [20, 20, 20]],
  ])("%s", async (_name, start, drawn) => {
    const { container, getByRole } = render(<Section start={start} />);
    const button = getByRole("button", { name: "Matchups" });
    const seen = [container.querySelectorAll("li").length];
    await act(async () => void fireEvent.click(button));
    seen.push(container.querySelectorAll("li").length);
    await act(async () => void fireEvent.click(button));
    seen.push(container.querySelectorAll("li").length);
    expect(seen).toEqual(drawn);
    expect(container.querySelector("[inert]") !== null).toBe(button.getAttribute("aria-expanded") === "false");
  });
});
