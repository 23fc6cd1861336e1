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

A peer whose life the tests steer (the League client exits and restarts)
overrides started(), stopping() and control(); `listener` is its Server and
`ports` the simulator's port table, both set before started() runs.
"""

import inspect

from .http11 import Response


def route(method, path, prefix=False):
    def mark(fn):
        fn._peersim_routes = getattr(fn, "_peersim_routes", []) + [(method.upper(), path, prefix)]
        return fn
    return mark


class ControlError(Exception):
    """A control call the peer refuses; its text goes back with status 400."""


class Peer:
    # The peer's name in the ready line, in ?peer= and in --port NAME=PORT.
    name = ""
    listener = None
    ports = None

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

    @classmethod
    def program_settings(cls, url, ca_pem):
        """The program's settings that point it at this peer when the launcher
        runs the whole product: `url` is the peer's https://127.0.0.1:PORT,
        `ca_pem` the run's test CA. A peer the program finds without a setting
        answers none."""
        return {}

    def authority(self, default):
        """The CA that signs this peer's server certificate; the run's test CA
        unless the peer was handed another one."""
        return default

    async def started(self):
        """Called once its listener is up, before the ready line."""

    async def stopping(self):
        """Called once when the simulator stops, before its listener closes."""

    async def control(self, body):
        """A control call (POST /peer?peer=NAME with a JSON body); answers a
        JSON value or raises ControlError."""
        raise ControlError("this peer takes no control calls")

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
