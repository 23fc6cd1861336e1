// The start-up splash: shown at least 1.2 s and at most 3 s, then it fades
// out over 220 ms. It never stops a click on the page beneath.
//
// The window draws it before the page's first script has even loaded: the
// build writes SplashLayer's "still" copy into index.html
// (plugins/firstFrame.ts), and the script's first drawing puts its own in
// the same place.
import { useEffect, useState } from "react";
import { BrandCrest, BrandWordmark } from "../components/brand";

export const SPLASH_MIN_MS = 1200;
export const SPLASH_MAX_MS = 3000;
export const SPLASH_FADE_MS = 220;

type Phase = "in" | "out" | "gone";

export function SplashScreen({ ready }: { ready: boolean }) {
  const [phase, setPhase] = useState<Phase>("in");
  const [minimumShown, setMinimumShown] = useState(false);

  useEffect(() => {
    const min = setTimeout(() => setMinimumShown(true), SPLASH_MIN_MS);
    const max = setTimeout(() => setPhase((p) => (p === "in" ? "out" : p)), SPLASH_MAX_MS);
    return () => {
      clearTimeout(min);
      clearTimeout(max);
    };
  }, []);

  useEffect(() => {
    // The fade starts once the page has drawn ready with the splash on top.
    // eslint-disable-next-line react-hooks/set-state-in-effect -- the phase follows the drawn state, after the commit
    if (ready && minimumShown && phase === "in") setPhase("out");
  }, [ready, minimumShown, phase]);

  useEffect(() => {
    if (phase !== "out") return;
    const t = setTimeout(() => setPhase("gone"), SPLASH_FADE_MS);
    return () => clearTimeout(t);
  }, [phase]);

  if (phase === "gone") return null;
  return <SplashLayer phase={phase} />;
}

/**
 * The splash as drawn. "still" is the document's own copy: it stands at the
 * first frame of the entrance (index.css), so the script's copy, which
 * replaces it, starts moving from exactly what was on screen.
 */
export function SplashLayer({ phase }: { phase: "still" | "in" | "out" }) {
  return (
    <div
      aria-hidden="true"
      data-splash={phase}
      className="aurora-ground pointer-events-none fixed inset-0 z-[100] flex items-center justify-center"
      style={{
        // The fade runs on the ground's alpha (see aurora-ground), never on
        // the window-sized layer's opacity.
        ["--aurora-alpha" as string]: phase === "out" ? 0 : 1,
        transition: `--aurora-alpha ${SPLASH_FADE_MS}ms ease-out`,
      }}
    >
      <div className="splash-content flex flex-col items-center gap-[28px]">
        <BrandCrest size={120} segmented />
        {/* A flex box of the wordmark's own line height: its height, and so
            the crest's place above it, stays the same when the brand face
            replaces the fallback. */}
        <span data-part="wordmark" className="flex">
          <BrandWordmark size="lg" />
        </span>
      </div>
    </div>
  );
}
