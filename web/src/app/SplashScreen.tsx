// The start-up splash: shown at least 1.2 s and at most 3 s, then it fades
// out over 220 ms. It never stops a click on the page beneath.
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
  return (
    <div
      aria-hidden="true"
      data-splash={phase}
      className="aurora-ground pointer-events-none fixed inset-0 z-[100] flex items-center justify-center"
      style={{
        // The fade runs on the ground's alpha (see aurora-ground), never on
        // the window-sized layer's opacity.
        ["--aurora-alpha" as string]: phase === "in" ? 1 : 0,
        transition: `--aurora-alpha ${SPLASH_FADE_MS}ms ease-out`,
      }}
    >
      <div className="splash-content flex flex-col items-center gap-[28px]">
        <BrandCrest size={120} segmented />
        <span data-part="wordmark" className="inline-block">
          <BrandWordmark size="lg" />
        </span>
      </div>
    </div>
  );
}
