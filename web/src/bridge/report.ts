import { reportException } from "../lib/analytics";
import { invoke } from "./core";

/**
 * Invokes like `invoke`; a failure is first reported with the property
 * `invoke_cmd`, then passed on unchanged.
 */
export async function invokeWithReport<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return await invoke<T>(cmd, args);
  } catch (err) {
    reportException(err, { invoke_cmd: cmd });
    throw err;
  }
}
