// Scrubbing of error texts before they leave in a report. Player names reach
// error texts in every script the game allows, so the Riot ID rule counts
// letters, digits and marks of any script as word characters; the id and
// address rules keep the plain ASCII boundaries, which only ever find more
// boundaries and so scrub at least as much.

// A word character of any script: letters, combining marks, digits, "_".
const W = "[\\p{L}\\p{M}\\p{N}_]";
// A word boundary between such characters and anything else.
const B = `(?:(?<=${W})(?!${W})|(?<!${W})(?=${W}))`;

// From a boundary: one word character, up to 30 more word characters, spaces
// or hyphens, "#", then a tag of 2 to 8 letters or digits ending at a boundary.
const RIOT_ID = new RegExp(`${B}[\\p{L}\\p{N}_][\\p{L}\\p{M}\\p{N}_ \\-]{0,30}#[\\p{L}\\p{M}\\p{N}]{2,8}${B}`, "gu");
// Player PUUIDs and the like: 60 or more id characters.
const LONG_ID = /\b[A-Za-z0-9_-]{60,}\b/g;
// Four dot-joined groups of 1 to 3 digits; the range is not checked.
const IPV4 = /\b(?:\d{1,3}\.){3}\d{1,3}\b/g;

/** The text with Riot IDs, long ids and IPv4 addresses replaced. */
export function scrubPii(text: string): string {
  return text.replace(RIOT_ID, "<name>#<tag>").replace(LONG_ID, "<puuid>").replace(IPV4, "<ip>");
}

/** Every string inside `value` scrubbed; other values as they are. */
export function scrubValues<T>(value: T, depth = 0): T {
  if (typeof value === "string") return scrubPii(value) as T;
  if (depth > 8 || value === null || typeof value !== "object") return value;
  if (Array.isArray(value)) return value.map((v) => scrubValues(v, depth + 1)) as T;
  const out: Record<string, unknown> = {};
  for (const [k, v] of Object.entries(value as Record<string, unknown>)) out[k] = scrubValues(v, depth + 1);
  return out as T;
}
