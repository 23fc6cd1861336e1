// The folder boundaries, on made-up files under a made-up source root.
import { RuleTester } from "eslint";
import { afterAll, describe, it } from "vitest";
import boundaries from "./boundaries.js";

RuleTester.describe = describe;
RuleTester.it = it;
RuleTester.afterAll = afterAll;

const root = "/page/src";
const tester = new RuleTester({ languageOptions: { ecmaVersion: 2022, sourceType: "module" } });
const options = [{ root }];

// [importing file, import statement]
const allowed = [
  ["features/draft/Panel.tsx", 'import { MatchRow } from "../profile";'],
  ["features/draft/Panel.tsx", 'import { MatchRow } from "../profile/index";'],
  ["features/draft/Panel.tsx", 'import { MatchRow } from "../profile/index.ts";'],
  ["features/draft/Panel.tsx", 'import { rule } from "./rules/pool";'],
  ["app/routes.tsx", 'import { ProfileScreen } from "../features/profile";'],
  ["features/profile/index.ts", 'export { ProfileScreen } from "./ProfileScreen";'],
  ["bridge/report.ts", 'import { reportException } from "../lib/analytics";'],
  ["state/champSelect.ts", 'import { listen } from "../bridge/core";'],
  ["stores/accountSync.test.tsx", 'import { createQueryClient } from "../app/queryClient";'],
  ["features/draft/Panel.tsx", 'import { useQuery } from "@tanstack/react-query";'],
];

// [importing file, import statement, message]
const refused = [
  ["features/draft/Panel.tsx", 'import { MatchRow } from "../profile/MatchRow";', "features/profile is used only through its index: import \"features/profile\", not its file MatchRow."],
  ["features/draft/Panel.tsx", 'export * from "../profile/hooks/useMatches";', "features/profile is used only through its index: import \"features/profile\", not its file hooks/useMatches."],
  ["app/routes.tsx", 'const s = import("../features/profile/ProfileScreen");', "features/profile is used only through its index: import \"features/profile\", not its file ProfileScreen."],
  ["bridge/core.ts", 'import { useLcuConnected } from "../state";', "bridge/ may not import from state/."],
  ["bridge/double/double.ts", 'import { settings } from "../../stores/settings";', "bridge/ may not import from stores/."],
  ["bridge/index.ts", 'export { DraftPanel } from "../features/draft";', "bridge/ may not import from features/."],
  ["components/Tooltip.tsx", 'import { DraftPanel } from "../features/draft";', "components/ may not import from features/."],
];

describe("folder boundaries", () => {
  tester.run("layers", boundaries.rules.layers, {
    valid: allowed.map(([file, code]) => ({ code, filename: `${root}/${file}`, options })),
    invalid: refused.map(([file, code, message]) => ({ code, filename: `${root}/${file}`, options, errors: [{ message }] })),
  });
});
