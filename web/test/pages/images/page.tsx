// The page of the image tests: the real resolver, hooks and icon views over
// the page's own bridge transport, with the bridge's double playing the
// program. dd_get_asset answers a cache path made from the asset key, at
// once or when the test releases it. The tests steer it through
// `window.__images`.
import "../../double/browser";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { useSyncExternalStore } from "react";
import { createRoot } from "react-dom/client";
import { ChampionIconView, ItemIconView } from "../../../src/components/icons";
import "../../../src/index.css";
import { AssetProvider } from "../../../src/gamedata/assets/AssetProvider";
import { assetKey, type AssetRequest } from "../../../src/gamedata/assets/assetKey";
import { AssetResolver } from "../../../src/gamedata/assets/resolver";
import { cachePath } from "./paths";

export type ShownView = { slot: string; kind: "item" | "champion"; id: number };

export interface AssetControl {
  /** Every dd_get_asset request so far, by asset key. */
  calls(): string[];
  /** Holds dd_get_asset answers until released. */
  hold(on: boolean): void;
  /** Answers the held calls of one key (all of them when no key is given). */
  release(key?: string): void;
}

declare global {
  interface Window {
    __images: { control: AssetControl; resolver: AssetResolver; show(views: ShownView[]): void };
  }
}

const double = window.__double!;
let holding = false;
const held: { key: string; answer: () => void }[] = [];
double.setHandler("dd_get_asset", (args) => {
  const key = assetKey(args.asset as AssetRequest);
  if (!holding) return cachePath(key);
  return new Promise((resolve) => held.push({ key, answer: () => resolve(cachePath(key)) }));
});
const control: AssetControl = {
  calls: () => double.calls.filter((c) => c.cmd === "dd_get_asset").map((c) => assetKey(c.args.asset as AssetRequest)),
  hold: (on) => {
    holding = on;
  },
  release: (key) => {
    for (let i = 0; i < held.length; ) {
      if (key === undefined || held[i].key === key) held.splice(i, 1)[0].answer();
      else i++;
    }
  },
};

// Chromium cannot load the shell's asset:// addresses; the tests serve the
// cached files over http under /__asset/ instead, with the same encoding.
const resolver = new AssetResolver({ toUrl: (path) => "/__asset/" + encodeURIComponent(path) });

let views: ShownView[] = [];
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
  control,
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
