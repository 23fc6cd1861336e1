// The bridge module: the page's one door to the program. Nothing else in the
// page knows how calls and events travel.
import { createShellTransport, type EventHandler, type Transport } from "./transport";

export type { EventHandler, Json, Transport } from "./transport";
export { createShellTransport } from "./transport";

let transport: Transport | null = null;

function current(): Transport {
  if (!transport) transport = createShellTransport();
  return transport;
}

/** Replaces the transport (tests and the bridge's test double). */
export function setTransport(t: Transport | null): void {
  transport = t;
}

/**
 * Invokes a named command with an object of named arguments. Resolves with the
 * command's JSON result; rejects with the program's error text itself.
 */
export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return current().invoke(cmd, args) as Promise<T>;
}

/** Listens to a program event; resolves with the function that stops listening. */
export function listen<T = unknown>(event: string, handler: EventHandler<T>): Promise<() => void> {
  return current().listen(event, handler as EventHandler);
}

/** The address under which the page may show a local file of the allowed scope. */
export function assetUrl(path: string): string {
  return "asset://localhost/" + encodeURIComponent(path);
}
