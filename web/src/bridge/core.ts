// The two operations every other module builds on: invoke a named command,
// listen to a program event. The transport behind them is the shell's, or a
// test double's.
import { createShellTransport, type EventHandler, type Transport } from "./transport";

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
 * Invokes a named command with an object of named arguments. Arguments whose
 * value is undefined are left out. Resolves with the command's JSON result;
 * rejects with the program's error text itself (a string, not an Error).
 */
export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return current().invoke(cmd, args) as Promise<T>;
  } catch (err) {
    return Promise.reject(String(err));
  }
}

/** Listens to a program event; resolves with the function that stops listening. */
export function listen<T = unknown>(event: string, handler: EventHandler<T>): Promise<() => void> {
  try {
    return current().listen(event, handler as EventHandler);
  } catch (err) {
    return Promise.reject(String(err));
  }
}
