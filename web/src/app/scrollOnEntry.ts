// A screen entered by a link, the search or a redirect starts at its top
// (its filters are at the top); one reached by back or forward is left
// where the scroll area stands.
import { useLayoutEffect, type RefObject } from "react";
import { useLocation, useNavigationType } from "react-router";

export function useScrollTopOnEntry(area: RefObject<HTMLElement | null>): void {
  const { key } = useLocation();
  const how = useNavigationType();
  useLayoutEffect(() => {
    if (how !== "POP") area.current?.scrollTo({ top: 0, behavior: "instant" });
  }, [key, how, area]);
}
