"""The League client's event stream, mixed into the lcu peer: a WebSocket on
the client's own port ("GET /" with an upgrade, authorised like every REST
request), WAMP-style subscriptions ([5, topic]) and events
([8, topic, {"data": ..., "eventType": ..., "uri": ...}]) sent only to the
connections subscribed to their topic.

Events come from a script of steps, loaded from a scenario file or given in
a control call, and played one step at a time:

    {"steps": [
      {"name": "enter",
       "state": {"phase": "ChampSelect", "session": {...}},      # as for "set"
       "patch": [{"path": "/session/myTeam/2/championPickIntent", "value": 64}],
       "send": ["phase", "session", "pickable",                  # the state's own
                {"topic": "...", "data": ...},                   # any event
                {"raw": "not json"}, {"binary_base64": "AAE="}, {"ping": "x"},
                {"close": 1000}, "end", "reset"]}]}              # faults

"state" and "patch" change what REST answers before anything is sent;
"patch" entries set (or with "remove": true delete) the member at a JSON
pointer into the state. "end" closes the connection without a Close frame
(with the TLS goodbye), "reset" breaks it off with a TCP reset.
"""

import asyncio
import base64
import copy
import json
import time

from core.http11 import Response, Takeover
from core.peer import ControlError, route
from core import websocket

PHASE_TOPIC = "OnJsonApiEvent_lol-gameflow_v1_gameflow-phase"
SESSION_TOPIC = "OnJsonApiEvent_lol-champ-select_v1_session"
PICKABLE_TOPIC = "OnJsonApiEvent_lol-champ-select_v1_pickable-champion-ids"

NAMED_EVENTS = {
    "phase": (PHASE_TOPIC, "/lol-gameflow/v1/gameflow-phase", "phase"),
    "session": (SESSION_TOPIC, "/lol-champ-select/v1/session", "session"),
    "pickable": (PICKABLE_TOPIC, "/lol-champ-select/v1/pickable-champion-ids", "pickable"),
}

STEP_KEYS = ("name", "state", "patch", "send")

# How long ws_wait waits for the program by default: the tests' one generous
# limit, which only a real fault reaches.
WS_WAIT_LIMIT_MS = 60_000


def _pointer_tokens(pointer):
    if not isinstance(pointer, str) or not pointer.startswith("/"):
        raise ControlError("a patch path is a JSON pointer such as /session/myTeam/0/championId")
    return [t.replace("~1", "/").replace("~0", "~") for t in pointer[1:].split("/")]


def apply_patch(state, patch):
    for entry in patch:
        if not isinstance(entry, dict) or "path" not in entry:
            raise ControlError("a patch entry is {\"path\": ..., \"value\": ...} or {\"path\": ..., \"remove\": true}")
        tokens = _pointer_tokens(entry["path"])
        target = state
        for t in tokens[:-1]:
            target = target[int(t)] if isinstance(target, list) else target.setdefault(t, {})
        last = tokens[-1]
        if isinstance(target, list):
            i = len(target) if last == "-" else int(last)
            if entry.get("remove"):
                del target[i]
            elif i == len(target):
                target.append(copy.deepcopy(entry.get("value")))
            else:
                target[i] = copy.deepcopy(entry.get("value"))
        elif entry.get("remove"):
            target.pop(last, None)
        else:
            target[last] = copy.deepcopy(entry.get("value"))


def _check_steps(steps):
    if not isinstance(steps, list):
        raise ControlError("a script is {\"steps\": [...]}")
    for step in steps:
        if not isinstance(step, dict):
            raise ControlError("a step is a JSON object")
        unknown = sorted(set(step) - set(STEP_KEYS))
        if unknown:
            raise ControlError("unknown step member %s" % unknown[0])
    return copy.deepcopy(steps)


class _Socket:
    def __init__(self, conn, phase_reads):
        self.conn = conn
        self.topics = []
        self.phase_reads_before = phase_reads


class EventStream:
    """Mixed into the League client peer, before Peer."""

    def _streams(self):
        if not hasattr(self, "_ws_sockets"):
            self._ws_sockets = []
            self._ws_upgrades = 0
            self._ws_steps = []
            self._ws_next = 0
            self._ws_phase_reads = 0
        return self._ws_sockets

    async def handle(self, request):
        answer = await super().handle(request)
        if request.method == "GET" and request.path == "/lol-gameflow/v1/gameflow-phase":
            self._streams()
            self._ws_phase_reads += 1
        return answer

    # ---- the upgrade ----

    @route("GET", "/")
    def websocket_upgrade(self, request):
        self._streams()
        if not websocket.is_upgrade(request):
            return Response.error(404, "no such route")
        refusal = websocket.upgrade_refusal(request)
        if refusal:
            return Response.error(*refusal)
        self._ws_upgrades += 1
        return Takeover(self._serve_socket)

    async def _serve_socket(self, request, reader, writer):
        conn = await websocket.Connection.accept(request, reader, writer)
        sock = _Socket(conn, self._ws_phase_reads)
        self._streams().append(sock)
        try:
            async for kind, data in conn.messages():
                if kind != "text":
                    continue
                try:
                    message = json.loads(data.decode("utf-8"))
                except ValueError:
                    continue
                if (isinstance(message, list) and len(message) == 2 and message[0] == 5
                        and isinstance(message[1], str)):
                    sock.topics.append(message[1])
        except websocket.ProtocolError:
            pass
        finally:
            if sock in self._ws_sockets:
                self._ws_sockets.remove(sock)

    # ---- sending ----

    def _event_frame(self, topic, data, uri, event_type="Update"):
        return json.dumps([8, topic, {"data": data, "eventType": event_type, "uri": uri}], separators=(",", ":"))

    async def _send_item(self, item):
        sockets = list(self._streams())
        if isinstance(item, str) and item in NAMED_EVENTS:
            topic, uri, key = NAMED_EVENTS[item]
            data = self.state[key]
            frame = self._event_frame(topic, data, uri, "Delete" if data is None else "Update")
            for s in sockets:
                if topic in s.topics:
                    await s.conn.send_text(frame)
        elif isinstance(item, dict) and "topic" in item:
            frame = self._event_frame(item["topic"], item.get("data"), item.get("uri", "/"))
            for s in sockets:
                if item["topic"] in s.topics:
                    await s.conn.send_text(frame)
        elif isinstance(item, dict) and "raw" in item:
            for s in sockets:
                await s.conn.send_text(item["raw"])
        elif isinstance(item, dict) and "binary_base64" in item:
            for s in sockets:
                await s.conn.send_binary(base64.b64decode(item["binary_base64"]))
        elif isinstance(item, dict) and "ping" in item:
            for s in sockets:
                await s.conn.send_ping(item["ping"].encode("utf-8"))
        elif isinstance(item, dict) and "close" in item:
            for s in sockets:
                await s.conn.send_close(item["close"])
        elif item == "end":
            for s in sockets:
                s.conn.closed = True
                s.conn.writer.close()
        elif item == "reset":
            for s in sockets:
                s.conn.reset()
        else:
            raise ControlError("unknown send item %r" % (item,))

    async def _play_step(self, step):
        """Plays one step; answers the wall-clock time its first frame went out."""
        if "state" in step:
            self.state = self._ws_state_from(step["state"])
        if "patch" in step:
            apply_patch(self.state, step["patch"])
        sent_at = time.time()
        for item in step.get("send", []):
            await self._send_item(item)
        return sent_at

    # ---- control ----

    def _ws_state_from(self, spec):
        raise NotImplementedError  # the peer supplies its state rules

    def _ws_describe(self):
        self._streams()
        return {"connections": len(self._ws_sockets), "upgrades": self._ws_upgrades,
                "subscriptions": [list(s.topics) for s in self._ws_sockets], "synchronised": self._synchronised(),
                "steps": len(self._ws_steps), "next": self._ws_next}

    async def ws_control(self, action, body):
        """Control calls whose action starts with "ws_"; None for others."""
        self._streams()
        if action == "ws_describe":
            return self._ws_describe()
        if action == "ws_wait":
            out = self._ws_describe()
            out["synchronised"] = await self._ws_wait(body.get("timeout_ms", WS_WAIT_LIMIT_MS) / 1000.0)
            return out
        if action == "ws_script":
            if "file" in body:
                try:
                    with open(body["file"], encoding="utf-8") as f:
                        script = json.load(f)
                except (OSError, ValueError) as e:
                    raise ControlError("cannot read the script: %s" % e)
            else:
                script = body
            self._ws_steps = _check_steps(script.get("steps") if isinstance(script, dict) else None)
            self._ws_next = 0
            return self._ws_describe()
        if action == "ws_play":
            count = body.get("count", 1)
            if body.get("all"):
                count = len(self._ws_steps) - self._ws_next
            played, sent_at = [], None
            for _ in range(count):
                if self._ws_next >= len(self._ws_steps):
                    raise ControlError("no step left to play")
                step = self._ws_steps[self._ws_next]
                self._ws_next += 1
                at = await self._play_step(step)
                sent_at = at if sent_at is None else sent_at
                played.append(step.get("name", ""))
            return {"played": played, "left": len(self._ws_steps) - self._ws_next, "sent_at": sent_at}
        if action == "ws_send":
            step = _check_steps([body.get("step", {})])[0]
            out = self._ws_describe()
            out["sent_at"] = await self._play_step(step)
            return out
        return None

    def _synchronised(self):
        # Subscribed to the three topics, and the phase read of the session's
        # start answered: what it fetched is settled, later steps come after.
        return any(len(s.topics) >= 3 and self._ws_phase_reads > s.phase_reads_before for s in self._streams())

    async def _ws_wait(self, timeout_s):
        loop = asyncio.get_running_loop()
        end = loop.time() + timeout_s
        while not self._synchronised():
            if loop.time() >= end:
                return False
            await asyncio.sleep(0.01)
        return True
