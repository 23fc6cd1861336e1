// The saved League accounts at the left of the navigation: the current one
// as a chip, the others in a popover; choosing one opens its profile.
import { useQuery } from "@tanstack/react-query";
import { ChevronDown, X } from "lucide-react";
import { Popover, Tooltip } from "radix-ui";
import { useState } from "react";
import { useNavigate } from "react-router";
import { useLcuConnected } from "../../state";
import { ProfileIconView } from "../../components/icons";
import { platformLabel } from "./platformLabels";
import { lcuCurrentSummonerQuery } from "../../stores/accountSync";
import { useSavedAccounts, type SavedAccount } from "../../stores/savedAccounts";
import { profilePath } from "./searchModel";

/** The current account first, then the others in their stored order. */
export function switcherOrder(accounts: readonly SavedAccount[], current: SavedAccount | null): SavedAccount[] {
  return current ? [current, ...accounts.filter((a) => a.puuid !== current.puuid)] : [...accounts];
}

/** A saved account's profile: its platform id, lower-cased, is the region. */
export const accountPath = (a: SavedAccount) => profilePath(a.region.toLowerCase(), a.gameName, a.tagLine);

const TRIGGER =
  "inline-flex h-8 items-center gap-2 rounded-full px-2 text-sm outline-none transition-colors hover:bg-glass " +
  "focus-visible:ring-[3px] focus-visible:ring-ring/30";

export function AccountSwitcher() {
  const navigate = useNavigate();
  const connected = useLcuConnected();
  const { accounts, currentAccount, hydrated, removeAccount, setCurrent } = useSavedAccounts();
  // The account sync keeps this key fresh; here it is mostly read.
  const { data: summoner } = useQuery(lcuCurrentSummonerQuery(connected));
  const [open, setOpen] = useState(false);

  const live = (a: SavedAccount) => connected && !!summoner && summoner.puuid === a.puuid;
  const openAccount = (a: SavedAccount) => {
    void setCurrent(a.puuid);
    void navigate(accountPath(a));
  };

  if (!hydrated) return <span aria-hidden data-account-switcher="loading" className="invisible inline-block h-8 w-40" />;

  if (!currentAccount) {
    return (
      <Tooltip.Provider delayDuration={150}>
        <Tooltip.Root>
          <Tooltip.Trigger asChild>
            {/* Focusable, so that the hint opens from the keyboard as well. */}
            <span tabIndex={0} data-account-switcher="unknown" className={`${TRIGGER} cursor-default text-muted-foreground`}>
              Unknown Summoner
            </span>
          </Tooltip.Trigger>
          <Tooltip.Portal>
            <Tooltip.Content
              side="bottom"
              sideOffset={6}
              className="glass-tooltip z-50 px-3 py-1.5 text-xs text-foreground motion-safe:animate-in motion-safe:fade-in-0 motion-safe:zoom-in-95 motion-safe:slide-in-from-top-2"
            >
              Log in to the League client to find your account
            </Tooltip.Content>
          </Tooltip.Portal>
        </Tooltip.Root>
      </Tooltip.Provider>
    );
  }

  if (accounts.length <= 1) {
    return (
      <button type="button" data-account-switcher="single" className={TRIGGER} onClick={() => openAccount(currentAccount)}>
        <AccountChip account={currentAccount} live={live(currentAccount)} />
      </button>
    );
  }

  return (
    <Popover.Root open={open} onOpenChange={setOpen}>
      <Popover.Trigger asChild>
        <button type="button" data-account-switcher="many" className={`${TRIGGER} group`}>
          <AccountChip account={currentAccount} live={live(currentAccount)} />
          <ChevronDown
            size={14}
            aria-hidden
            data-chevron
            className="text-muted-foreground transition-transform group-data-[state=open]:rotate-180 motion-reduce:transition-none"
          />
        </button>
      </Popover.Trigger>
      <Popover.Portal>
        <Popover.Content
          align="start"
          sideOffset={6}
          className={
            "glass-menu z-50 w-[288px] rounded-2xl p-1 shadow-[0_8px_32px_0_rgb(0_0_0/0.3)] outline-none " +
            // It grows in and shrinks away, unless the system asks for stillness.
            "motion-safe:data-[state=open]:animate-in motion-safe:data-[state=open]:fade-in-0 motion-safe:data-[state=open]:zoom-in-95 " +
            "motion-safe:data-[state=closed]:animate-out motion-safe:data-[state=closed]:fade-out-0 motion-safe:data-[state=closed]:zoom-out-95"
          }
        >
          <ul className="max-h-[320px] overflow-y-auto">
            {switcherOrder(accounts, currentAccount).map((a) => (
              <AccountRow
                key={a.puuid}
                account={a}
                current={a.puuid === currentAccount.puuid}
                onChoose={() => {
                  setOpen(false);
                  openAccount(a);
                }}
                onRemove={() => void removeAccount(a.puuid)}
              />
            ))}
          </ul>
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}

function AccountChip({ account, live }: { account: SavedAccount; live: boolean }) {
  return (
    <span data-live={live} className={`inline-flex min-w-0 items-center gap-2 ${live ? "text-foreground" : "text-muted-foreground"}`}>
      <ProfileIconView iconId={account.profileIconId} size={24} />
      <span className="max-w-[200px] truncate font-medium">
        {account.gameName}
        <span className="opacity-60">#{account.tagLine}</span>
      </span>
    </span>
  );
}

function AccountRow({
  account,
  current,
  onChoose,
  onRemove,
}: {
  account: SavedAccount;
  current: boolean;
  onChoose: () => void;
  onRemove: () => void;
}) {
  const name = `${account.gameName}#${account.tagLine}`;
  return (
    <li
      data-account-row={account.puuid}
      data-current={current || undefined}
      className={`group relative flex items-center rounded-xl transition-colors ${current ? "bg-glass-heavy" : "hover:bg-glass"}`}
    >
      <button
        type="button"
        onClick={onChoose}
        className="flex min-w-0 flex-1 items-center gap-2.5 rounded-xl px-2 py-1.5 text-left text-sm outline-none focus-visible:ring-[3px] focus-visible:ring-ring/30"
      >
        <ProfileIconView
          iconId={account.profileIconId}
          size={32}
          className={current ? "ring-2 ring-primary ring-offset-1 ring-offset-transparent" : ""}
        />
        <span className="min-w-0 flex-1 truncate text-foreground">
          {account.gameName}
          <span className="text-muted-foreground">#{account.tagLine}</span>
        </span>
        <span className="rounded-full border border-glass-border px-1.5 text-badge leading-4 font-medium text-muted-foreground">
          {platformLabel(account.region)}
        </span>
      </button>
      {current ? (
        // The same room as the others' cross, so the region badges line up.
        <span aria-hidden className="mr-1 size-6 shrink-0" />
      ) : (
        <button
          type="button"
          aria-label={`Remove ${name}`}
          onClick={onRemove}
          className={
            "mr-1 flex size-6 shrink-0 items-center justify-center rounded-md text-muted-foreground opacity-0 outline-none " +
            "group-hover:opacity-100 hover:bg-white/10 hover:text-foreground focus-visible:opacity-100 focus-visible:ring-[3px] focus-visible:ring-ring/30"
          }
        >
          <X size={13} aria-hidden />
        </button>
      )}
    </li>
  );
}
