// The folder boundaries, on made-up files under a made-up source root.
import { RuleTester } from "eslint";
import { afterAll, describe, it } from "vitest";
import boundaries from "./boundaries.js";

RuleTester.describe = describe;
RuleTester.it = it;
RuleTester.afterAll = afterAll;

const root = "/page/src";
const tester = new RuleTester({ languageOptions: { ecmaVersion: 2022, sourceType: "module" } });
const tests = "/page/test";
const options = [{ root, tests }];

// [importing file, import statement]; a path starting with "../" is a file of the page's folder, beside src/.
const allowed = [
  ["../test/harness.ts", 'import { setTransport } from "../src/bridge/core";'],
  ["../test/pages/draft/page.tsx", 'import { refreshCounter } from "../../../src/state/refreshCounter";'],
  ["features/draft/Panel.tsx", 'import { MatchRow } from "../profile";'],
  ["features/draft/Panel.tsx", 'import { MatchRow } from "../profile/index";'],
  ["features/draft/Panel.tsx", 'import { MatchRow } from "../profile/index.ts";'],
  ["features/draft/Panel.tsx", 'import { rule } from "./rules/pool";'],
  ["app/routes.tsx", 'import { ProfileScreen } from "../features/profile";'],
  ["features/profile/index.ts", 'export { ProfileScreen } from "./ProfileScreen";'],
  ["analytics/report.ts", 'import { invoke } from "../bridge/core";'],
  ["gamedata/catalogues.ts", 'import { invoke } from "../bridge";'],
  ["stores/settings.ts", 'import { rankIds } from "../gamedata/vocabulary";'],
  ["state/champSelect.ts", 'import { trackEvent } from "../analytics/analytics";'],
  ["components/filters/FilterSelect.tsx", 'import { rankOptions } from "../../gamedata/vocabulary";'],
  ["app/AppRoot.tsx", 'import { useAccountSync } from "../stores/accountSync";'],
  ["main.tsx", 'import { startPage } from "./app/start";'],
  ["main.tsx", 'import "./index.css";'],
  // A test reaches whatever it tests, the harness too.
  ["stores/files.test.ts", 'import { freshPage } from "../../test/harness";'],
  ["gamedata/assets/root.test.tsx", 'import { createQueryClient } from "../../app/queryClient";'],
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
  ["bridge/plugins.ts", 'import { settings } from "../stores/settings";', "bridge/ may not import from stores/."],
  ["bridge/core.ts", 'import { trackEvent } from "../analytics/analytics";', "bridge/ may not import from analytics/."],
  ["gamedata/vocabulary.ts", 'import { laneGlyphs } from "../components/filters/filterIcons";', "gamedata/ may not import from components/."],
  ["analytics/analytics.ts", 'import { settingsFile } from "../stores/files";', "analytics/ may not import from stores/."],
  ["state/champSelect.ts", 'import { settingsFile } from "../stores/files";', "state/ may not import from stores/."],
  ["features/frame/HistoryNavButtons.tsx", 'import { refreshCounter } from "../../app/refreshCounter";', "features/ may not import from app/."],
  ["main.tsx", 'import { autoImport } from "./stores/settings";', "main.tsx may not import from stores/."],
  ["lib/helpers.ts", 'import { invoke } from "../bridge";', "lib/ is not a folder the boundaries know: list what it may import in eslint/boundaries.js."],
  ["app/AppRoot.tsx", 'const hooks = import("../../test/e2e-hooks");', "the page may not import from its tests (test/)."],
  ["bridge/core.ts", 'import { createBridgeDouble } from "../../test/double/double";', "the page may not import from its tests (test/)."],
  // A path from the page's folder, as the bundler also reads it.
  ["main.tsx", 'import "/test/e2e-hooks";', "the page may not import from its tests (test/)."],
  ["bridge/core.ts", 'import { useLcuConnected } from "/src/state";', "bridge/ may not import from state/."],
  // A test is still held to a feature's index.
  ["features/draft/rules.test.ts", 'import { MatchRow } from "../profile/MatchRow";', "features/profile is used only through its index: import \"features/profile\", not its file MatchRow."],
  ["bridge/index.ts", 'export { DraftPanel } from "../features/draft";', "bridge/ may not import from features/."],
  ["components/Tooltip.tsx", 'import { DraftPanel } from "../features/draft";', "components/ may not import from features/."],
];

describe("folder boundaries", () => {
  tester.run("layers", boundaries.rules.layers, {
    valid: allowed.map(([file, code]) => ({ code, filename: `${root}/${file}`, options })),
    invalid: refused.map(([file, code, message]) => ({ code, filename: `${root}/${file}`, options, errors: [{ message }] })),
  });
});
