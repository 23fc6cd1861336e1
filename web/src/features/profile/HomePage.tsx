// "/": straight on to the current saved account's profile, or a short
// introduction while there is none.
import { useContext, useEffect, useRef, useState } from "react";
import { UNSAFE_NavigationContext, useNavigate } from "react-router";
import { invokeWithReport } from "../../analytics/report";
import { BrandLockup } from "../../components/brand";
import { useIsInMatch } from "../../state";
import { useSavedAccounts } from "../../stores/savedAccounts";
import { profilePath } from "./format";

export const HOME_INTRO =
  "Open the League client or search a summoner above to begin. Runes and summoner spells auto-import during champ select in every queue when enabled in Settings.";

export function HomePage() {
  const { currentAccount, hydrated } = useSavedAccounts();
  const navigate = useNavigate();
  const { navigator } = useContext(UNSAFE_NavigationContext);
  const [checked, setChecked] = useState(false);
  const asked = useRef(false);

  useEffect(() => {
    if (asked.current) return;
    asked.current = true;
    // Only its settling matters: the account sync fills the saved account.
    invokeWithReport("lcu_is_connected").then(
      () => setChecked(true),
      () => setChecked(true),
    );
  }, []);

  // In a match the champion-select redirect owns the navigation: it has
  // already pushed its screen (not yet drawn), which a replacement here would
  // throw away. It comes back to "/" when the match ends, and home goes on.
  const inMatch = useIsInMatch();
  const target = currentAccount
    ? profilePath(currentAccount.region.toLowerCase(), currentAccount.gameName, currentAccount.tagLine)
    : null;
  useEffect(() => {
    // Home stays on show while the code of a screen asked for meanwhile is
    // on its way; the router's history has already moved on to that screen,
    // and a replacement here would throw the user's choice away.
    const latest = (navigator as Partial<{ location: { pathname: string } }>).location?.pathname ?? "/";
    // Replacing: no entry for "/" stays behind, so "Back" stays off.
    if (target && !inMatch && latest === "/") void navigate(target, { replace: true });
  }, [target, inMatch, navigate, navigator]);

  return (
    <section data-screen="HomePage" className="min-h-[60vh]">
      {checked && hydrated && !currentAccount ? (
        <div data-home-intro className="flex min-h-[60vh] flex-col items-center justify-center gap-6 text-center">
          <BrandLockup size="xl" />
          <p className="max-w-md text-sm text-muted-foreground">{HOME_INTRO}</p>
        </div>
      ) : null}
    </section>
  );
}
