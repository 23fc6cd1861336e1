// The layout of the window's content and the page-wide behaviours started at
// its first drawing.
import { CircleAlert, CircleCheck, Info, LoaderCircle, TriangleAlert } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { Toaster } from "sonner";
import { useChampSelectRedirect } from "../features/champ-select";
import { TitleBar, TopNav } from "../features/frame";
import { useUpdateChecker } from "../features/update";
import { useAccountSync } from "../stores/accountSync";
import { ErrorBoundary } from "./ErrorBoundary";
import { useTrackPageViews } from "./pageViews";
import { useRefreshCounter } from "../state/refreshCounter";
import { RouteArea, ScreenPreloads } from "./routes";
import { RuntimeMarkers } from "./RuntimeMarkers";
import { useScrollTopOnEntry } from "./scrollOnEntry";
import { SplashScreen } from "./SplashScreen";

export function AppRoot() {
  const counter = useRefreshCounter();
  useAccountSync();
  useChampSelectRedirect();
  useUpdateChecker();
  useTrackPageViews();
  const scrollArea = useRef<HTMLDivElement>(null);
  useScrollTopOnEntry(scrollArea);

  const [ready, setReady] = useState(false);
  useEffect(() => {
    const frame = requestAnimationFrame(() => setReady(true));
    return () => cancelAnimationFrame(frame);
  }, []);

  return (
    <div data-app-root className="flex h-full flex-col">
      <SplashScreen ready={ready} />
      <RuntimeMarkers />
      <ScreenPreloads />
      <TitleBar />
      <div ref={scrollArea} data-scroll-root className="min-h-0 flex-1 overflow-x-hidden overflow-y-auto" style={{ scrollPaddingTop: "3rem" }}>
        <div data-scroll-marker className="h-px" />
        <TopNav />
        <main className="mx-auto w-full max-w-[64rem] px-4 pb-8">
          <ErrorBoundary>
            <RouteArea key={counter} />
          </ErrorBoundary>
        </main>
      </div>
      <Toaster
        theme="dark"
        position="bottom-right"
        icons={{
          success: <CircleCheck size={16} />,
          info: <Info size={16} />,
          warning: <TriangleAlert size={16} />,
          error: <CircleAlert size={16} />,
          loading: <LoaderCircle size={16} className="animate-spin" />,
        }}
        toastOptions={{
          style: {
            background: "var(--popover)",
            color: "var(--popover-foreground)",
            border: "1px solid var(--border)",
            borderRadius: "calc(var(--radius) * 1.4)",
          },
        }}
      />
    </div>
  );
}
