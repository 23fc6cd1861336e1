// The one barrier between the game's downloaded description markup and the
// page's HTML. Everything that is inserted as markup from the game data goes
// through `sanitizeDescription`; the output holds only the elements below,
// without attributes, plus `font` with a checked `color` and `span` with a
// class taken from the caller's own table.

/**
 * Markup that came out of `sanitizeDescription`. Only this may be inserted
 * into the page as HTML; the brand keeps raw game text from getting there by
 * mistake.
 */
export type SanitizedHtml = string & { readonly __sanitized: true };

/** Lower-case tag names to class names; the values are the page's own. */
export type TranslationTable = Readonly<Record<string, string>>;

const PLAIN_TAGS = new Set(["b", "i", "em", "strong", "u", "br", "li", "ul", "ol", "p", "span"]);

// An optional "/" (closing tag), then an ASCII letter, then letters, digits
// and "-". The name ends at the first other character.
const TAG_NAME = /^(\/?)([A-Za-z][A-Za-z0-9-]*)/;

// The first "color" (also at the end of a longer attribute name) with a
// value in single quotes, in double quotes, or bare.
const COLOR_ATTR = /color\s*=\s*(?:'([^']*)'|"([^"]*)"|([^\s'">]+))/;
const ACCEPTED_COLOR = /^(?:#[0-9A-Fa-f]{3,8}|[A-Za-z]{1,20})$/;

const escapeLt = (s: string) => s.replace(/</g, "&lt;");

// Class names come from our own tables, but they land inside an attribute:
// keep them from ever closing it.
const escapeAttr = (s: string) =>
  s.replace(/&/g, "&amp;").replace(/"/g, "&quot;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

function fontColor(body: string): string | null {
  const m = COLOR_ATTR.exec(body);
  if (!m) return null;
  const value = m[1] ?? m[2] ?? m[3] ?? "";
  return ACCEPTED_COLOR.test(value) ? value : null;
}

/**
 * Turns the game's description markup into a small safe subset of HTML.
 * Never fails: tags that are not allowed disappear (their text stays), a "<"
 * that starts no tag becomes text, an unterminated tag at the end becomes
 * text. Text between tags is copied as it is, so character references stay
 * character references.
 */
export function sanitizeDescription(text: string, translations?: TranslationTable): SanitizedHtml {
  let out = "";
  let pos = 0;
  while (pos < text.length) {
    const lt = text.indexOf("<", pos);
    if (lt < 0) {
      out += text.slice(pos);
      break;
    }
    out += text.slice(pos, lt);
    const gt = text.indexOf(">", lt + 1);
    if (gt < 0) {
      out += "&lt;" + escapeLt(text.slice(lt + 1));
      break;
    }
    const body = text.slice(lt + 1, gt);
    pos = gt + 1;
    const m = TAG_NAME.exec(body);
    if (!m) {
      out += "&lt;" + escapeLt(body) + "&gt;";
      continue;
    }
    const closing = m[1] === "/";
    const name = m[2].toLowerCase();
    if (PLAIN_TAGS.has(name)) {
      out += closing ? `</${name}>` : `<${name}>`;
    } else if (name === "font") {
      if (closing) {
        out += "</font>";
      } else {
        const color = fontColor(body);
        out += color === null ? "<font>" : `<font color="${color}">`;
      }
    } else if (translations && Object.hasOwn(translations, name)) {
      out += closing ? "</span>" : `<span class="${escapeAttr(translations[name])}">`;
    }
    // Any other tag is dropped; the text around it stays.
  }
  return out as SanitizedHtml;
}
