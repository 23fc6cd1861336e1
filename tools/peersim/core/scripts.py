"""Scripted answers: rules that tests post to the control endpoint.

A rule matches on peer, method and path (exact or prefix) and answers with a
status, headers and body, or misbehaves. Rules are checked newest first; one
with `times` expires after that many matches. A rule that names no answer
(no status, body or json) lets the peer's own handler answer, after its delay
and with its headers, gzip or fault applied to that answer.

A rule with `hold` keeps every request it matches waiting until the test
releases the rule's held requests (POST /script/release): a test that needs
something to happen while a request is on its way makes it happen, then lets
the answer go, instead of hoping a delay is long enough.
"""

import asyncio
import base64
import json

from .http11 import CloseMidBody, Drop, Hang, Response

FAULTS = ("hang", "drop", "close_mid_body", "malformed_json")
_KEYS = {"peer", "method", "path", "path_prefix", "times", "delay_ms", "hold", "status",
         "headers", "body", "json", "body_base64", "gzip", "fault"}


class RuleError(Exception):
    pass


def _int(spec, key, low, high):
    v = spec.get(key)
    if v is None:
        return None
    if isinstance(v, bool) or not isinstance(v, int) or not low <= v <= high:
        raise RuleError("%s must be an integer from %d to %d" % (key, low, high))
    return v


def _str(spec, key):
    v = spec.get(key)
    if v is not None and not isinstance(v, str):
        raise RuleError("%s must be a string" % key)
    return v


class Rule:
    def __init__(self, spec, peers):
        if not isinstance(spec, dict):
            raise RuleError("a rule is a JSON object")
        unknown = sorted(set(spec) - _KEYS)
        if unknown:
            raise RuleError("unknown member %s" % unknown[0])
        self.peer = _str(spec, "peer")
        if self.peer not in peers:
            raise RuleError("peer must name one of: %s" % ", ".join(sorted(peers)))
        method = _str(spec, "method")
        self.method = method.upper() if method else None
        self.path = _str(spec, "path")
        self.path_prefix = _str(spec, "path_prefix")
        if self.path is not None and self.path_prefix is not None:
            raise RuleError("give path or path_prefix, not both")
        self.times = _int(spec, "times", 1, 2**31)
        self.delay_ms = _int(spec, "delay_ms", 0, 3_600_000) or 0
        self.hold = spec.get("hold", False)
        if not isinstance(self.hold, bool):
            raise RuleError("hold must be true or false")
        self._held = []  # futures of the requests waiting for a release
        self.status = _int(spec, "status", 100, 599)
        self.headers = _headers(spec.get("headers"))
        bodies = [k for k in ("body", "json", "body_base64") if k in spec]
        if len(bodies) > 1:
            raise RuleError("give one of body, json, body_base64")
        self.body, self.content_type = None, None
        if "body" in spec:
            self.body = _str(spec, "body").encode("utf-8")
        elif "json" in spec:
            self.body = json.dumps(spec["json"], separators=(",", ":")).encode("utf-8")
            self.content_type = "application/json"
        elif "body_base64" in spec:
            try:
                self.body = base64.b64decode(_str(spec, "body_base64"), validate=True)
            except ValueError:
                raise RuleError("body_base64 is not base64") from None
        self.gzip = spec.get("gzip", False)
        if not isinstance(self.gzip, bool):
            raise RuleError("gzip must be true or false")
        self.fault = _str(spec, "fault")
        if self.fault is not None and self.fault not in FAULTS:
            raise RuleError("fault must be one of: %s" % ", ".join(FAULTS))
        self.spec = spec
        self.id = 0
        self.hits = 0

    @property
    def passes_through(self):
        return self.status is None and self.body is None

    def matches(self, peer, request):
        if peer != self.peer or (self.method and request.method != self.method):
            return False
        if self.path is not None:
            # A rule path with a query compares the whole target.
            return (request.target if "?" in self.path else request.path) == self.path
        if self.path_prefix is not None:
            return request.target.startswith(self.path_prefix)
        return True

    async def answer(self, request, default):
        """The action for `request`; default() is the peer's own answer."""
        if self.hold:
            gate = asyncio.get_running_loop().create_future()
            self._held.append(gate)
            try:
                await gate
            finally:
                if gate in self._held:
                    self._held.remove(gate)
        if self.delay_ms:
            await asyncio.sleep(self.delay_ms / 1000)
        if self.fault == "hang":
            return Hang()
        if self.fault == "drop":
            return Drop()
        if self.passes_through:
            response = await default()
            if not isinstance(response, Response):
                return response
        else:
            response = Response(self.status or 200, [], self.body or b"")
            if self.content_type:
                response.set_header("Content-Type", self.content_type)
        for n, v in self.headers:
            response.set_header(n, v)
        if self.fault == "malformed_json":
            response.body = _broken_json(response.body)
            if response.header("content-type") is None:
                response.set_header("Content-Type", "application/json")
        if self.gzip:
            response.gzip()
        if self.fault == "close_mid_body":
            if len(response.body) < 2:
                response.body = b'{"filler":"' + b"x" * 64 + b'"}'
            return CloseMidBody(response)
        return response

    @property
    def held(self):
        return sum(1 for g in self._held if not g.done())

    def release(self, open_for_good=False):
        """Lets every request held now go on; later matches are held again,
        unless `open_for_good`. Answers how many were let go."""
        if open_for_good:
            self.hold = False
        gates, self._held = self._held, []
        released = 0
        for g in gates:
            if not g.done():
                g.set_result(None)
                released += 1
        return released

    def describe(self):
        out = {"id": self.id, "hits": self.hits}
        out.update(self.spec)
        if self.times is not None:
            out["times_left"] = self.times
        if self.hold:
            out["held"] = self.held
        return out


def _headers(value):
    if value is None:
        return []
    pairs = value.items() if isinstance(value, dict) else value
    out = []
    try:
        for n, v in pairs:
            if not isinstance(n, str) or not isinstance(v, str) or not n:
                raise RuleError("headers hold names and string values")
            if any(c in n + v for c in "\r\n") or ":" in n:
                raise RuleError("a header name or value holds a line break or colon")
            out.append((n, v))
    except (TypeError, ValueError):
        raise RuleError("headers is an object or a list of [name, value] pairs") from None
    return out


def _broken_json(body):
    """JSON that stops half-way, so no parser accepts it."""
    if not body:
        return b'{"status":'
    cut = body[: max(1, len(body) // 2)]
    try:
        json.loads(cut)
    except ValueError:
        return cut
    return b"{" + cut


class ScriptBook:
    def __init__(self, peers):
        self._peers = peers  # names a rule may target
        self._rules = []
        self._next_id = 1
        # Holding rules by id, kept after they expire: a rule used up by its
        # `times` may still hold the requests it matched.
        self._holding = {}

    def add(self, spec):
        rule = Rule(spec, self._peers)
        rule.id = self._next_id
        self._next_id += 1
        self._rules.append(rule)
        if rule.hold:
            self._holding[rule.id] = rule
        return rule.id

    def release(self, rule_id, open_for_good=False):
        """Lets the requests rule `rule_id` holds go on; None for a rule that
        never held."""
        rule = self._holding.get(rule_id)
        if rule is None:
            return None
        released = rule.release(open_for_good)
        if rule not in self._rules or open_for_good:
            del self._holding[rule_id]
        return released

    def take(self, peer, request):
        """The newest rule that matches, counted as used; None when none does."""
        for rule in reversed(self._rules):
            if rule.matches(peer, request):
                rule.hits += 1
                if rule.times is not None:
                    rule.times -= 1
                    if rule.times == 0:
                        self._rules.remove(rule)
                return rule
        return None

    def clear(self, peer=None):
        self._rules = [r for r in self._rules if peer is not None and r.peer != peer]
        # A removed rule holds nothing any more: its requests are answered.
        for rule_id, rule in list(self._holding.items()):
            if rule not in self._rules:
                rule.release()
                del self._holding[rule_id]

    def describe(self, peer=None):
        return [r.describe() for r in self._rules if peer is None or r.peer == peer]
