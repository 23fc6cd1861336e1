#!/usr/bin/env python3
"""launch: the whole product against the simulated peers, driven by a session file.

Starts peersim with every peer the program talks to, writes a settings file that
points the program at them and trusts their test CA, publishes a release on the
update host (core/releases.py), and either

  * starts the real window with a fresh data folder and plays the session's steps
    with their pauses, on a loop when the session says so, until the window closes
    (`make demo`), or
  * with --no-window, prints one JSON ready line (the settings file, the control
    port, the environment the program needs) and plays steps when told on stdin
    (the end-to-end test starts and drives the window itself).

Everything it starts it ends by process id: the window first, then peersim (which
takes its simulated client process with it). See docs/peersim.md, "Sessions".
"""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request

from core import releases
from peers import peer_classes

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
# Every peer of the peers package: each says which settings point the program
# at it (program_settings), so nothing leaves the machine.
PEERS = peer_classes()
# One key for both relays, as the program has one `relay_api_key` (a test value).
RELAY_KEY = "de30" * 16
# The program's data folder under XDG_DATA_HOME (config/app.json "identifier").
APP_ID = "com.varnel.quillmere"
STEP_KEYS = ("name", "after_ms", "client", "lcu", "rules", "clear_rules", "wait_for_events")
SESSION_KEYS = ("about", "client", "client_running", "riot_world", "stats_relay_fixtures", "cdragon_champions",
                "ddragon_version", "loop", "steps")


def log(text):
    print("[launch] " + text, file=sys.stderr, flush=True)


class SessionError(Exception):
    pass


def load_session(path):
    """The session file, checked, with its file members made absolute."""
    try:
        with open(path, encoding="utf-8") as f:
            session = json.load(f)
    except (OSError, ValueError) as e:
        raise SessionError("cannot read the session %s: %s" % (path, e))
    if not isinstance(session, dict) or not isinstance(session.get("steps"), list):
        raise SessionError("a session is {\"steps\": [...], ...}")
    unknown = sorted(set(session) - set(SESSION_KEYS))
    if unknown:
        raise SessionError("unknown session member %s" % unknown[0])
    base = os.path.dirname(os.path.abspath(path))
    for key in ("client", "riot_world", "stats_relay_fixtures", "cdragon_champions"):
        if key in session:
            session[key] = os.path.join(base, session[key])
    names = set()
    for step in session["steps"]:
        if not isinstance(step, dict):
            raise SessionError("a step is a JSON object")
        unknown = sorted(set(step) - set(STEP_KEYS))
        if unknown:
            raise SessionError("unknown step member %s in %s" % (unknown[0], step.get("name", "a step")))
        if step.get("client") not in (None, "start", "exit", "restart"):
            raise SessionError("client is start, exit or restart in %s" % step.get("name", "a step"))
        if step.get("name") in names:
            raise SessionError("two steps are named %s" % step["name"])
        names.add(step.get("name"))
    return session


class Peers:
    """peersim as a child: its stdin is our pipe, so it ends when we do, however we end."""

    def __init__(self, session, run_dir, quiet):
        # Drawn images: the screens show the static data's pictures as a user would see them.
        argv = [sys.executable, os.path.join(HERE, "peersim.py"), "--lcu-process", "--dragon-drawn-images",
                "--stats-relay-key", RELAY_KEY, "--riot-relay-key", RELAY_KEY]
        for cls in PEERS:
            argv += ["--peer", cls.name]
        if "client" in session:
            argv += ["--lcu-scenario", session["client"]]
        if "riot_world" in session:
            argv += ["--riot-relay-world", session["riot_world"]]
        for key in ("stats_relay_fixtures", "cdragon_champions", "ddragon_version"):
            if key in session:
                argv += ["--" + key.replace("_", "-"), session[key]]
        if quiet:
            argv.append("--quiet")
        self.log = open(os.path.join(run_dir, "peersim.log"), "wb")
        self.proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=None if not quiet else self.log)
        line = self.proc.stdout.readline()
        try:
            self.ready = json.loads(line)
        except ValueError:
            self.stop()
            raise SessionError("peersim did not start")
        self.control = self.ready["control"]

    def url(self, name):
        return "https://127.0.0.1:%d" % self.ready["peers"][name]

    def call(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode("utf-8")
        req = urllib.request.Request("http://127.0.0.1:%d%s" % (self.control, path), data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            # Longer than the longest control call (ws_wait waits up to 60 s).
            with urllib.request.urlopen(req, timeout=90) as r:
                return json.loads(r.read() or b"null")
        except urllib.error.HTTPError as e:
            raise SessionError("peersim refused %s %s: %s" % (method, path, e.read().decode("utf-8", "replace")))

    def client(self, action, **more):
        return self.call("POST", "/peer?peer=lcu", dict(action=action, **more))

    def stop(self):
        if self.proc.poll() is None:
            self.proc.stdin.close()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()


def write_settings(peers, run_dir, more):
    with open(peers.ready["ca_cert"], encoding="ascii") as f:
        ca = f.read()
    settings = {"relay_api_key": RELAY_KEY, "extra_ca_certificate": ca}
    for cls in PEERS:
        settings.update(cls.program_settings(peers.url(cls.name), ca))
    settings.update(more)
    path = os.path.join(run_dir, "settings.json")
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(fd, "w", encoding="utf-8") as f:
        json.dump(settings, f, indent=2)
    return path


def program_env(run_dir, settings_path):
    """What the program needs beside the caller's environment: the settings and a fresh data folder."""
    return {
        "QUILLMERE_SETTINGS": settings_path,
        "XDG_DATA_HOME": os.path.join(run_dir, "data"),
        "XDG_CACHE_HOME": os.path.join(run_dir, "cache"),
        "XDG_CONFIG_HOME": os.path.join(run_dir, "config"),
    }


def play(peers, step):
    """One step of a session, without its pause."""
    if step.get("clear_rules"):
        peers.call("DELETE", "/script")
    if step.get("rules"):
        peers.call("POST", "/script", step["rules"])
    if step.get("client") == "exit":
        peers.client("exit")
    elif step.get("client") in ("start", "restart"):
        peers.client(step["client"])
    if "lcu" in step:
        if step.get("wait_for_events"):
            # The program reads the client's state when it subscribes; sent
            # before that, an event would reach no one.
            peers.client("ws_wait", timeout_ms=60000)
        peers.client("ws_send", step=step["lcu"])


class Player:
    """Plays a session's steps with their pauses, on a loop, until stopped."""

    def __init__(self, peers, session):
        self.peers, self.session = peers, session
        self.stopped = threading.Event()
        self.thread = threading.Thread(target=self.run, name="session", daemon=True)

    def run(self):
        try:
            while not self.stopped.is_set():
                for step in self.session["steps"]:
                    if self.stopped.wait(step.get("after_ms", 0) / 1000.0):
                        return
                    log("step %s" % step.get("name", "?"))
                    play(self.peers, step)
                if not self.session.get("loop"):
                    return
        except (SessionError, OSError) as e:
            if not self.stopped.is_set():
                log("the session stopped: %s" % e)


def run_window(args, session, peers, run_dir, settings_path):
    env = dict(os.environ, NO_AT_BRIDGE="1", **program_env(run_dir, settings_path))
    if not session.get("client_running", True):
        peers.client("exit")
    window = subprocess.Popen([args.program], env=env, stdin=subprocess.DEVNULL)
    log("window %d started with the data folder %s" % (window.pid, env["XDG_DATA_HOME"]))

    def end(signum, frame):
        if window.poll() is None:
            window.send_signal(signal.SIGTERM)
        for pid in releases.restarted(args.program) if args.offer_update else ():
            os.kill(pid, signal.SIGTERM)
    signal.signal(signal.SIGTERM, end)
    signal.signal(signal.SIGINT, end)
    # The session begins once the page runs (its first call opens its
    # settings store, which makes the program's data folder): on a slow
    # machine the first steps would otherwise play to a window still starting.
    app_data = os.path.join(env["XDG_DATA_HOME"], APP_ID)
    deadline = time.monotonic() + 60
    while not os.path.isdir(app_data) and window.poll() is None and time.monotonic() < deadline:
        time.sleep(0.05)
    player = Player(peers, session)
    player.thread.start()

    code = window.wait()
    # An installed update restarts the program from its copy: the demo lasts as long as that one.
    while args.offer_update and releases.restarted(args.program):
        time.sleep(0.5)
    player.stopped.set()
    player.thread.join(10)
    log("window closed (%s)" % code)
    return 0 if code in (0, -signal.SIGTERM, 128 + signal.SIGTERM) else 1


def run_driven(session, peers, run_dir, settings_path):
    """Steps on request: one JSON object a line on stdin, one JSON answer a line on stdout."""
    if not session.get("client_running", True):
        peers.client("exit")
    ready = {"ready": True, "settings": settings_path, "env": program_env(run_dir, settings_path),
             "control": peers.control, "peers": peers.ready["peers"], "ca_cert": peers.ready["ca_cert"],
             "steps": [s.get("name") for s in session["steps"]]}
    print(json.dumps(ready), flush=True)
    by_name = {s.get("name"): s for s in session["steps"]}
    for line in sys.stdin:
        if not line.strip():
            continue
        try:
            order = json.loads(line)
            if "play" in order:
                if order["play"] not in by_name:
                    raise SessionError("no step named %s" % order["play"])
                play(peers, by_name[order["play"]])
            elif "step" in order:
                play(peers, order["step"])
            else:
                raise SessionError("an order is {\"play\": NAME} or {\"step\": {...}}")
            answer = {"ok": True}
        except (SessionError, ValueError, TypeError, KeyError) as e:
            answer = {"ok": False, "error": str(e)}
        print(json.dumps(answer), flush=True)
    return 0


def main():
    parser = argparse.ArgumentParser(description="The program against the simulated peers, driven by a session.")
    parser.add_argument("session", help="the session file, e.g. tools/peersim/demo/session.json")
    parser.add_argument("--program", default=os.path.join(REPO, "build", "quillmere"), help="the desktop program")
    parser.add_argument("--no-window", action="store_true", help="start no window; steps are played when told on stdin")
    parser.add_argument("--quiet", action="store_true", help="peersim's request lines go to a log file only")
    parser.add_argument("--offer-update", metavar="VERSION",
                        help="the update host offers this newer version (default: the running one, so it is up to date)")
    args = parser.parse_args()
    try:
        session = load_session(args.session)
    except SessionError as e:
        log(str(e))
        return 2
    if not args.no_window and not os.access(args.program, os.X_OK):
        log("no program at %s (make build)" % args.program)
        return 2
    if not args.no_window and not (os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY")):
        log("the window needs a graphical session (neither DISPLAY nor WAYLAND_DISPLAY is set)")
        return 2
    run_dir = tempfile.mkdtemp(prefix="qm-launch-")
    peers = None
    try:
        peers = Peers(session, run_dir, args.quiet)
        more, args.program = releases.publish(lambda body: peers.call("POST", "/peer?peer=update_host", body),
                                              run_dir, args.program, args.offer_update)
        settings_path = write_settings(peers, run_dir, more)
        if args.no_window:
            return run_driven(session, peers, run_dir, settings_path)
        return run_window(args, session, peers, run_dir, settings_path)
    except SessionError as e:
        log(str(e))
        return 1
    finally:
        if peers:
            peers.stop()
        shutil.rmtree(run_dir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
