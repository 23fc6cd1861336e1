"""The League client: its local REST interface on one loopback port, with
Basic authorisation riot:<token>, and (with --lcu-process) a process named
LeagueClientUx.exe whose command line carries --app-port= and
--remoting-auth-token=, so that discovery finds it in /proc as it finds the
real client under Wine.

Its champion select comes from a scenario file (--lcu-scenario) and changes
with the two PATCHes the program sends. The event stream on the same port
(lcu_events.py) plays scripted steps to the program; the rune pages are a
stateful store (lcu_perks.py). Control calls (POST /peer?peer=lcu)
read and set that state and make the client exit, start and restart; see
docs/peersim.md.
"""

import base64
import copy
import json
import os
import re
import secrets
import subprocess
import sys
import time
import urllib.parse

from core.certs import CertAuthority, CountingAuthority
from core.http11 import Response
from core.peer import ControlError, Peer, route

from .lcu_events import EventStream
from .lcu_perks import PERK_STATE, PerkStore

# Under Wine the client's first argument is its Windows path.
WINDOWS_PATH = "C:\\Riot Games\\League of Legends\\LeagueClientUx.exe"
# The process does nothing but live until its stdin closes: when the
# simulator ends, however it ends, the pipe closes and the process goes too.
FACE_CODE = "import sys; sys.stdin.buffer.read()"
FACE_EXIT_WAIT_S = 5

STATE_KEYS = ("phase", "gameflowSession", "session", "pickable", "regionLocale", "platformId",
              "currentSummoner", "summoners") + tuple(PERK_STATE)


def _summoner(puuid, game_name, tag_line, summoner_id, level, icon):
    """A summoner in the client's own shape (more members than the program reads)."""
    return {"accountId": summoner_id, "displayName": game_name, "gameName": game_name, "internalName": game_name,
            "nameChangeFlag": False, "percentCompleteForNextLevel": 42, "privacy": "PUBLIC",
            "profileIconId": icon, "puuid": puuid, "rerollPoints": {"currentPoints": 0, "maxRolls": 2},
            "summonerId": summoner_id, "summonerLevel": level, "tagLine": tag_line, "unnamed": False,
            "xpSinceLastLevel": 512, "xpUntilNextLevel": 2496}


LOGGED_IN = _summoner("6f1c2b1e-8d4a-5f3e-9a7b-2c5d8e1f4a60", "Blue Heron", "EUW", 3021458761234567, 187, 29)

DEFAULT_STATE = {
    "phase": "None",
    "gameflowSession": {"phase": "None", "gameData": {"queue": {"id": -1, "gameMode": ""}}},
    # None: no champion select, the session endpoint answers 404 as the client does.
    "session": None,
    "pickable": [],
    "regionLocale": {"locale": "en_GB", "region": "EUW", "webLanguage": "en", "webRegion": "euw"},
    "platformId": "EUW1",
    # The player logged in (null: nobody yet, the endpoint answers 404), and
    # everyone the alias lookup and the summoner by puuid know.
    "currentSummoner": LOGGED_IN,
    "summoners": [
        LOGGED_IN,
        _summoner("0b7e9d24-31c6-5a8f-b2d0-7e4f6a9c1d35", "J\u00f6hn D\u00f8e", "\u30c6\u30b9\u30c8\u5929",
                  2987001234567890, 740, 4649),
    ],
    **PERK_STATE,
}

SUMMONER_BY_PUUID = "/lol-summoner/v2/summoners/puuid/"

ACTION_PATH = "/lol-champ-select/v1/session/actions/"


def _rpc_error(status, message):
    return Response.json({"errorCode": "RPC_ERROR", "httpStatus": status, "implementationDetails": {},
                          "message": message}, status)


def _state_from(spec, base):
    if not isinstance(spec, dict):
        raise ControlError("the state is a JSON object")
    unknown = sorted(set(spec) - set(STATE_KEYS))
    if unknown:
        raise ControlError("unknown state member %s" % unknown[0])
    out = copy.deepcopy(base)
    out.update(copy.deepcopy(spec))
    return out


def _end(face):
    if face is None:
        return
    try:
        face.stdin.close()
        face.wait(FACE_EXIT_WAIT_S)
    except (OSError, subprocess.TimeoutExpired):
        face.kill()
        face.wait()


# Only a machine in real trouble takes this long to show a new process.
COMMAND_LINE_LIMIT_S = 60


def _await_command_line(pid, limit_s=COMMAND_LINE_LIMIT_S):
    """Popen returns once the exec has begun, but the kernel fills the new
    process's command line a little later; a discovery in that gap finds an
    empty /proc/PID/cmdline. Ready means findable, so wait for it: the
    client is never reported up before it can be found."""
    deadline = time.monotonic() + limit_s
    while True:
        try:
            with open("/proc/%d/cmdline" % pid, "rb") as f:
                if b"--app-port=" in f.read():
                    return
        except OSError:
            return  # gone already: nothing to wait for
        if time.monotonic() >= deadline:
            raise RuntimeError("the client process shows no command line after %d s" % limit_s)
        time.sleep(0.005)


class LeagueClient(EventStream, PerkStore, Peer):
    name = "lcu"

    @classmethod
    def program_settings(cls, url, ca_pem):
        # The program finds the client in /proc; it trusts only this root for it.
        return {"lcu_root_certificate": ca_pem}

    @classmethod
    def add_arguments(cls, parser):
        parser.add_argument("--lcu-ca-cert", help="CA (PEM) that signs the client's certificate; default the run's CA")
        parser.add_argument("--lcu-ca-key", help="its private key")
        parser.add_argument("--lcu-token", help="the remoting auth token (default: a random one)")
        parser.add_argument("--lcu-process", action="store_true",
                            help="run a LeagueClientUx.exe process that discovery finds in /proc")
        parser.add_argument("--lcu-arg", action="append", default=[], metavar="ARG",
                            help="one more argument on that process's command line (repeatable)")
        parser.add_argument("--lcu-scenario", help="JSON file with the client's initial state")

    def __init__(self, args, tmpdir):
        super().__init__(args, tmpdir)
        self.token = args.lcu_token if args.lcu_token is not None else secrets.token_urlsafe(18)
        self.state = copy.deepcopy(DEFAULT_STATE)
        if args.lcu_scenario:
            with open(args.lcu_scenario, encoding="utf-8") as f:
                try:
                    self.state = _state_from(json.load(f), DEFAULT_STATE)
                except ControlError as e:
                    raise SystemExit("--lcu-scenario: %s" % e)
        self.running = True
        self.handshakes = 0
        self.face = None
        self._face_dir = os.path.join(tmpdir, "lcu-process")

    def authority(self, default):
        if self.args.lcu_ca_cert:
            default = CertAuthority.load(self.args.lcu_ca_cert, self.args.lcu_ca_key, self.tmpdir)
        return CountingAuthority(default, self)

    # ---- life ----

    async def started(self):
        if self.args.lcu_process:
            self._launch_face()

    async def stopping(self):
        self._end_face()

    def _launch_face(self):
        os.makedirs(self._face_dir, exist_ok=True)
        link = os.path.join(self._face_dir, "LeagueClientUx.exe")
        if not os.path.islink(link):
            os.symlink(os.path.realpath(sys.executable), link)
        argv = [WINDOWS_PATH, "-c", FACE_CODE,
                "--app-port=%d" % self.listener.port, "--remoting-auth-token=%s" % self.token]
        argv += self.args.lcu_arg
        self.face = subprocess.Popen(argv, executable=link, stdin=subprocess.PIPE,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, close_fds=True)
        _await_command_line(self.face.pid)

    def _end_face(self):
        face, self.face = self.face, None
        _end(face)

    async def _stop(self):
        self._end_face()
        await self.listener.stop()
        self.running = False

    async def _start(self, port):
        self.ports[self.name] = await self.listener.start(port)
        self.running = True
        if self.args.lcu_process:
            self._launch_face()

    def _describe(self):
        return {"running": self.running, "port": self.listener.port if self.running else None,
                "pid": self.face.pid if self.face else None, "token": self.token, "handshakes": self.handshakes}

    async def control(self, body):
        if not isinstance(body, dict) or not isinstance(body.get("action"), str):
            raise ControlError("a control call is {\"action\": ...}")
        action = body["action"]
        if action == "describe":
            return self._describe()
        if action == "get":
            return copy.deepcopy(self.state)
        if action == "set":
            self.state = _state_from(body.get("state", {}), self.state)
            return {"ok": True}
        if action == "exit":
            if self.running:
                await self._stop()
            return self._describe()
        if action in ("start", "restart"):
            return await self._restart(action, body)
        if action.startswith("ws_"):
            answer = await self.ws_control(action, body)
            if answer is not None:
                return answer
        raise ControlError("unknown action %s" % action)

    def _ws_state_from(self, spec):
        return _state_from(spec, self.state)

    async def _restart(self, action, body):
        if action == "start" and self.running:
            raise ControlError("the client is running")
        where = body.get("port", "same" if action == "start" else "new")
        token = body.get("token")
        if token is not None and not isinstance(token, str):
            raise ControlError("token is a string")
        if not (where in ("same", "new") or (isinstance(where, int) and not isinstance(where, bool)
                                             and 0 <= where <= 65535)):
            raise ControlError("port is \"same\", \"new\" or a port number")
        old_port = self.ports.get(self.name)
        if not self.running:
            if token is not None:
                self.token = token
            await self._start(old_port if where == "same" else 0 if where == "new" else where)
            return self._describe()
        # A running client is replaced without a gap a watcher could fall
        # into: the new process is there before the old port closes, and the
        # old process is gone before anyone can see the old port closed.
        if token is not None:
            self.token = token
        old_face, self.face = self.face, None
        if where == "same" or where == old_port:
            await self.listener.drop_connections()
            self._replace_face(old_face)
        else:
            # The new socket opens while the old one still listens, so the
            # kernel cannot hand the old port back.
            await self.listener.reopen(0 if where == "new" else where, lambda: self._replace_face(old_face))
            self.ports[self.name] = self.listener.port
        return self._describe()

    def _replace_face(self, old_face):
        if self.args.lcu_process:
            self._launch_face()
        _end(old_face)

    # ---- requests ----

    def _authorised(self, request):
        expected = "Basic " + base64.b64encode(("riot:" + self.token).encode("utf-8")).decode("ascii")
        return request.header("authorization") == expected

    async def handle(self, request):
        if not self._authorised(request):
            return Response(401, [("WWW-Authenticate", 'Basic realm="LCU"'), ("Content-Type", "application/json")],
                            b'{"message":"Unauthorized"}')
        return await super().handle(request)

    @route("GET", "/lol-gameflow/v1/gameflow-phase")
    def gameflow_phase(self, request):
        return Response.json(self.state["phase"])

    @route("GET", "/lol-gameflow/v1/session")
    def gameflow_session(self, request):
        return Response.json(self.state["gameflowSession"])

    @route("GET", "/lol-champ-select/v1/session")
    def champ_select_session(self, request):
        if self.state["session"] is None:
            return _rpc_error(404, "No active delegate")
        return Response.json(self.state["session"])

    @route("GET", "/lol-champ-select/v1/pickable-champion-ids")
    def pickable(self, request):
        return Response.json(self.state["pickable"])

    @route("GET", "/riotclient/region-locale")
    def region_locale(self, request):
        return Response.json(self.state["regionLocale"])

    @route("GET", "/lol-platform-config/v1/namespaces/LoginDataPacket/platformId")
    def platform_id(self, request):
        return Response.json(self.state["platformId"])

    @route("GET", "/lol-summoner/v1/current-summoner")
    def current_summoner(self, request):
        if self.state["currentSummoner"] is None:
            return _rpc_error(404, "You are not logged in.")
        return Response.json(self.state["currentSummoner"])

    @route("GET", "/lol-summoner/v1/alias/lookup")
    def alias_lookup(self, request):
        params = request.params()
        if "gameName" not in params or "tagLine" not in params:
            return _rpc_error(400, "gameName and tagLine are required")
        want = (params["gameName"].casefold(), params["tagLine"].casefold())
        for s in self.state["summoners"]:
            if (s.get("gameName", "").casefold(), s.get("tagLine", "").casefold()) == want:
                return Response.json({"alias": {"gameName": s.get("gameName"), "tagLine": s.get("tagLine")},
                                      "puuid": s.get("puuid")})
        return _rpc_error(404, "Alias not found")

    @route("GET", SUMMONER_BY_PUUID, prefix=True)
    def summoner_by_puuid(self, request):
        puuid = urllib.parse.unquote(request.path[len(SUMMONER_BY_PUUID):])
        for s in self.state["summoners"]:
            if s.get("puuid") == puuid:
                return Response.json(s)
        return _rpc_error(404, "Summoner not found")

    def _patch_body(self, request):
        try:
            body = request.json()
        except ValueError:
            return None
        return body if isinstance(body, dict) else None

    def _own_entry(self, session):
        cell = session.get("localPlayerCellId")
        for entry in session.get("myTeam") or []:
            if isinstance(entry, dict) and entry.get("cellId") == cell:
                return entry
        return None

    @route("PATCH", ACTION_PATH, prefix=True)
    def patch_action(self, request):
        session = self.state["session"]
        if session is None:
            return _rpc_error(404, "No active delegate")
        tail = request.path[len(ACTION_PATH):]
        if not re.fullmatch(r"[0-9]+", tail):
            return _rpc_error(400, "Invalid action id")
        body = self._patch_body(request)
        if body is None:
            return _rpc_error(400, "The body is not a JSON object")
        for group in session.get("actions") or []:
            for action in group if isinstance(group, list) else []:
                if isinstance(action, dict) and action.get("id") == int(tail):
                    for key in ("championId", "completed"):
                        if key in body:
                            action[key] = body[key]
                    self._follow_pick(session, action)
                    return Response(204)
        return _rpc_error(404, "No such action")

    def _follow_pick(self, session, action):
        # What the client shows of a pick: an open one is the player's intent,
        # a completed one their champion.
        if action.get("type") != "pick":
            return
        for entry in session.get("myTeam") or []:
            if isinstance(entry, dict) and entry.get("cellId") == action.get("actorCellId"):
                if action.get("completed"):
                    entry["championId"] = action.get("championId", 0)
                    entry["championPickIntent"] = 0
                else:
                    entry["championPickIntent"] = action.get("championId", 0)

    @route("PATCH", "/lol-champ-select/v1/session/my-selection")
    def patch_selection(self, request):
        session = self.state["session"]
        if session is None:
            return _rpc_error(404, "No active delegate")
        body = self._patch_body(request)
        if body is None:
            return _rpc_error(400, "The body is not a JSON object")
        entry = self._own_entry(session)
        if entry is None:
            return _rpc_error(404, "No local player")
        for key in ("spell1Id", "spell2Id"):
            if key in body:
                entry[key] = body[key]
        return Response(204)
