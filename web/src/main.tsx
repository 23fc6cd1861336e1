import { StrictMode, useEffect, useState } from "react";
import { createRoot } from "react-dom/client";
import { invoke, listen } from "./bridge";
import "./index.css";

// A placeholder root until the application root lands: it shows the running
// version and the League client status, which exercises both directions of the
// bridge once.
function Placeholder() {
  const [version, setVersion] = useState<string>("");
  const [connected, setConnected] = useState(false);
  useEffect(() => {
    invoke<string>("plugin:app|version").then(setVersion, () => setVersion(""));
    let stop: (() => void) | undefined;
    listen<boolean>("lcu-status", (value) => setConnected(value === true)).then((u) => (stop = u));
    return () => stop?.();
  }, []);
  return (
    <main className="flex h-full flex-col items-center justify-center gap-3 select-none" data-drag-region>
      <h1 className="text-4xl tracking-[0.04em]" style={{ fontFamily: "'Anton SC', sans-serif" }}>
        QUILLMERE
      </h1>
      <p className="text-sm text-neutral-400" id="status">
        {version ? `v${version}` : ""} · League client {connected ? "connected" : "not connected"}
      </p>
    </main>
  );
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <Placeholder />
  </StrictMode>,
);
