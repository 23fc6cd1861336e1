// The double's options for the draft test page, set before the double loads:
// the full draft, a connected League client, plus what the test puts in the
// address's hash as JSON.
import type { DoubleOptions } from "../../double/double";

function fromHash(): DoubleOptions {
  try {
    return location.hash.length > 1 ? (JSON.parse(decodeURIComponent(location.hash.slice(1))) as DoubleOptions) : {};
  } catch {
    return {};
  }
}
window.__QM_DOUBLE_OPTIONS__ = { world: "full-draft", connected: true, ...fromHash() };
