// One summoner-spell slot and the popover that changes it.
import { Check, ChevronDown } from "lucide-react";
import { Popover } from "radix-ui";
import { useRef, useState, type KeyboardEvent } from "react";
import type { SummonerSpellInfo } from "../../bridge/types";
import { SummonerSpellIconView } from "../../components/icons";
import { spellNumber } from "../../gamedata";
import { chooseSpell, type SpellPair, type SpellSlot } from "./rules";

const COLUMNS = 3;

export function SummonerSpellPicker({
  pair,
  slot,
  name,
  options,
  loading,
  onChange,
  position = "",
}: {
  pair: SpellPair;
  slot: SpellSlot;
  name: string;
  options: SummonerSpellInfo[];
  loading?: boolean;
  onChange: (pair: SpellPair) => void;
  position?: string;
}) {
  const [open, setOpen] = useState(false);
  const grid = useRef<HTMLDivElement>(null);
  const n = slot === "spell1Id" ? 1 : 2;
  const otherSlot: SpellSlot = slot === "spell1Id" ? "spell2Id" : "spell1Id";

  const buttons = () => [...(grid.current?.querySelectorAll<HTMLButtonElement>("button[data-spell-option]") ?? [])];
  const onKey = (e: KeyboardEvent) => {
    const list = buttons();
    const at = list.indexOf(document.activeElement as HTMLButtonElement);
    if (at < 0 || list.length === 0) return;
    const len = list.length;
    const moves: Record<string, number> = { ArrowRight: 1, ArrowLeft: -1, ArrowDown: COLUMNS, ArrowUp: -COLUMNS };
    let next: number | undefined;
    if (e.key in moves) next = (((at + moves[e.key]) % len) + len) % len;
    else if (e.key === "Home") next = 0;
    else if (e.key === "End") next = len - 1;
    if (next === undefined) return;
    e.preventDefault();
    list[next].focus();
  };

  return (
    <Popover.Root open={open} onOpenChange={setOpen}>
      <Popover.Trigger asChild>
        <button
          type="button"
          aria-label={`Choose summoner spell ${n}: ${name}`}
          data-spell-slot={slot}
          className="relative inline-flex rounded-md outline-none focus-visible:ring-2 focus-visible:ring-ring/40"
        >
          <SummonerSpellIconView spellId={pair[slot]} name={name} size={40} className="rounded-md" />
          <span className="absolute -right-1 -bottom-1 flex size-4 items-center justify-center rounded-full bg-[var(--popover)] ring-1 ring-[var(--glass-border)]">
            <ChevronDown size={10} aria-hidden />
          </span>
        </button>
      </Popover.Trigger>
      <Popover.Portal>
        <Popover.Content
          side="bottom"
          align="start"
          sideOffset={6}
          aria-label={`Choose summoner spell ${n}`}
          role="dialog"
          onOpenAutoFocus={(e) => {
            e.preventDefault();
            const list = buttons();
            (list.find((b) => b.dataset.spellOption === String(pair[slot])) ?? list[0])?.focus();
          }}
          className="glass-menu z-50 w-[20rem] rounded-2xl p-3 text-xs shadow-[0_8px_32px_0_rgb(0_0_0/0.3)] outline-none"
        >
          <p className="mb-1 font-semibold">Choose spell {n}</p>
          {position === "jungle" && (
            <p className="mb-2 text-[var(--muted-foreground)]">Smite stays selected for jungle. Replacing it moves it to the other slot.</p>
          )}
          {options.length === 0 ? (
            <p className="py-3 text-center text-[var(--muted-foreground)]">{loading ? "Loading spells…" : "No spells available for this mode."}</p>
          ) : (
            <div ref={grid} role="group" className="grid grid-cols-3 gap-1" onKeyDown={onKey}>
              {options.map((spell) => {
                const id = spellNumber(spell.key) ?? 0;
                const pressed = pair[slot] === id;
                const swaps = pair[otherSlot] === id;
                return (
                  <button
                    key={spell.key}
                    type="button"
                    data-spell-option={id}
                    aria-label={spell.name}
                    aria-pressed={pressed}
                    title={swaps ? `${spell.name} — swap slots` : undefined}
                    onClick={() => {
                      onChange(chooseSpell(pair, slot, id, position));
                      setOpen(false);
                    }}
                    className={
                      "relative flex items-center gap-1.5 rounded-lg p-1.5 text-left outline-none hover:bg-[var(--glass-bg)] focus-visible:ring-2 focus-visible:ring-ring/40 " +
                      (pressed ? "bg-[var(--glass-bg-heavy)]" : "")
                    }
                  >
                    <SummonerSpellIconView spellId={id} name={spell.name} size={24} />
                    <span className="truncate">{spell.name}</span>
                    {pressed && <Check size={12} aria-hidden className="ml-auto shrink-0 text-[var(--emerald)]" />}
                  </button>
                );
              })}
            </div>
          )}
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}
