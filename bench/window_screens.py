"""The PSS of the program and every process it started with each screen open,
on the simulated peers with real-shaped data (tools/peersim/launch.py and the
demo's session), against bench/bare_webview in the same run.

The program is driven as the end-to-end test drives it: `--automation` and
WebKitWebDriver, so it needs a development build. The screens are reached
the way a user reaches them (links and rows clicked; champion select by
playing the session up to the player's lock-in), then left to settle before
the reading. The player's lock-in is timed as well: from the event to the
first frame that shows the player's build.

A second road starts the program afresh and, from home, plays only the
session's steps up to the lock-in: champion select straight from home, which
tells champion select's own cost from what the screens before it left behind.

`--other BUILD` (more than once if need be) measures another tree's
development build (BUILD/quillmere) beside this one's, interleaved in the
same run: two trees run back to back meet different loads on a shared
machine, and only the same run's figures compare.

`--detail` splits each figure by process (our UI process, the web process,
the network process, anything else) and prints what each grew by from home,
in PSS and in private memory (which other programs on the machine do not
move, as they do a shared library's PSS).

Usage: bench/window_screens [build] [--runs N] [--compositing] [--detail] [--other BUILD]..."""
import json
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from import_window import Launcher  # noqa: E402
from window_startup import compositing_env, descendants, measure, pss_kib  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SETTLE_S = 3.0
# The road through the screens, as a user takes it: what is clicked (after
# the named session steps are played), and what the screen shows once its
# data are in (a selector that only then exists).
SCREENS = [
    ("home", [], None, "HomePage", "[data-home-intro]"),
    # Once the player is logged in, home follows the account to its profile.
    ("profile", ["client-starts", "logs-in"], None, "SummonerProfilePage", "[data-match-id]"),
    ("tier list", [], "a[href='/tierlist']", "TierListPage", "[data-row]"),
    ("champion", [], "[data-row]", "ChampionPage", "[data-build-panel] [data-rune]"),
    ("settings", [], "a[href='/settings']", "SettingsPage", "[data-screen='SettingsPage']"),
    # The redirect opens champion select; the draft section shows from the player's lock-in.
    ("champion select", ["queue-pops", "champion-select", "hovers", "bans", "turn-1", "lock-in-1", "turn-2",
                         "lock-in-2", "turn-3-mine", "lock-in-3-mine"], None, "ChampSelectPage", "[data-draft-analysis]"),
]

# The second road: home, then champion select by the session's steps alone.
STRAIGHT = [SCREENS[0], ("champion select", SCREENS[1][1] + SCREENS[5][1], None, SCREENS[5][3], SCREENS[5][4])]
STRAIGHT_NAME = "champion select, straight"

KINDS = ("ui", "web", "network", "other")


def kind_of(pid, program_pid):
    if pid == program_pid:
        return "ui"
    try:
        with open(f"/proc/{pid}/comm") as f:
            comm = f.read().strip()
    except OSError:
        return "other"
    # Names are cut to 15 characters: WebKitWebProces, WebKitNetworkPr.
    if comm.startswith("WebKitWebProc"):
        return "web"
    if comm.startswith("WebKitNetwork"):
        return "network"
    return "other"

# What champion select draws only once the player has locked in: her build.
LOCKED_IN = "[data-screen='ChampSelectPage'] [data-build-panel] [data-rune]"


def private_kib(pid):
    """Private_Clean + Private_Dirty: unlike PSS, no other process on the
    machine moves it (a shared library's PSS falls as more programs map it)."""
    total = 0
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith(("Private_Clean:", "Private_Dirty:")):
                    total += int(line.split()[1])
    except OSError:
        pass
    return total


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def http(method, url, body=None, timeout=60):
    data = json.dumps(body).encode() if body is not None else None
    req = urllib.request.Request(url, data=data, method=method, headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(req, timeout=timeout) as r:
        return json.loads(r.read() or b"null")


class Driven:
    """The program with a WebDriver session on its window."""

    def __init__(self, program, launcher):
        self.work = tempfile.mkdtemp(prefix="qm-screens-")
        inspector = free_port()
        # The launcher's environment: its settings file and a fresh data folder.
        env = dict(os.environ, NO_AT_BRIDGE="1", WEBKIT_INSPECTOR_SERVER=f"127.0.0.1:{inspector}")
        env.update(launcher.ready["env"])
        self.app = subprocess.Popen([program, "--automation"], env=env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL, start_new_session=True)
        port = free_port()
        self.driver = subprocess.Popen(["/usr/bin/WebKitWebDriver", f"--port={port}", f"--target=127.0.0.1:{inspector}"],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        self.base = f"http://127.0.0.1:{port}"
        caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {}}}}
        deadline = time.monotonic() + 60
        while True:
            try:
                self.session = self.base + "/session/" + http("POST", self.base + "/session", caps)["value"]["sessionId"]
                break
            except (OSError, KeyError, TypeError):
                if time.monotonic() > deadline:
                    raise RuntimeError("no WebDriver session")
                time.sleep(0.2)

    def run(self, script, *args):
        return http("POST", self.session + "/execute/sync", {"script": script, "args": list(args)})["value"]

    def wait_for(self, screen, selector, limit=60):
        deadline = time.monotonic() + limit
        check = ("const s = document.querySelector('[data-screen]');"
                 "return !!s && s.dataset.screen === arguments[0] && !!document.querySelector(arguments[1]);")
        while not self.run(check, screen, selector):
            if time.monotonic() > deadline:
                shown = self.run("const s = document.querySelector('[data-screen]');"
                                 "return s ? s.dataset.screen + ': ' + s.textContent.slice(0, 300) : null;")
                raise RuntimeError(f"{screen} did not show {selector}; the page shows {shown}")
            time.sleep(0.2)

    def arm_draw_watch(self, selector):
        """From now on the page notes the time of the first frame that shows
        `selector`; answers the page's clock now (ms)."""
        return self.run("""
            const selector = arguments[0];
            window.__qmDrawnAt = null;
            const seen = () => {
              if (!document.querySelector(selector)) return false;
              requestAnimationFrame(() => { window.__qmDrawnAt = performance.now(); });
              return true;
            };
            if (!seen()) {
              const watch = new MutationObserver(() => { if (seen()) watch.disconnect(); });
              watch.observe(document.body, { childList: true, subtree: true });
            }
            return performance.now();""", selector)

    def drawn_at(self):
        deadline = time.monotonic() + 60
        while (at := self.run("return window.__qmDrawnAt;")) is None:
            if time.monotonic() > deadline:
                raise RuntimeError("no frame showed the watched selector")
            time.sleep(0.05)
        return at

    def click(self, selector):
        self.run("document.querySelector(arguments[0]).click();", selector)

    def pss(self):
        """KiB of PSS for each kind of process; the private KiB of each
        (pages no other process maps) are kept in `self.private`."""
        time.sleep(SETTLE_S)
        out = dict.fromkeys(KINDS, 0)
        self.private = dict.fromkeys(KINDS, 0)
        for pid in descendants(self.app.pid):
            out[kind_of(pid, self.app.pid)] += pss_kib([pid])
            self.private[kind_of(pid, self.app.pid)] += private_kib(pid)
        return out

    def close(self):
        try:
            http("DELETE", self.session, timeout=10)
        except OSError:
            pass
        for p in (self.app, self.driver):
            try:
                os.killpg(p.pid, signal.SIGTERM)
                p.wait(10)
            except (ProcessLookupError, subprocess.TimeoutExpired):
                os.killpg(p.pid, signal.SIGKILL)
        shutil.rmtree(self.work, ignore_errors=True)


def one_run(program, road=SCREENS):
    launcher = Launcher(os.path.join(REPO, "tools/peersim/demo/session.json"))
    window = None
    try:
        window = Driven(program, launcher)
        out, private, draw_ms = {}, {}, None
        for name, steps, click, screen, selector in road:
            timed = name == "champion select"
            for step in steps[:-1] if timed else steps:
                launcher.play(step)
            if click:
                window.click(click)
            if timed:
                # The player's lock-in, from the event to the first frame
                # with her build (the page's clock,
                # both ends): what only the lock-in brings.
                window.wait_for(screen, f"[data-screen='{screen}']")
                start = window.arm_draw_watch(LOCKED_IN)
                launcher.play(steps[-1])
                window.wait_for(screen, LOCKED_IN)
                draw_ms = window.drawn_at() - start
                print(f"  lock-in to the build drawn: {draw_ms:.0f} ms", file=sys.stderr, flush=True)
            window.wait_for(screen, selector)
            out[name] = window.pss()
            private[name] = window.private
            parts = ", ".join(f"{k} {v / 1024:.1f}" for k, v in out[name].items())
            print(f"  {name}: {sum(out[name].values()) / 1024:.1f} MiB ({parts})", file=sys.stderr, flush=True)
        return out, private, draw_ms
    finally:
        if window:
            window.close()
        launcher.stop()


def report(label, runs, b, screens, privates, draws, detail):
    total = {name: statistics.median(sum(v.values()) for v in values) for name, values in screens.items()}
    print(f"  bare GTK+WebKitGTK window: {b / 1024:7.1f} MiB")
    for name, m in total.items():
        if name != STRAIGHT_NAME:
            print(f"  {name + ':':27s}{m / 1024:7.1f} MiB   {m / b:.2f}x")
    if "home" in total and "champion select" in total:
        print(f"  champion select / home:   {total['champion select'] / total['home']:7.2f}x")
    print(f"  lock-in to the build drawn: {statistics.median(draws['road']):7.0f} ms")
    if STRAIGHT_NAME in total:
        m = total[STRAIGHT_NAME]
        print(f"  champion select straight from home (a fresh start, the session's steps only):")
        print(f"  {'champion select:':27s}{m / 1024:7.1f} MiB   {m / b:.2f}x   / home {m / total['home']:.2f}x")
        print(f"  lock-in to the build drawn: {statistics.median(draws['straight']):7.0f} ms")
    if not detail:
        return
    for title, table in (("PSS", screens), ("private memory (steadier: no other program moves it)", privates)):
        print(f"By process, {title}, MiB (median of {runs} each), and the growth from home{label}:")
        print("  " + " " * 25 + "".join(f"{k:>8s}" + " " * 9 for k in KINDS))
        home = {k: statistics.median(v[k] for v in table["home"]) for k in KINDS} if "home" in table else None
        for name, values in table.items():
            cells = ""
            for k in KINDS:
                m = statistics.median(v[k] for v in values)
                grown = f" ({(m - home[k]) / 1024:+6.1f})" if home and name != "home" else " " * 9
                cells += f"{m / 1024:8.1f}{grown}"
            print(f"  {name + ':':25s}{cells}")


def main():
    args = sys.argv[1:]
    runs = 3
    if "--runs" in args:
        i = args.index("--runs")
        runs = int(args[i + 1])
        del args[i:i + 2]
    others = []
    while "--other" in args:
        i = args.index("--other")
        others.append(args[i + 1])
        del args[i:i + 2]
    detail = "--detail" in args
    if detail:
        args.remove("--detail")
    drawing = compositing_env(args)
    build = args[0] if args else "build"
    bare = [os.path.join(build, "bench", "bare_webview")]
    trees = [build] + others
    bare_pss = []
    screens = {t: {} for t in trees}
    privates = {t: {} for t in trees}
    draws = {t: {"road": [], "straight": []} for t in trees}
    for _ in range(runs):  # interleaved, so drift hits all alike
        bare_pss.append(measure(bare, {})[1])
        for tree in trees:
            program = os.path.join(tree, "quillmere")
            if len(trees) > 1:
                print(f" {tree}:", file=sys.stderr, flush=True)
            for road, key in ((SCREENS, "road"), (STRAIGHT, "straight")):
                by_screen, private, draw_ms = one_run(program, road)
                draws[tree][key].append(draw_ms)
                for name, kib in by_screen.items():
                    if road is STRAIGHT:
                        if name == "home":
                            continue
                        name = STRAIGHT_NAME
                    screens[tree].setdefault(name, []).append(kib)
                    privates[tree].setdefault(name, []).append(private[name if road is SCREENS else "champion select"])
    b = statistics.median(bare_pss)
    print(f"PSS of all processes with each screen open, median of {runs} ({drawing}):")
    for tree in trees:
        label = f" ({tree})" if len(trees) > 1 else ""
        if len(trees) > 1:
            print(f"{tree}:")
        report(label, runs, b, screens[tree], privates[tree], draws[tree], detail)


if __name__ == "__main__":
    main()
