// Takes the user to champion select when a match begins and back to where
// they were when it ends, unless they have left the screen meanwhile.
import { useEffect, useRef } from "react";
import { useLocation, useNavigate } from "react-router";
import { useIsInMatch } from "../../state";

export const CHAMP_SELECT_PATH = "/champ-select";

// The application root runs this: it reads only whether a match is on, so
// the events of a champion select do not draw the whole page again.
export function useChampSelectRedirect(): void {
  const inMatch = useIsInMatch();
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const remembered = useRef<string | null>(null);

  useEffect(() => {
    if (inMatch) {
      if (pathname !== CHAMP_SELECT_PATH && remembered.current === null) {
        remembered.current = pathname;
        void navigate(CHAMP_SELECT_PATH);
      }
      return;
    }
    if (pathname === CHAMP_SELECT_PATH) {
      const back = remembered.current ?? "/";
      remembered.current = null;
      void navigate(back, { replace: true });
      return;
    }
    remembered.current = null;
  }, [inMatch, pathname, navigate]);
}
