// The page of the filter-control and motion tests: the lane toggle, the four
// drop-downs and the two motion components with state the tests set through
// `window.__controls`, which also records every change handler's call; and
// a text fitted to its width.
import { useSyncExternalStore } from "react";
import { createRoot } from "react-dom/client";
import "../../../src/index.css";
import { BuildModeSelect, LaneToggle, OpponentRoleSelect, RankSelect, RegionSelect } from "../../../src/components/filters";
import { MotionContainer, MotionItem, MotionList } from "../../../src/components/motion";
import { useFitText } from "../../../src/components/useFitText";

export interface ControlsState {
  lane: string;
  rank: string;
  region: string;
  buildMode: string;
  opponentRole: string;
  /** Keys of the motion list, in display order. */
  keys: string[];
  /** Lines of the motion container's content. */
  lines: number;
  /** Width of the motion container's content, in pixels. */
  width: number;
  keepHeight: boolean;
  /** The motion container's frame out of the layout (display: none). */
  hidden?: boolean;
  transitionKey?: string;
  heightKey?: string;
  /** Items drawn with the entrance class. */
  entering: string[];
  /** The fitted text and the width it fits. */
  fitText: string;
  fitWidth: number;
}

declare global {
  interface Window {
    __controls: {
      set(patch: Partial<ControlsState>): void;
      get(): ControlsState;
      /** Every change handler's call: [control, id]. */
      changes: [string, string][];
    };
  }
}

let state: ControlsState = {
  lane: "all",
  rank: "emerald_plus",
  region: "global",
  buildMode: "ranked",
  opponentRole: "all",
  keys: ["a", "b", "c", "d"],
  lines: 2,
  width: 300,
  keepHeight: false,
  entering: [],
  fitText: "Hide on bush",
  fitWidth: 300,
};
const listeners = new Set<() => void>();
const changes: [string, string][] = [];
const set = (patch: Partial<ControlsState>) => {
  state = { ...state, ...patch };
  for (const l of [...listeners]) l();
};
window.__controls = { set, get: () => state, changes };
const subscribe = (l: () => void) => (listeners.add(l), () => void listeners.delete(l));

const onChange = (control: keyof ControlsState) => (id: string) => {
  changes.push([control, id]);
  set({ [control]: id });
};

function FitLine({ text }: { text: string }) {
  const ref = useFitText<HTMLParagraphElement>([text]);
  return (
    <p ref={ref} data-fit-text className="leading-tight">
      {text}
    </p>
  );
}

function Controls() {
  const s = useSyncExternalStore(subscribe, () => state);
  return (
    <div style={{ padding: 24, display: "flex", flexDirection: "column", gap: 16, alignItems: "flex-start" }}>
      <LaneToggle value={s.lane} onChange={onChange("lane")} />
      <div style={{ display: "flex", gap: 12 }}>
        <RankSelect value={s.rank} onChange={onChange("rank")} />
        <RegionSelect value={s.region} onChange={onChange("region")} />
        <BuildModeSelect value={s.buildMode} onChange={onChange("buildMode")} />
        <OpponentRoleSelect value={s.opponentRole} onChange={onChange("opponentRole")} />
      </div>
      <MotionList keys={s.keys} className="flex flex-col gap-1">
        {s.keys.map((k) => (
          <MotionItem key={k} motionKey={k} className="h-8 w-40 rounded-md bg-glass-heavy px-2">
            {k}
          </MotionItem>
        ))}
      </MotionList>
      <div data-box-frame style={{ width: s.width, display: s.hidden ? "none" : undefined }}>
        <MotionContainer transitionKey={s.transitionKey} heightKey={s.heightKey} keepHeight={s.keepHeight}>
          <div data-box-content>
            {Array.from({ length: s.lines }, (_, i) => (
              <p key={i} style={{ height: 24, margin: "4px 0" }}>
                line {i + 1}
              </p>
            ))}
          </div>
        </MotionContainer>
      </div>
      <div data-fit-frame style={{ width: s.fitWidth }}>
        <FitLine text={s.fitText} />
      </div>
      <ul>
        {s.entering.map((k) => (
          <li key={k} data-entering={k} className="content-enter">
            {k}
          </li>
        ))}
      </ul>
    </div>
  );
}

createRoot(document.getElementById("root")!).render(<Controls />);
