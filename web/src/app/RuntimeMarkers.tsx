// Starts the two back-end subscriptions at the page's first showing and marks
// their current values on the document element, where the tests of the real
// window read them. It draws nothing.
import { useEffect } from "react";
import { useChampSelectValue } from "../state/champSelect";
import { useLcuConnected } from "../state/lcuConnection";

export function RuntimeMarkers() {
  const connected = useLcuConnected();
  const phase = useChampSelectValue((s) => s.phase);
  useEffect(() => {
    const root = document.documentElement;
    root.dataset.lcuConnected = String(connected);
    root.dataset.champSelectPhase = phase;
  }, [connected, phase]);
  return null;
}
