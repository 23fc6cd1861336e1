"""The automatic import in the real window, against the simulated peers of
tools/peersim/launch.py and the session tools/peersim/scenarios/builds-import-session.json:

  * event to write: from the moment the simulated client sends the hover of
    Ahri (the `sent_at` of its event step) to its log entry of the program's
    POST /lol-perks/v1/pages, less the 500 ms the import waits for the pick
    to settle; each run a fresh program, peers and data folder, so the
    champion's build is fetched from the relay in every run, as after a
    real hover;
  * memory: the PSS of the program and every process it started, with the
    champion-select page open after lock-in (build, matchups and import
    shown), against the home page with no client running.

It starts a simulated League client process, which every discovery on the
machine would see: bench/import_window runs it in a PID namespace of its own,

    bench/import_window [build] [--runs N]
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
SESSION = os.path.join(REPO, "tools", "peersim", "scenarios", "builds-import-session.json")
QUIET_MS = 500
SETTLE_S = 3.0
sys.path.insert(0, HERE)
from window_startup import descendants, end_program, pss_kib  # noqa: E402


class Launcher:
    """launch.py --no-window: the peers and their settings; steps played by name."""

    def __init__(self, session=SESSION):
        self.proc = subprocess.Popen([sys.executable, os.path.join(REPO, "tools", "peersim", "launch.py"), session,
                                      "--no-window", "--quiet"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True)
        self.ready = json.loads(self.proc.stdout.readline())
        with open(session, encoding="utf-8") as f:
            self.steps = {s["name"]: s for s in json.load(f)["steps"]}

    def play(self, name):
        self.proc.stdin.write(json.dumps({"play": name}) + "\n")
        self.proc.stdin.flush()
        answer = json.loads(self.proc.stdout.readline())
        if not answer.get("ok"):
            raise RuntimeError("the launcher refused %s: %s" % (name, answer))

    def control(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode("utf-8")
        req = urllib.request.Request("http://127.0.0.1:%d%s" % (self.ready["control"], path), data=data,
                                     method=method, headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(req, timeout=60) as r:
            return json.loads(r.read() or b"null")

    def send(self, name):
        """Plays a step's event through the control port itself, for the moment its first frame went out."""
        return self.control("POST", "/peer?peer=lcu", {"action": "ws_send", "step": self.steps[name]["lcu"]})["sent_at"]

    def wait_for(self, pred, limit_s=60):
        end = time.monotonic() + limit_s
        while time.monotonic() < end:
            log = self.control("GET", "/requests?peer=lcu")
            found = [r for r in log if pred(r)]
            if found:
                return found
            time.sleep(0.02)
        raise RuntimeError("the client never saw the request")

    def stop(self):
        self.proc.stdin.close()
        self.proc.wait(30)


def start_program(program, launcher, work):
    env = dict(os.environ, NO_AT_BRIDGE="1", **launcher.ready["env"])
    env.update(XDG_DATA_HOME=os.path.join(work, "data"), XDG_CACHE_HOME=os.path.join(work, "cache"),
               XDG_CONFIG_HOME=os.path.join(work, "config"))
    return subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)


def one_run(program):
    """One fresh program and peers: (event to write less the quiet period in ms, PSS at home without a client,
    PSS on the champion-select page after lock-in), PSS in KiB."""
    launcher = Launcher()
    work = tempfile.mkdtemp(prefix="qm-import-bench-")
    proc = None
    try:
        # Home with no client: the page's empty state, before any screen with data.
        launcher.control("POST", "/peer?peer=lcu", {"action": "exit"})
        proc = start_program(program, launcher, work)
        app_data = os.path.join(work, "data", "com.varnel.quillmere")
        deadline = time.monotonic() + 60
        while not os.path.isdir(app_data):
            if time.monotonic() > deadline or proc.poll() is not None:
                raise RuntimeError("the program did not start")
            time.sleep(0.02)
        time.sleep(SETTLE_S)
        pss_home = pss_kib(descendants(proc.pid))

        launcher.control("POST", "/peer?peer=lcu", {"action": "start"})
        launcher.play("enter")  # waits until the program follows the event stream
        # The redirect shows the champion-select page and its champion list
        # arrives; the hover then finds the page at rest.
        time.sleep(SETTLE_S)
        sent_at = launcher.send("hover")
        post = launcher.wait_for(lambda r: r["method"] == "POST" and r["path"] == "/lol-perks/v1/pages")[0]
        latency = (post["time"] - sent_at) * 1000 - QUIET_MS
        launcher.wait_for(lambda r: r["method"] == "PATCH" and r["path"].endswith("/my-selection"))
        launcher.play("lock-in")
        time.sleep(SETTLE_S)
        pss_select = pss_kib(descendants(proc.pid))
        return latency, pss_home, pss_select
    finally:
        if proc:
            end_program(proc)
        launcher.stop()
        shutil.rmtree(work, ignore_errors=True)


def main():
    args = sys.argv[1:]
    runs = 7
    if "--runs" in args:
        i = args.index("--runs")
        runs = int(args[i + 1])
        del args[i:i + 2]
    build = args[0] if args else "build"
    program = os.path.join(build, "quillmere")
    one_run(program)  # warms the disk cache; not counted
    results = [one_run(program) for _ in range(runs)]
    lat = [r[0] for r in results]
    home = [r[1] / 1024 for r in results]
    select = [r[2] / 1024 for r in results]
    print("event to write (hover sent to POST /lol-perks/v1/pages logged, less %d ms), %d runs:" % (QUIET_MS, runs))
    print("  median %.1f ms, min %.1f, max %.1f, all: %s" % (statistics.median(lat), min(lat), max(lat),
                                                            ", ".join("%.0f" % x for x in lat)))
    print("PSS of all the program's processes, median of %d:" % runs)
    print("  home, no client:               %7.1f MiB (%.1f to %.1f)" % (statistics.median(home), min(home), max(home)))
    print("  champion select after lock-in: %7.1f MiB (%.1f to %.1f)" % (statistics.median(select), min(select),
                                                                         max(select)))
    print("  difference of the medians:     %+7.1f MiB" % (statistics.median(select) - statistics.median(home)))


if __name__ == "__main__":
    main()
