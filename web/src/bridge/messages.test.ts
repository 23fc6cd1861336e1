// The page's copies of the back end's texts against the table a native test
// compares with the back end's real answers (tests/dispatch/backend_texts_test.cpp
// checks that every row has one), both ways: a text the page knows without a
// row would never be checked.
import { describe, expect, it } from "vitest";
import table from "../../../tests/data/backend_texts.json";
import { backendTexts } from "./messages";

interface Row {
  key: string;
  args?: (string | number)[];
  text: string;
}
const rows = (table as { texts: Row[] }).texts;
const texts: Record<string, string | ((...args: never[]) => string)> = backendTexts;

describe("the back end's texts", () => {
  it.each(rows.map((r) => [r.key, r] as const))("%s is the back end's answer", (key, row) => {
    const text = texts[key];
    expect(text, `the page's messages have no ${key}`).toBeDefined();
    const answer = typeof text === "function" ? (text as (...args: (string | number)[]) => string)(...(row.args ?? [])) : text;
    expect(answer).toBe(row.text);
  });

  it("has a row for every text the page knows", () => {
    expect(Object.keys(backendTexts).sort()).toEqual(rows.map((r) => r.key).sort());
  });

  // The search box counts a failed search as no such player by this mark.
  it.each(["playerNotFound", "summonerNotFoundOn", "summonerNotFoundAnyRegion"])("%s contains the relay's 404 text", (key) => {
    expect(rows.find((r) => r.key === key)?.text.toLowerCase()).toContain(backendTexts.notFound);
  });
});
