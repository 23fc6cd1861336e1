// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { itemKeywordClasses } from "./items";
import { sanitizeDescription } from "./sanitize";

const ALLOWED: Record<string, string[]> = {
  b: [],
  i: [],
  em: [],
  strong: [],
  u: [],
  br: [],
  li: [],
  ul: [],
  ol: [],
  p: [],
  span: ["class"],
  font: ["color"],
};
const CLASS_VALUES = new Set(Object.values(itemKeywordClasses));
const COLOR_VALUE = /^(?:#[0-9A-Fa-f]{3,8}|[A-Za-z]{1,20})$/;

// What a browser makes of the output: every element and attribute that is
// not allowed, as readable findings (empty when the output is safe).
function findings(html: string): string[] {
  const doc = new DOMParser().parseFromString(`<!DOCTYPE html><html><head></head><body>${html}</body></html>`, "text/html");
  const found: string[] = [];
  for (const el of Array.from(doc.head.children)) found.push(`<${el.localName}> in head`);
  for (const el of Array.from(doc.body.querySelectorAll("*"))) {
    const name = el.localName;
    const attrs = ALLOWED[name];
    if (!attrs) {
      found.push(`element <${name}>`);
      continue;
    }
    for (const a of Array.from(el.attributes)) {
      if (!attrs.includes(a.name)) found.push(`attribute ${a.name} on <${name}>`);
      else if (a.name === "class" && !CLASS_VALUES.has(a.value)) found.push(`class "${a.value}"`);
      else if (a.name === "color" && !COLOR_VALUE.test(a.value)) found.push(`color "${a.value}"`);
    }
  }
  return found;
}

describe("sanitizeDescription with hostile input", () => {
  it.each([
    // Tags that are not allowed vanish; their text stays.
    ["<script>alert(1)</script>", "alert(1)"],
    ["<style>body{display:none}</style>x", "body{display:none}x"],
    ["<img src=x onerror=alert(1)>", ""],
    ["<svg onload=alert(1)><circle/></svg>", ""],
    ['<a href="javascript:alert(1)">x</a>', "x"],
    ['<iframe srcdoc="<script>alert(1)</script>">', 'alert(1)">'],
    // Nested tag tricks.
    ["<scr<b>ipt>alert(1)</scr</b>ipt>", "ipt>alert(1)ipt>"],
    ["<<script>script>alert(1)", "&lt;&lt;script&gt;script>alert(1)"],
    ["<b<i>>x", "<b>>x"],
    ["<!-- <script>x</script> -->", "&lt;!-- &lt;script&gt;x -->"],
    // Attribute injection and event handlers on allowed tags.
    ['<b onclick="alert(1)">x</b>', "<b>x</b>"],
    ['<span class="evil" style="position:fixed">y</span>', "<span>y</span>"],
    ["<p/onclick=alert(1)>x", "<p>x"],
    ["</b onmouseover=x>", "</b>"],
    ['<font color="red" onmouseover="alert(1)">x</font>', '<font color="red">x</font>'],
    ['<font color="red&quot; onclick=&quot;x">x</font>', "<font>x</font>"],
    ['<font color=red"onclick=x>x</font>', '<font color="red">x</font>'],
    // Colours: quoted either way or bare, always written in double quotes;
    // functions, too many digits or a wrong case of the attribute give none.
    ["<font color='#ffcc00'>x</font>", '<font color="#ffcc00">x</font>'],
    ['<font color="#ffcc00">x</font>', '<font color="#ffcc00">x</font>'],
    ["<font color=#abc>x</font>", '<font color="#abc">x</font>'],
    ["<font color = 'Gold' size=2>x</font>", '<font color="Gold">x</font>'],
    ['<font color="rgb(255,0,0)">x</font>', "<font>x</font>"],
    ["<font color=expression(alert(1))>x</font>", "<font>x</font>"],
    ['<font color="#123456789">x</font>', "<font>x</font>"],
    ['<font color="abcdefghijklmnopqrstu">x</font>', "<font>x</font>"],
    ['<font style="color: red">x</font>', "<font>x</font>"],
    ['<FONT COLOR="red">x</FONT>', "<font>x</font>"],
    ['<font data-color="lime">x</font>', '<font color="lime">x</font>'],
    // Unclosed tags and lone less-than signs become text.
    ["a <b", "a &lt;b"],
    ["1 < 2 and <3", "1 &lt; 2 and &lt;3"],
    ["x < 3 > y", "x &lt; 3 &gt; y"],
    ["<>", "&lt;&gt;"],
    ["</ b>", "&lt;/ b&gt;"],
    ["<b>bold <i>open", "<b>bold <i>open"],
    ["trailing <font color='red", "trailing &lt;font color='red"],
    ["<b>x</b><script", "<b>x</b>&lt;script"],
    // Character references stay references.
    ["&lt;script&gt;alert(1)&lt;/script&gt; &amp; >", "&lt;script&gt;alert(1)&lt;/script&gt; &amp; >"],
    // Allowed tags in any case, attributes dropped, self-closing breaks plain.
    ["<B>x</B><Em>y</Em><STRONG>z</STRONG>", "<b>x</b><em>y</em><strong>z</strong>"],
    ["a<br/>b<br />c<BR>d", "a<br>b<br>c<br>d"],
    ["<ul class=x><li id=y>1</li></ul><ol><li>2</li></ol><p>3</p><u>4</u>", "<ul><li>1</li></ul><ol><li>2</li></ol><p>3</p><u>4</u>"],
    // Keyword tags vanish without a table.
    ["<magicDamage>50</magicDamage> <OnHit>on-hit</OnHit>", "50 on-hit"],
  ])("%s", (input, expected) => {
    const out = sanitizeDescription(input);
    expect(out).toBe(expected);
    expect(findings(out)).toEqual([]);
  });
});

describe("sanitizeDescription with the item keyword table", () => {
  it.each([
    ["<magicDamage>50</magicDamage>", '<span class="item-magicdamage">50</span>'],
    ["<MAGICDAMAGE>50</magicdamage>", '<span class="item-magicdamage">50</span>'],
    ["<OnHit>x</OnHit>", '<span class="item-onhit">x</span>'],
    ['<passive onclick="x" class="y">Spellblade</passive>', '<span class="item-passive">Spellblade</span>'],
    ["<keywordStealth>x</keywordStealth><rarityGeneric>y</rarityGeneric>", '<span class="item-keywordstealth">x</span><span class="item-raritygeneric">y</span>'],
    // Only the table's own keys: inherited names are other tags.
    ["<constructor>x</constructor><toString>y</toString><hasOwnProperty>z", "xyz"],
    ["<mainText><stats>1</stats></mainText>", "1"],
    ["<span class=x>y</span>", "<span>y</span>"],
  ])("%s", (input, expected) => {
    const out = sanitizeDescription(input, itemKeywordClasses);
    expect(out).toBe(expected);
    expect(findings(out)).toEqual([]);
  });

  it("covers the eighteen keyword tags, each to its own class", () => {
    expect(Object.keys(itemKeywordClasses)).toHaveLength(18);
    for (const [tag, cls] of Object.entries(itemKeywordClasses)) {
      expect(tag).toBe(tag.toLowerCase());
      expect(cls).toBe(`item-${tag}`);
    }
  });
});

describe("sanitizeDescription on mixed fragments", () => {
  // Random strings of fragments that have broken sanitisers before. The
  // output must hold only allowed elements and attributes whatever the mix.
  const FRAGMENTS = [
    "<", ">", "/", "<b>", "</b>", "<br/>", "<font color=", "'", '"', "#fff", "red", "rgb(1,2,3)", " ", "on", "click=",
    "alert(1)", "<script", "</script>", "<img src=x ", "onerror=", "<scr", "ipt>", "<!--", "-->", "&lt;", "&", "<svg",
    "<span class=", "<passive>", "</passive>", "<MAGICDAMAGE>", "<p", "<li>", "\n", "<style>", "javascript:", "=", "<a href=",
  ];

  it("never lets anything else through", () => {
    let seed = 0x2f6b9a1;
    const next = () => {
      seed = (seed * 1103515245 + 12345) & 0x7fffffff;
      return seed;
    };
    // Outputs are whole tags and text only, so a batch can be parsed as one
    // document; a batch with findings is searched case by case.
    for (let batch = 0; batch < 40; batch++) {
      const cases: [string, string][] = [];
      for (let n = 0; n < 100; n++) {
        let input = "";
        const len = 1 + (next() % 14);
        for (let k = 0; k < len; k++) input += FRAGMENTS[next() % FRAGMENTS.length];
        cases.push([input, sanitizeDescription(input, n % 2 === 0 ? itemKeywordClasses : undefined)]);
      }
      if (findings(cases.map((c) => c[1]).join("")).length === 0) continue;
      for (const [input, out] of cases) {
        const bad = findings(out);
        if (bad.length) throw new Error(`${JSON.stringify(input)} -> ${JSON.stringify(out)}: ${bad.join(", ")}`);
      }
    }
  });
});
