"""The base of every simulated peer.

A peer is a class with a `name` and route handlers:

    class Analytics(Peer):
        name = "analytics"

        @route("POST", "/i/v0/e/")
        async def capture(self, request):
            return Response.json({"status": 1})

Handlers take the Request and answer a Response (or Hang, Drop, CloseMidBody,
Takeover from core.http11); they may be plain or async functions. A route
matches the path without its query; prefix=True matches every path under it.
"""

import inspect

from .http11 import Response


def route(method, path, prefix=False):
    def mark(fn):
        fn._peersim_routes = getattr(fn, "_peersim_routes", []) + [(method.upper(), path, prefix)]
        return fn
    return mark


class Peer:
    # The peer's name in the ready line, in ?peer= and in --port NAME=PORT.
    name = ""

    def __init__(self, args, tmpdir):
        self.args = args
        self.tmpdir = tmpdir
        self._exact, self._prefix = {}, []
        for cls in reversed(type(self).__mro__):
            for attr, fn in vars(cls).items():
                for method, path, prefix in getattr(fn, "_peersim_routes", []):
                    handler = getattr(self, attr)
                    if prefix:
                        self._prefix.append((method, path, handler))
                    else:
                        self._exact[(method, path)] = handler
        # The longest prefix wins.
        self._prefix.sort(key=lambda r: -len(r[1]))

    @classmethod
    def add_arguments(cls, parser):
        """Command-line flags of this peer (e.g. --lcu-ca-cert)."""

    def authority(self, default):
        """The CA that signs this peer's server certificate; the run's test CA
        unless the peer was handed another one."""
        return default

    def server_names(self):
        """(IP addresses, DNS names) its certificate is valid for."""
        return ("127.0.0.1",), ("localhost",)

    async def handle(self, request):
        handler = self._exact.get((request.method, request.path))
        if handler is None:
            for method, path, fn in self._prefix:
                if method == request.method and request.path.startswith(path):
                    handler = fn
                    break
        if handler is None:
            if any(p == request.path for _, p in self._exact):
                return Response.error(405, "method not allowed")
            return Response.error(404, "no such route")
        answer = handler(request)
        if inspect.isawaitable(answer):
            answer = await answer
        return answer
