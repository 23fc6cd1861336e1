// Who may import whom inside web/src. A feature folder is used by everyone
// else through its index.ts only, so its insides can change without breaking
// another screen; and the lower folders (the bridge most of all) never reach
// up into the code that is built on them.
import path from "node:path";

/** Folders that must not import these others, by the importer's top folder. */
const FORBIDDEN = {
  bridge: ["features", "state", "stores", "app"],
  components: ["features"],
  state: ["features"],
  stores: ["features"],
  lib: ["features"],
};

const INDEX = new Set(["index", "index.ts", "index.tsx"]);

/** The path inside `root` as its segments, or null when it lies outside. */
function inside(root, file) {
  const rel = path.relative(root, file);
  if (rel === "" || rel.startsWith("..") || path.isAbsolute(rel)) return null;
  return rel.split(path.sep);
}

/** Why `importer` may not import `target` (both absolute), or null when it may. */
export function violation(root, importer, target) {
  const from = inside(root, importer);
  const to = inside(root, target);
  if (!from || !to) return null;
  const forbidden = FORBIDDEN[from[0]];
  if (forbidden && forbidden.includes(to[0])) return `${from[0]}/ may not import from ${to[0]}/`;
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
    schema: [{ type: "object", properties: { root: { type: "string" } }, required: ["root"], additionalProperties: false }],
    messages: { boundary: "{{why}}." },
  },
  create(context) {
    const root = context.options[0].root;
    const file = context.filename;
    const check = (source) => {
      if (!source || typeof source.value !== "string" || !source.value.startsWith(".")) return;
      const why = violation(root, file, path.resolve(path.dirname(file), source.value));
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
