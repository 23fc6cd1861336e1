"""The PSS of the program and every process it started with each screen open,
on the simulated peers with real-shaped data (tools/peersim/launch.py and the
demo's session), against bench/bare_webview in the same run.

The program is driven as the end-to-end test drives it: `--automation` and
WebKitWebDriver, so it needs a development build. The screens are reached
the way a user reaches them (links and rows clicked; champion select by
playing the session up to the player's lock-in), then left to settle before
the reading.

Usage: bench/window_screens [build] [--runs N] [--compositing]"""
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

    def click(self, selector):
        self.run("document.querySelector(arguments[0]).click();", selector)

    def pss(self):
        time.sleep(SETTLE_S)
        return pss_kib(descendants(self.app.pid))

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


def one_run(program):
    launcher = Launcher(os.path.join(REPO, "tools/peersim/demo/session.json"))
    window = None
    try:
        window = Driven(program, launcher)
        out = {}
        for name, steps, click, screen, selector in SCREENS:
            for step in steps:
                launcher.play(step)
            if click:
                window.click(click)
            window.wait_for(screen, selector)
            out[name] = window.pss()
            print(f"  {name}: {out[name] / 1024:.1f} MiB", file=sys.stderr, flush=True)
        return out
    finally:
        if window:
            window.close()
        launcher.stop()


def main():
    args = sys.argv[1:]
    runs = 3
    if "--runs" in args:
        i = args.index("--runs")
        runs = int(args[i + 1])
        del args[i:i + 2]
    drawing = compositing_env(args)
    build = args[0] if args else "build"
    bare = [os.path.join(build, "bench", "bare_webview")]
    program = os.path.join(build, "quillmere")
    bare_pss, screens = [], {}
    for _ in range(runs):  # interleaved, so drift hits both alike
        bare_pss.append(measure(bare, {})[1])
        for name, kib in one_run(program).items():
            screens.setdefault(name, []).append(kib)
    b = statistics.median(bare_pss)
    print(f"PSS of all processes with each screen open, median of {runs} ({drawing}):")
    print(f"  bare GTK+WebKitGTK window: {b / 1024:7.1f} MiB")
    for name, values in screens.items():
        m = statistics.median(values)
        print(f"  {name + ':':27s}{m / 1024:7.1f} MiB   {m / b:.2f}x")


if __name__ == "__main__":
    main()
