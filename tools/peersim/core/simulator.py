"""What all peers share: the request log, the scripted rules, and the order
in which a request meets them."""

import sys

from .http11 import CloseMidBody, Drop, Hang, Response
from .request_log import RequestLog
from .scripts import ScriptBook


class Simulator:
    def __init__(self, peers, quiet=False):
        self.peers = {p.name: p for p in peers}
        self.ports = {}
        self.log = RequestLog()
        self.scripts = ScriptBook(self.peers)
        self.quiet = quiet

    def handler_for(self, peer):
        async def handle(request):
            # Logged before answering, so a request that hangs is still seen.
            rule = self.scripts.take(peer.name, request)
            self.log.add(peer.name, request, rule.id if rule else None)
            if rule:
                action = await rule.answer(request, lambda: peer.handle(request))
            else:
                action = await peer.handle(request)
            self.note(peer.name, request, action)
            return action
        return handle

    def note(self, peer, request, action):
        if self.quiet:
            return
        if isinstance(action, Response):
            outcome = str(action.status)
        else:
            outcome = {Hang: "hang", Drop: "drop", CloseMidBody: "close mid body"}.get(type(action), "taken over")
        # The query is left out: it may carry a key.
        print("[peersim] %s %s %s -> %s" % (peer, request.method, request.path, outcome), file=sys.stderr, flush=True)
