import { describe, expect, it } from "vitest";
import { DEFAULT_STAT_STYLE, itemDescriptionBody, itemStatStyles, parseItemStats, statStyleFor } from "./items";

// The style of row n (counted from 1, as the table is written).
const row = (n: number) => ({ icon: itemStatStyles[n - 1].icon, color: itemStatStyles[n - 1].color });

describe("item stat styles", () => {
  it.each([
    ["Health Regen", 1],
    ["Base Health Regen", 1],
    ["Base Mana Regen", 2],
    ["Energy Regen", 3],
    ["Attack Damage", 4],
    ["Ability Power", 5],
    ["Attack Speed", 6],
    ["Ability Haste", 7],
    ["Move Speed", 8],
    ["Movement Speed", 8],
    ["Life Steal", 9],
    ["Lifesteal", 9],
    ["Omnivamp", 10],
    ["Critical Strike Damage", 11],
    ["Critical Strike Chance", 12],
    ["Critical Strike", 12],
    ["Lethality", 13],
    ["Armor Penetration", 13],
    ["Magic Penetration", 14],
    ["Magic Resist", 15],
    ["Armor", 16],
    ["Heal and Shield Power", 17],
    ["Healing and Shield Power", 17],
    ["Tenacity", 18],
    ["Health", 19],
    ["Energy", 20],
    ["Mana", 21],
    ["Attack Range", 22],
    ["Gold Per 10 Seconds", 23],
    ["HEALTH REGEN", 1],
  ])("%s takes row %i", (label, n) => {
    expect(statStyleFor(label)).toEqual(row(n));
  });

  it("gives a label that matches no row no icon and the muted colour", () => {
    expect(statStyleFor("Unique Passive: Spellblade")).toEqual(DEFAULT_STAT_STYLE);
    expect(DEFAULT_STAT_STYLE).toEqual({ icon: "", color: "var(--muted-foreground)" });
  });

  it("has a pictogram for every row, ability haste sharing health regeneration's", () => {
    expect(itemStatStyles).toHaveLength(23);
    for (const r of itemStatStyles) expect(r.icon).not.toBe("");
    expect(new Set(itemStatStyles.map((r) => r.icon)).size).toBe(22);
    expect(row(7).icon).toBe(row(1).icon);
  });
});

describe("parseItemStats", () => {
  const style = (n: number) => row(n);
  it.each([
    [
      "numbers with sign, fraction and percent; tags removed; blank pieces dropped",
      "<mainText><stats><attention>+45%</attention> Attack Speed<br><attention>25</attention>  Base Health\nRegen<BR/>" +
        "<attention>40%</attention> Critical Strike Damage<br /> <br><attention>-5.5</attention> Move Speed<br>  </stats></mainText>",
      [
        { value: "+45%", label: "Attack Speed", meta: style(6) },
        { value: "25", label: "Base Health Regen", meta: style(1) },
        { value: "40%", label: "Critical Strike Damage", meta: style(11) },
        { value: "-5.5", label: "Move Speed", meta: style(8) },
      ],
    ],
    [
      "a piece without a leading number is a label in the default style",
      "<stats>Unique Passive<br>20 Magic Resist<br>50%Armor<br>12</stats>",
      [
        { value: "", label: "Unique Passive", meta: DEFAULT_STAT_STYLE },
        { value: "20", label: "Magic Resist", meta: style(15) },
        { value: "", label: "50%Armor", meta: DEFAULT_STAT_STYLE },
        { value: "", label: "12", meta: DEFAULT_STAT_STYLE },
      ],
    ],
    [
      "only the first stats block, tag names in any case",
      "<STATS>10 Armor</Stats><br><stats>99 Health</stats>",
      [{ value: "10", label: "Armor", meta: style(16) }],
    ],
    ["no stats block", "<mainText>Just text<br>10 Armor</mainText>", []],
    ["an unclosed stats block", "<stats>10 Armor<br>20 Health", []],
    ["an empty stats block", "<stats> <br> </stats>", []],
  ])("%s", (_name, description, expected) => {
    expect(parseItemStats(description)).toEqual(expected);
  });
});

describe("itemDescriptionBody", () => {
  it.each([
    [
      "the stats block and the line breaks after it go",
      "<mainText><stats><attention>50</attention> Attack Damage</stats><br><br><passive>Spellblade</passive><br>Deals <physicalDamage>bonus</physicalDamage> damage.</mainText>",
      '<span class="item-passive">Spellblade</span><br>Deals <span class="item-physicaldamage">bonus</span> damage.',
    ],
    [
      "every stats block, any case, and breaks with white space",
      "<Stats>1</Stats> <br>\n<BR/> <stats>2</STATS><br>text",
      "text",
    ],
    [
      "opening list items written exactly <li> go; closing ones pass",
      "<li>one</li><LI>two</li><li class=x>three",
      "one</li>two</li><li>three",
    ],
    ["breaks in the middle stay", "a<br><br>b", "a<br><br>b"],
    ["nothing but stats", "<stats>5 Armor</stats>", ""],
  ])("%s", (_name, description, expected) => {
    expect(itemDescriptionBody(description)).toBe(expected);
  });
});
