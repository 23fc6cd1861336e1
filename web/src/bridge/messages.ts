// The back end's own answer texts that the page recognises, and that the
// bridge's double answers with: the program's wording, word for word. Each is
// checked against what the back end really answers: messages.test.ts gives
// every one the arguments of its row in tests/data/backend_texts.json, and a
// native test produces that row's text through the back end's own code.
export const backendTexts = {
  lcuNotConnected: "LCU not connected",
  summonerNotReady: "LCU summoner not ready",
  champSelectGone: "Champion select is no longer active.",
  invalidChampion: "Choose a valid champion.",
  noPickAction: "No champion pick is available for you right now.",
  lockedIn: "Your champion is already locked in.",
  championTaken: "That champion has been picked or banned.",
  summonerNotFoundAnyRegion: "Summoner not found on any region",
  playerNotFound: (gameName: string, tagLine: string) => `Player ${gameName}#${tagLine} not found`,
  summonerNotFoundOn: (region: string) => `Summoner not found on ${region.toUpperCase()}`,
  proxyAuth: "proxy auth failed (check PROXY_API_KEY)",
  /** The relay's 404; every answer for a player nobody has contains it. */
  notFound: "not found",
  rateLimited: "rate limited — try again shortly",
  ddVersions: (cause: string) => `Failed to fetch DDragon versions: ${cause}`,
  ddVersionsEmpty: "DDragon versions list was empty",
  poisonedLock: "poisoned lock: another task failed inside",
  statsRelay: (path: string, status: number, body: string) => `Quillmere API ${path} → ${status}: ${body.slice(0, 200)}`,
  /** As the back end writes it: the status with its reason phrase ("404 Not Found"). */
  lcuRequest: (method: string, path: string, status: number, reason: string) => `LCU ${method} ${path} → ${status} ${reason}`,
  /** The transport's own texts: the client's port closed since the watcher's last pass, or no answer in time. */
  couldNotConnect: "Couldn't connect to server",
  timedOut: "Timeout was reached",
  commandNotFound: (cmd: string) => `Command ${cmd} not found`,
  storeNotOpen: (rid: unknown) => `store not found: resource ${String(rid)} is not open`,
  // The self-updater's and the restart's, as their plug-ins answer them.
  updateCheckFailed: "update check failed: the server did not answer in time",
  updateSignature: "update signature is not valid: the package does not match its signature",
  updateSystemWide:
    "this copy is installed where this user cannot write (a system-wide install): update it with the system's package manager",
  restartFailed: "failed to restart: Failed to execute child process (No such file or directory)",
} as const;
