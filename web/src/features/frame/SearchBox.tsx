// The combined champion and player search of the title bar: recent players,
// matching champions and a Riot ID search, in one list under the field.
import { Clock, LoaderCircle, Search, User, X } from "lucide-react";
import { useEffect, useRef, useState, type KeyboardEvent, type ReactNode } from "react";
import { useNavigate } from "react-router";
import { errorMessage } from "../../bridge";
import { invokeWithReport } from "../../analytics/report";
import { backendTexts } from "../../bridge/messages";
import type { FoundSummoner } from "../../bridge/types";
import { ChampionIconView, ProfileIconView } from "../../components/icons";
import { trackEvent } from "../../analytics/analytics";
import { useChampionList } from "../../gamedata/championList";
import { useRecentSearches, type RecentSearch } from "../../stores/recentSearches";
import { championPath, optionAt, parseSearch, profilePath, searchOptions, type ActiveOption } from "./searchModel";

export const LISTBOX_ID = "player-search-listbox";
const optionId = (index: number) => `${LISTBOX_ID}-option-${index}`;

// What a found player must hold to be opened: a route and a recent entry are made of it.
const isFoundPlayer = (v: unknown): v is FoundSummoner => {
  if (v === null || typeof v !== "object") return false;
  const p = v as Record<string, unknown>;
  const text = (x: unknown) => typeof x === "string" && x !== "";
  return text(p.region) && text(p.gameName) && typeof p.tagLine === "string" && Number.isInteger(p.profileIconId);
};

interface Player {
  region: string;
  gameName: string;
  tagLine: string;
  profileIconId: number;
}

export function SearchBox() {
  const navigate = useNavigate();
  const champions = useChampionList();
  const { recents, addRecent, removeRecent } = useRecentSearches();

  const [text, setText] = useState("");
  const [open, setOpen] = useState(false);
  const [active, setActive] = useState(0);
  const [searching, setSearching] = useState(false);
  const [error, setError] = useState("");
  const openedSent = useRef(false);
  // Each search or choice takes the next number; only the latest acts on its answer.
  const latest = useRef(0);

  const field = useRef<HTMLInputElement>(null);
  const list = useRef<HTMLDivElement>(null);

  const parsed = parseSearch(text);
  const options = searchOptions(parsed, recents, champions);
  const shown = open && options.count > 0;

  // The active index returns to the first option whenever the count changes.
  const [countSeen, setCountSeen] = useState(options.count);
  if (countSeen !== options.count) {
    setCountSeen(options.count);
    setActive(0);
  }

  const openBox = () => {
    setOpen(true);
    if (!openedSent.current) {
      openedSent.current = true;
      trackEvent("search.opened");
    }
  };
  const close = () => {
    setOpen(false);
    openedSent.current = false;
  };

  // A press anywhere but in the list or on the field itself closes the list.
  useEffect(() => {
    if (!shown) return;
    const onPress = (e: MouseEvent) => {
      const target = e.target as Node | null;
      if (target && (list.current?.contains(target) || target === field.current)) return;
      close();
    };
    document.addEventListener("mousedown", onPress);
    return () => document.removeEventListener("mousedown", onPress);
  }, [shown]);

  const openPlayer = (p: Player) => {
    void addRecent({ gameName: p.gameName, tagLine: p.tagLine, region: p.region, profileIconId: p.profileIconId });
    close();
    setText("");
    void navigate(profilePath(p.region, p.gameName, p.tagLine));
  };

  const chooseRecent = (r: RecentSearch) => {
    latest.current += 1;
    setSearching(false);
    openPlayer(r);
  };

  const chooseChampion = (slug: string) => {
    latest.current += 1;
    setSearching(false);
    trackEvent("search.champion_selected", { slug });
    close();
    setText("");
    void navigate(championPath(slug));
  };

  const searchPlayer = async () => {
    if (!parsed.valid) {
      field.current?.focus();
      return;
    }
    const mine = ++latest.current;
    setSearching(true);
    setError("");
    try {
      const found = await invokeWithReport("api_find_summoner", {
        gameName: parsed.gameName,
        tagLine: parsed.tagLine,
      });
      if (mine !== latest.current) return;
      // An answer that names no player is no player found.
      if (!isFoundPlayer(found)) throw new Error("Player not found");
      trackEvent("search.player_selected", { region: found.region });
      openPlayer(found);
    } catch (err) {
      if (mine !== latest.current) return;
      const message = errorMessage(err, "Player not found");
      if (message.toLowerCase().includes(backendTexts.notFound)) trackEvent("search.player_not_found");
      setError(message);
    } finally {
      if (mine === latest.current) setSearching(false);
    }
  };

  const choose = (option: ActiveOption) => {
    if (!option) return;
    if (option.kind === "recent") chooseRecent(option.recent);
    else if (option.kind === "champion") chooseChampion(option.champion.slug);
    else void searchPlayer();
  };

  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    switch (e.key) {
      case "ArrowDown":
        e.preventDefault();
        setActive((i) => Math.min(i + 1, Math.max(options.count - 1, 0)));
        break;
      case "ArrowUp":
        e.preventDefault();
        setActive((i) => Math.max(i - 1, 0));
        break;
      case "Enter":
        e.preventDefault();
        if (!shown) {
          if (parsed.valid) void searchPlayer();
        } else {
          choose(optionAt(options, active));
        }
        break;
      case "Escape":
        close();
        field.current?.blur();
        break;
    }
  };

  const r = options.recents.length;
  const c = options.champions.length;
  const optionProps = (index: number) => ({
    id: optionId(index),
    role: "option" as const,
    "aria-selected": index === active,
    "data-active": index === active ? "" : undefined,
    className:
      "group flex h-9 cursor-pointer items-center gap-2.5 rounded-md px-2 text-sm text-popover-foreground " +
      "hover:bg-white/5 data-[active]:bg-accent data-[active]:text-accent-foreground",
  });

  const sections: ReactNode[] = [];
  if (r > 0) {
    sections.push(
      <Section key="recent" title="Recent" icon={<Clock size={11} aria-hidden />}>
        {options.recents.map((entry, i) => (
          <div key={`${entry.gameName}#${entry.tagLine}`} {...optionProps(i)} onClick={() => chooseRecent(entry)}>
            <ProfileIconView iconId={entry.profileIconId} size={22} />
            <span className="min-w-0 flex-1 truncate">
              {entry.gameName}
              <span className="text-muted-foreground">#{entry.tagLine}</span>
            </span>
            <span className="text-badge font-medium tracking-wide text-muted-foreground uppercase">{entry.region}</span>
            <button
              type="button"
              tabIndex={-1}
              aria-label={`Remove ${entry.gameName}#${entry.tagLine}`}
              className="invisible flex size-5 items-center justify-center rounded-sm text-muted-foreground group-hover:visible hover:bg-white/10 hover:text-foreground"
              onClick={(e) => {
                e.stopPropagation();
                void removeRecent(entry.gameName, entry.tagLine);
              }}
            >
              <X size={12} aria-hidden />
            </button>
          </div>
        ))}
      </Section>,
    );
  }
  if (c > 0) {
    sections.push(
      <Section key="champions" title="Champions">
        {options.champions.map((champion, i) => (
          <div key={champion.id} {...optionProps(r + i)} onClick={() => chooseChampion(champion.slug)}>
            <ChampionIconView championId={champion.id} size={24} />
            <span className="truncate">{champion.name}</span>
          </div>
        ))}
      </Section>,
    );
  }
  if (options.player) {
    sections.push(
      <Section key="summoner" title="Summoner">
        <div {...optionProps(r + c)} onClick={() => void searchPlayer()}>
          <User size={14} aria-hidden className="shrink-0 text-muted-foreground" />
          <span className="min-w-0 truncate">
            {parsed.valid ? (
              <>
                Search <b className="font-semibold">{parsed.gameName}</b>
                <span className="text-muted-foreground">#{parsed.tagLine}</span>
              </>
            ) : (
              <>
                <b className="font-semibold">{parsed.gameName}</b>
                {" — type "}
                <kbd className="rounded-sm border border-glass-border bg-glass-heavy px-1 font-sans text-caption">#TAG</kbd>
                {" to search"}
              </>
            )}
          </span>
        </div>
        {error ? (
          <p role="alert" className="truncate px-2 pt-1 pb-0.5 text-xs text-destructive">
            {error}
          </p>
        ) : null}
      </Section>,
    );
  }

  return (
    <div data-search-box className="relative w-[320px]">
      <div
        className={
          "glass-control flex h-7 items-center gap-2 rounded-full px-2.5 transition-colors " +
          "focus-within:border-ring focus-within:ring-[3px] focus-within:ring-ring/30"
        }
      >
        {searching ? (
          <LoaderCircle data-searching size={14} aria-hidden className="shrink-0 animate-spin text-muted-foreground" />
        ) : (
          <Search size={14} aria-hidden className="shrink-0 text-muted-foreground" />
        )}
        <input
          ref={field}
          type="text"
          role="combobox"
          aria-expanded={shown}
          aria-controls={LISTBOX_ID}
          aria-autocomplete="list"
          aria-activedescendant={shown && optionAt(options, active) ? optionId(active) : undefined}
          placeholder="Search champion or player..."
          spellCheck={false}
          autoComplete="off"
          value={text}
          onFocus={openBox}
          onChange={(e) => {
            setText(e.target.value);
            setError("");
            openBox();
          }}
          onKeyDown={onKeyDown}
          className="h-full min-w-0 flex-1 bg-transparent text-sm text-foreground outline-none placeholder:text-muted-foreground"
        />
        {text !== "" ? (
          <button
            type="button"
            aria-label="Clear search"
            className="flex size-4 shrink-0 items-center justify-center rounded-full text-muted-foreground outline-none hover:text-foreground focus-visible:ring-[3px] focus-visible:ring-ring/30"
            onClick={() => {
              setText("");
              setError("");
              field.current?.focus();
              openBox();
            }}
          >
            <X size={12} aria-hidden />
          </button>
        ) : null}
      </div>
      <div
        ref={list}
        id={LISTBOX_ID}
        role="listbox"
        aria-label="Search results"
        hidden={!shown}
        // The field keeps the focus while the pointer chooses.
        onMouseDown={(e) => e.preventDefault()}
        className="glass-search-list absolute top-[calc(100%+6px)] left-1/2 z-50 w-[288px] -translate-x-1/2 p-1 shadow-[0_8px_32px_0_rgb(0_0_0/0.3)]"
      >
        {sections.map((s, i) => (
          <div key={i}>
            {i > 0 ? <div role="separator" className="mx-1 my-1 h-px bg-glass-border" /> : null}
            {s}
          </div>
        ))}
      </div>
    </div>
  );
}

function Section({ title, icon, children }: { title: string; icon?: ReactNode; children: ReactNode }) {
  return (
    <div role="group" aria-label={title}>
      <div className="flex items-center gap-1 px-2 pt-1.5 pb-1 text-badge font-semibold tracking-wider text-muted-foreground uppercase">
        {icon}
        {title}
      </div>
      {children}
    </div>
  );
}
