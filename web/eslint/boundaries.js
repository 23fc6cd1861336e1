// Who may import whom inside web/src. Each top folder lists the folders it
// may import; any other direction is refused, so a new folder or a new
// dependency between two is a decision written down here. The order, from
// the bottom: the bridge; analytics and game data on it; the page's state,
// then its store files; the shared components; the features; app/, which
// starts the page; and the entry (main.tsx) above all. A feature folder is
// used by everyone else through its index.ts only, so its insides can
// change without breaking another screen.
import { statSync } from "node:fs";
import path from "node:path";

/** The folders each top folder may import besides its own ("" is the page's entry files, main.tsx). */
const ALLOWED = {
  "": ["app"],
  app: ["features", "components", "stores", "state", "gamedata", "analytics", "bridge"],
  features: ["features", "components", "stores", "state", "gamedata", "analytics", "bridge"],
  components: ["gamedata", "bridge"],
  stores: ["state", "gamedata", "analytics", "bridge"],
  state: ["gamedata", "analytics", "bridge"],
  gamedata: ["bridge"],
  analytics: ["bridge"],
  bridge: [],
};

/** A unit test reaches whatever it tests: it is held to the index rule only. */
const TEST = /\.test\.tsx?$/;

const INDEX = new Set(["index", "index.ts", "index.tsx"]);

/** The path inside `root` as its segments, or null when it lies outside. */
function inside(root, file) {
  const rel = path.relative(root, file);
  if (rel === "" || rel.startsWith("..") || path.isAbsolute(rel)) return null;
  return rel.split(path.sep);
}

/** Whether a one-segment import path names a top folder (through its index) rather than a file of src. */
function isFolder(root, name) {
  if (Object.hasOwn(ALLOWED, name)) return true;
  try {
    return statSync(path.join(root, name)).isDirectory();
  } catch {
    return false;
  }
}

/** Why `importer` may not import `target` (both absolute), or null when it may. */
export function violation(root, importer, target, tests) {
  const from = inside(root, importer);
  // The page's tests (web/test: the double, the harness, the test pages, the
  // hooks of the browser tests' build) use the page; the page never uses them
  // (its unit tests aside), so none of them can end up in what the program ships.
  if (from && tests && inside(tests, target) && !TEST.test(from[from.length - 1])) return "the page may not import from its tests (test/)";
  const to = inside(root, target);
  if (!from || !to) return null;
  const fromTop = from.length > 1 ? from[0] : "";
  const toTop = to.length > 1 || isFolder(root, to[0]) ? to[0] : "";
  // A file at the top of src (the entry, its style sheet) is not a folder's.
  if (toTop !== "" && fromTop !== toTop && !TEST.test(from[from.length - 1])) {
    const allowed = ALLOWED[fromTop];
    const who = fromTop === "" ? from[0] : `${fromTop}/`;
    if (!allowed) return `${who} is not a folder the boundaries know: list what it may import in eslint/boundaries.js`;
    if (!allowed.includes(toTop)) return `${who} may not import from ${toTop}/`;
  }
  if (to[0] === "features" && to.length > 2) {
    const feature = to[1];
    const sameFeature = from[0] === "features" && from[1] === feature;
    if (!sameFeature && !(to.length === 3 && INDEX.has(to[2]))) {
      return `features/${feature} is used only through its index: import "features/${feature}", not its file ${to.slice(2).join("/")}`;
    }
  }
  return null;
}

const rule = {
  meta: {
    type: "problem",
    docs: { description: "Keeps the page's folders in their direction of use and features behind their index." },
    schema: [
      { type: "object", properties: { root: { type: "string" }, tests: { type: "string" } }, required: ["root"], additionalProperties: false },
    ],
    messages: { boundary: "{{why}}." },
  },
  create(context) {
    const { root, tests } = context.options[0];
    const file = context.filename;
    const check = (source) => {
      if (!source || typeof source.value !== "string") return;
      // "./x" and "../x" are relative to the file; "/x" to the page's folder,
      // beside src/, as the bundler reads it. Anything else is a package.
      const spec = source.value;
      const target = spec.startsWith(".") ? path.resolve(path.dirname(file), spec) : spec.startsWith("/") ? path.join(path.dirname(root), spec) : null;
      if (!target) return;
      const why = violation(root, file, target, tests);
      if (why) context.report({ node: source, messageId: "boundary", data: { why } });
    };
    return {
      ImportDeclaration: (node) => check(node.source),
      ExportNamedDeclaration: (node) => check(node.source),
      ExportAllDeclaration: (node) => check(node.source),
      ImportExpression: (node) => check(node.source.type === "Literal" ? node.source : null),
    };
  },
};

export default { rules: { layers: rule } };
