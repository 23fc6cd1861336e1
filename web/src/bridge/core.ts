// The two operations every other module builds on: invoke a named command,
// listen to a program event. The transport behind them is the shell's, or a
// test double's.
import type { ArgList, CommandName, CommandResult } from "./commands";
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

/** Sends one call to the program, whatever its name; rejects with text. */
function send(cmd: string, args: Record<string, unknown>): Promise<unknown> {
  try {
    return current().invoke(cmd, args);
  } catch (err) {
    return Promise.reject(String(err));
  }
}

/**
 * Invokes a back-end command with its named arguments. Arguments whose value
 * is undefined are left out. Resolves with the command's JSON result; rejects
 * with the program's error text itself (a string, not an Error).
 */
export function invoke<K extends CommandName>(cmd: K, ...[args]: ArgList<K>): Promise<CommandResult<K>> {
  return send(cmd, (args ?? {}) as Record<string, unknown>) as Promise<CommandResult<K>>;
}

/**
 * Invokes a shell plug-in's command ("plugin:<plug-in>|<command>"). Only the
 * bridge's own helpers call it; they give each call its types.
 */
export function invokePlugin<T = unknown>(cmd: `plugin:${string}|${string}`, args: Record<string, unknown> = {}): Promise<T> {
  return send(cmd, args) as Promise<T>;
}

/** Listens to a program event; resolves with the function that stops listening. */
export function listen<T = unknown>(event: string, handler: EventHandler<T>): Promise<() => void> {
  try {
    return current().listen(event, handler as EventHandler);
  } catch (err) {
    return Promise.reject(String(err));
  }
}
