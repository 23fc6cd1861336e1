"""The player's lock-in in the real window, against the bare window's start-up
measured in the same run: champion select is where the player has the least
time, and the game's own window is the yardstick a user has in mind.

Each run starts bench/bare_webview once (its start-up to the first message)
and then a fresh program on fresh simulated peers (the demo's session), and
takes the shortest road to champion select: the client starts, the player
logs in, her profile shows, the queue pops. Two champion selects are timed,
each from the lock-in event to the first frame that shows the player's build
(its runes) and to the first that shows the build and the draft together
(the page's clock, both ends):

  * first: the first champion select after start, the player locks in Ahri;
  * later: after that game, a second champion select in which she locks in
    Orianna, a champion the program has not shown yet.

`--other BUILD` times another tree's build (BUILD/quillmere) too, its runs
interleaved with this one's, so that both meet the same load and drift.

Usage: bench/window_lock_in [build] [--runs N] [--other BUILD] [--compositing]"""
import copy
import json
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from import_window import Launcher  # noqa: E402
from window_screens import LOCKED_IN, Driven  # noqa: E402
from window_startup import compositing_env, measure  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEMO = os.path.join(REPO, "tools", "peersim", "demo", "session.json")
SETTLE_S = 3.0
DRAFT = "[data-screen='ChampSelectPage'] [data-draft-analysis]"
UP_TO_LOCK_IN = ["queue-pops", "champion-select", "hovers", "bans", "turn-1", "lock-in-1", "turn-2", "lock-in-2",
                 "turn-3-mine"]
LOCK_IN = "lock-in-3-mine"
AFTER_GAME = ["finalization", "game-starts", "in-game", "game-ends", "lobby"]
# The player's cell and her champion in the demo, and the one she takes the second time.
MINE, FIRST, LATER = 2, 103, 61


def session_with_a_later_pick(work):
    """The demo's session with a second champion select beside it (steps
    named "...-again"), the player's Ahri replaced by Orianna there."""
    with open(DEMO, encoding="utf-8") as f:
        session = json.load(f)
    base = os.path.dirname(DEMO)
    for key in ("client", "riot_world", "stats_relay_fixtures", "cdragon_champions"):
        session[key] = os.path.join(base, session[key])
    steps = {s["name"]: s for s in session["steps"]}

    def mine(path):
        return path.startswith(f"/session/myTeam/{MINE}/") or path.startswith("/session/actions/3/1/")

    for name in UP_TO_LOCK_IN + [LOCK_IN]:
        step = copy.deepcopy(steps[name])
        step["name"] = name + "-again"
        for p in step["lcu"].get("patch", []):
            if mine(p["path"]) and p["value"] == FIRST:
                p["value"] = LATER
        session["steps"].append(step)
    path = os.path.join(work, "session.json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(session, f)
    return path


def arm_watch(window):
    """From now on the page notes the first frame with the build and the first
    with the build and the draft; answers the page's clock now (ms)."""
    return window.run("""
        const [build, draft] = arguments;
        window.__qmLockIn = {};
        const look = () => {
          const w = window.__qmLockIn;
          const has = !!document.querySelector(build);
          if (has && !('build' in w)) { w.build = null; requestAnimationFrame(() => { w.build = performance.now(); }); }
          if (has && document.querySelector(draft) && !('both' in w)) {
            w.both = null; requestAnimationFrame(() => { w.both = performance.now(); });
          }
          return 'both' in w;
        };
        if (!look()) {
          const watch = new MutationObserver(() => { if (look()) watch.disconnect(); });
          watch.observe(document.body, { childList: true, subtree: true, attributes: true });
        }
        return performance.now();""", LOCKED_IN, DRAFT)


def timed_lock_in(window, launcher, suffix):
    for step in UP_TO_LOCK_IN:
        launcher.play(step + suffix)
    window.wait_for("ChampSelectPage", "[data-screen='ChampSelectPage']")
    time.sleep(SETTLE_S)  # the hover's build has arrived and the page is at rest, as in a real pick
    start = arm_watch(window)
    launcher.play(LOCK_IN + suffix)
    deadline = time.monotonic() + 60
    while True:
        w = window.run("return window.__qmLockIn;") or {}
        if w.get("build") is not None and w.get("both") is not None:
            return w["build"] - start, w["both"] - start
        if time.monotonic() > deadline:
            raise RuntimeError(f"the lock-in drew no build and draft: {w}")
        time.sleep(0.05)


def one_run(program, session):
    launcher = Launcher(session)
    window = None
    try:
        window = Driven(program, launcher)
        window.wait_for("HomePage", "[data-home-intro]")
        launcher.play("client-starts")
        launcher.play("logs-in")
        window.wait_for("SummonerProfilePage", "[data-match-id]")
        time.sleep(SETTLE_S)
        first = timed_lock_in(window, launcher, "")
        for step in AFTER_GAME:
            launcher.play(step)
        # The redirect takes her back to her profile once the game is over.
        window.wait_for("SummonerProfilePage", "[data-match-id]")
        time.sleep(SETTLE_S)
        later = timed_lock_in(window, launcher, "-again")
        print(f"  first: build {first[0]:.0f} ms, with the draft {first[1]:.0f} ms;"
              f" later: build {later[0]:.0f} ms, with the draft {later[1]:.0f} ms", file=sys.stderr, flush=True)
        return first, later
    finally:
        if window:
            window.close()
        launcher.stop()


def spread(values):
    return f"{statistics.median(values):7.0f} ms  ({min(values):.0f}-{max(values):.0f})"


def main():
    args = sys.argv[1:]
    runs = 5
    if "--runs" in args:
        i = args.index("--runs")
        runs = int(args[i + 1])
        del args[i:i + 2]
    other = None
    if "--other" in args:
        i = args.index("--other")
        other = args[i + 1]
        del args[i:i + 2]
    drawing = compositing_env(args)
    build = args[0] if args else "build"
    bare = [os.path.join(build, "bench", "bare_webview")]
    programs = {build: os.path.join(build, "quillmere")}
    if other:
        programs[other] = os.path.join(other, "quillmere")
    work = tempfile.mkdtemp(prefix="qm-lock-in-")
    try:
        session = session_with_a_later_pick(work)
        measure(bare, {})  # warms the disk cache
        starts = []
        results = {name: ([], []) for name in programs}
        for _ in range(runs):  # interleaved, so drift hits all alike
            starts.append(measure(bare, {})[0])
            for name, program in programs.items():
                if other:
                    print(f"  {name}:", file=sys.stderr, flush=True)
                first, later = one_run(program, session)
                results[name][0].append(first)
                results[name][1].append(later)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    b = statistics.median(starts)
    print(f"lock-in to the player's build drawn, median of {runs} (range) ({drawing}):")
    print(f"  bare window's start-up to its first message:    {spread(starts)}")
    for name, (firsts, laters) in results.items():
        if other:
            print(f"  {name}:")
        for label, values in (("first champion select", firsts), ("later, another champion", laters)):
            for i, what in enumerate(("build", "build and draft")):
                v = [x[i] for x in values]
                print(f"  {label + ', ' + what + ':':48s}{spread(v)}   {statistics.median(v) / b:.2f}x the bare start-up")


if __name__ == "__main__":
    main()
