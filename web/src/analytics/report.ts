import { reportException } from "./analytics";
import type { ArgList, CommandName, CommandResult } from "../bridge/commands";
import { invoke } from "../bridge/core";

/**
 * Invokes like `invoke`; a failure is first reported with the property
 * `invoke_cmd`, then passed on unchanged.
 */
export async function invokeWithReport<K extends CommandName>(cmd: K, ...args: ArgList<K>): Promise<CommandResult<K>> {
  try {
    return await invoke(cmd, ...args);
  } catch (err) {
    reportException(err, { invoke_cmd: cmd });
    throw err;
  }
}
