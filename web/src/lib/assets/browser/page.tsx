// The page of the image tests: the real resolver, hooks and icon views under
// a stand-in for the program. The tests put views on it through
// `window.__images`.
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { useSyncExternalStore } from "react";
import { createRoot } from "react-dom/client";
import { ChampionIconView, ItemIconView } from "../../../components/icons";
import "../../../index.css";
import { AssetProvider } from "../AssetProvider";
import { AssetResolver } from "../resolver";
import { installAssetDouble, type AssetDouble } from "./double";

export type ViewSpec = { slot: string; kind: "item" | "champion"; id: number };

declare global {
  interface Window {
    __images: {
      double: AssetDouble;
      resolver: AssetResolver;
      show(views: ViewSpec[]): void;
    };
  }
}

const double = installAssetDouble({});
// Chromium cannot load the shell's asset:// addresses; the tests serve the
// cached files over http under /__asset/ instead, with the same encoding.
const resolver = new AssetResolver({ toUrl: (path) => "/__asset/" + encodeURIComponent(path) });

let views: ViewSpec[] = [];
const listeners = new Set<() => void>();
const store = {
  subscribe: (l: () => void) => (listeners.add(l), () => void listeners.delete(l)),
  get: () => views,
};

function Views() {
  const list = useSyncExternalStore(store.subscribe, store.get);
  return (
    <div style={{ display: "flex", gap: 12, padding: 12 }}>
      {list.map((v) => (
        <div key={v.slot} data-slot={v.slot}>
          {v.kind === "item" ? <ItemIconView itemId={v.id} size={48} /> : <ChampionIconView championId={v.id} size={48} />}
        </div>
      ))}
    </div>
  );
}

window.__images = {
  double,
  resolver,
  show(next) {
    views = next;
    for (const l of [...listeners]) l();
  },
};

createRoot(document.getElementById("root")!).render(
  <QueryClientProvider client={new QueryClient()}>
    <AssetProvider resolver={resolver}>
      <Views />
    </AssetProvider>
  </QueryClientProvider>,
);
