// The lane filter: six picture buttons in one pill, the chosen one pressed.
import { TooltipFrame } from "../DescriptionTooltip";
import type { LaneId } from "../../gamedata/vocabulary";
import { laneChoices } from "./filterIcons";

export function LaneToggle({ value, onChange }: { value: string; onChange: (lane: LaneId) => void }) {
  return (
    <div data-lane-toggle className="glass-control inline-flex items-center gap-0.5 rounded-2xl p-0.5">
      {laneChoices.map(({ id, label, icon: Icon }) => {
        const pressed = id === value;
        return (
          <TooltipFrame key={id} content={label}>
            <button
              type="button"
              aria-pressed={pressed}
              data-lane={id}
              onClick={() => onChange(id)}
              className={
                "flex h-6 w-8 items-center justify-center rounded-xl outline-none transition-[background-color,box-shadow] " +
                "focus-visible:ring-[3px] focus-visible:ring-ring/30 " +
                (pressed ? "bg-glass-heavy shadow-[0_1px_6px_0_rgb(0_0_0/0.1)]" : "hover:bg-glass")
              }
            >
              <Icon role="img" aria-hidden={false} aria-label={label} className="size-4" />
            </button>
          </TooltipFrame>
        );
      })}
    </div>
  );
}
