import { describe, expect, it } from "vitest";
import table from "../../../tests/data/scrub_cases.json";
import { scrubPii, scrubValues } from "./scrub";

// Every row of the table the native scrubber runs too
// (tests/telemetry/scrub_test.cpp); a row the two answer differently gives
// each its own answer and says why.
interface ScrubCase {
  name: string;
  text: string;
  scrubbed?: string;
  page?: string;
  native?: string;
  why?: string;
}
const cases = (table as { cases: ScrubCase[] }).cases;

describe("scrubPii", () => {
  it.each(cases.map((c) => [c.name, c] as const))("%s", (_, c) => {
    expect(scrubPii(c.text)).toBe(c.page ?? c.scrubbed);
  });
});

describe("scrubValues", () => {
  it("scrubs every text inside, leaves other values and keys alone", () => {
    expect(
      scrubValues({ error: "Faker#KR1", n: 3, nested: { list: ["10.0.0.1", true] }, "Faker#KR1": null }),
    ).toEqual({ error: "<name>#<tag>", n: 3, nested: { list: ["<ip>", true] }, "Faker#KR1": null });
  });
});
