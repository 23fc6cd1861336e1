// The labelled drop-down of the filter tables, and its four instances. The
// list opens below the control, aligned to its start, without animation.
import { Check, ChevronDown } from "lucide-react";
import { Select } from "radix-ui";
import { useCallback, useLayoutEffect, useMemo, useRef, useState } from "react";
import type { BuildMode, OpponentRole, RankId, RegionId } from "../../gamedata/vocabulary";
import { buildModeChoices, opponentRoleChoices, rankChoices, regionChoices, type PicturedOption } from "./filterIcons";

export interface FilterSelectProps<Id extends string> {
  /** The chosen id; one that is not in the table leaves the control blank. */
  value: string;
  onChange: (id: Id) => void;
  options: readonly PicturedOption<Id>[];
  /** The control's accessible name. */
  label: string;
}

const SLOT = "inline-flex size-4 shrink-0 items-center justify-center";

export function FilterSelect<Id extends string>({ value, onChange, options, label }: FilterSelectProps<Id>) {
  const chosen = options.find((o) => o.id === value);
  // Labels line up when any option has a picture.
  const slots = options.some((o) => o.icon !== undefined);
  const Chosen = chosen?.icon;
  // A closed list still draws its items (the control learns their texts from
  // them): kept as the same elements, with a change handler that stays the
  // same, a screen's redraw passes them by.
  const latest = useRef(onChange);
  useLayoutEffect(() => {
    latest.current = onChange;
  });
  const change = useCallback((id: string) => latest.current(id as Id), []);
  // The list is drawn the first time the control takes focus or opens, and
  // then stays: a closed list's items cost a few commits of their own as they
  // register, and the build's filter line, drawn at a lock-in, paid for two
  // such lists before its first frame. Focus comes before the keys that
  // search the closed list, and a press opens it with its items drawn.
  const [drawn, setDrawn] = useState(false);
  const draw = useCallback(() => setDrawn(true), []);
  const opened = useCallback((open: boolean) => open && setDrawn(true), []);
  const list = useMemo(
    () => (
      <Select.Portal>
        <Select.Content
          position="popper"
          side="bottom"
          align="start"
          sideOffset={4}
          className="glass-list z-50 max-h-[var(--radix-select-content-available-height)] min-w-[var(--radix-select-trigger-width)] overflow-hidden"
        >
          <Select.Viewport className="p-1">
            {options.map(({ id, label: text, icon: Icon }) => (
              <Select.Item
                key={id}
                value={id}
                className={
                  "flex h-8 cursor-default items-center gap-2 rounded-md pr-2 pl-2 text-sm text-popover-foreground outline-none select-none " +
                  "data-[highlighted]:bg-accent data-[highlighted]:text-accent-foreground"
                }
              >
                {slots ? <span data-icon-slot className={SLOT}>{Icon ? <Icon className="size-4" /> : null}</span> : null}
                <Select.ItemText>{text}</Select.ItemText>
                <Select.ItemIndicator className="ml-auto inline-flex pl-3">
                  <Check size={14} aria-hidden />
                </Select.ItemIndicator>
              </Select.Item>
            ))}
          </Select.Viewport>
        </Select.Content>
      </Select.Portal>
    ),
    [options, slots],
  );
  return (
    <Select.Root value={value} onValueChange={change} onOpenChange={opened}>
      <Select.Trigger
        onFocus={draw}
        aria-label={label}
        data-filter-select={label}
        className={
          "glass-control inline-flex h-8 items-center gap-2 px-3 text-sm text-foreground outline-none " +
          "transition-colors hover:bg-glass-heavy focus-visible:border-ring focus-visible:ring-[3px] focus-visible:ring-ring/30"
        }
      >
        {/* Children given: the trigger shows only what is drawn here, blank for an unknown id. */}
        <Select.Value>
          {chosen ? (
            <span className="inline-flex items-center gap-2">
              {Chosen ? <Chosen className="size-4" /> : null}
              <span>{chosen.label}</span>
            </span>
          ) : null}
        </Select.Value>
        <Select.Icon asChild>
          <ChevronDown size={14} className="text-muted-foreground" aria-hidden />
        </Select.Icon>
      </Select.Trigger>
      {drawn ? list : null}
    </Select.Root>
  );
}

interface Instance<Id extends string> {
  value: string;
  onChange: (id: Id) => void;
}

export const RankSelect = (p: Instance<RankId>) => <FilterSelect {...p} options={rankChoices} label="Rank" />;
export const RegionSelect = (p: Instance<RegionId>) => <FilterSelect {...p} options={regionChoices} label="Region" />;
export const BuildModeSelect = (p: Instance<BuildMode>) => (
  <FilterSelect {...p} options={buildModeChoices} label="Build mode" />
);
export const OpponentRoleSelect = (p: Instance<OpponentRole>) => (
  <FilterSelect {...p} options={opponentRoleChoices} label="Opponent role" />
);
