"""The plain-HTTP control endpoint tests use to script peers and read what
they received. Its own requests are not logged."""

import inspect

from .http11 import Response
from .peer import ControlError
from .scripts import Rule, RuleError


class Control:
    def __init__(self, sim):
        self.sim = sim

    async def handle(self, request):
        routes = {
            "/health": {"GET": self.health},
            "/requests": {"GET": self.get_requests, "DELETE": self.delete_requests},
            "/script": {"GET": self.get_script, "POST": self.post_script, "DELETE": self.delete_script},
            "/script/release": {"POST": self.post_release},
            "/peer": {"POST": self.post_peer},
        }
        methods = routes.get(request.path)
        if methods is None:
            return Response.error(404, "no such control route")
        fn = methods.get(request.method)
        if fn is None:
            return Response.error(405, "method not allowed")
        answer = fn(request)
        if inspect.isawaitable(answer):
            answer = await answer
        return answer

    def _peer(self, request):
        """The ?peer= filter; None for all. Raises KeyError for an unknown name."""
        peer = request.params().get("peer")
        if peer is not None and peer not in self.sim.peers:
            raise KeyError(peer)
        return peer

    def _filtered(self, request, fn):
        try:
            peer = self._peer(request)
        except KeyError:
            return Response.error(404, "unknown peer")
        return fn(peer)

    def health(self, request):
        return Response.json({"ok": True, "peers": self.sim.ports})

    def get_requests(self, request):
        return self._filtered(request, lambda peer: Response.json(self.sim.log.entries(peer)))

    def delete_requests(self, request):
        def clear(peer):
            self.sim.log.clear(peer)
            return Response.json({"ok": True})
        return self._filtered(request, clear)

    def get_script(self, request):
        return self._filtered(request, lambda peer: Response.json(self.sim.scripts.describe(peer)))

    def delete_script(self, request):
        def clear(peer):
            self.sim.scripts.clear(peer)
            return Response.json({"ok": True})
        return self._filtered(request, clear)

    def post_script(self, request):
        try:
            spec = request.json()
        except ValueError:
            return Response.error(400, "the body is not JSON")
        try:
            if isinstance(spec, list):
                # All or nothing: a bad rule in a list adds none of them.
                for s in spec:
                    Rule(s, self.sim.peers)
                return Response.json({"ids": [self.sim.scripts.add(s) for s in spec]})
            return Response.json({"id": self.sim.scripts.add(spec)})
        except RuleError as e:
            return Response.error(400, str(e))

    def post_release(self, request):
        try:
            body = request.json()
        except ValueError:
            return Response.error(400, "the body is not JSON")
        rule_id = body.get("id") if isinstance(body, dict) else None
        if isinstance(rule_id, bool) or not isinstance(rule_id, int):
            return Response.error(400, "a release is {\"id\": <rule id>, \"open\": <bool>}")
        open_for_good = body.get("open", False)
        if not isinstance(open_for_good, bool):
            return Response.error(400, "open must be true or false")
        released = self.sim.scripts.release(rule_id, open_for_good)
        if released is None:
            return Response.error(404, "no holding rule with that id")
        return Response.json({"released": released})

    async def post_peer(self, request):
        name = request.params().get("peer")
        peer = self.sim.peers.get(name)
        if peer is None:
            return Response.error(404, "unknown peer")
        try:
            body = request.json() if request.body else {}
        except ValueError:
            return Response.error(400, "the body is not JSON")
        try:
            return Response.json(await peer.control(body))
        except ControlError as e:
            return Response.error(400, str(e))
