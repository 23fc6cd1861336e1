"""A small HTTP/1.1 server over asyncio streams, plain or TLS.

It reads requests with Content-Length or chunked bodies (answering
"Expect: 100-continue"), keeps connections alive, and lets a handler answer
with a Response or with one of the misbehaviours tests need: Hang, Drop,
CloseMidBody. Takeover hands the raw streams to the handler (for protocol
upgrades such as WebSocket).
"""

import asyncio
import gzip
import http
import json
import ssl
import sys
import traceback
import urllib.parse
from dataclasses import dataclass, field

# The stream reader's line limit; a longer request line or header is refused.
LINE_LIMIT = 64 * 1024
MAX_HEADERS = 256
MAX_BODY = 64 * 1024 * 1024
# How long a closing connection may take to say goodbye before it is dropped.
CLOSE_TIMEOUT_S = 2.0


class BadRequest(Exception):
    pass


class _Closed(Exception):
    """The client went away in the middle of a request."""


@dataclass
class Request:
    method: str
    target: str  # path with query, as sent
    version: str
    headers: list  # [(name, value)] in arrival order
    body: bytes = b""
    chunked: bool = False

    @property
    def path(self):
        return self.target.split("?", 1)[0]

    @property
    def query(self):
        return self.target.split("?", 1)[1] if "?" in self.target else ""

    def params(self):
        """Query parameters; the first value of each name."""
        return {k: v[0] for k, v in urllib.parse.parse_qs(self.query, keep_blank_values=True).items()}

    def header(self, name):
        name = name.lower()
        for n, v in self.headers:
            if n.lower() == name:
                return v
        return None

    def header_map(self):
        """Lower-case names; repeated headers joined with ", " as HTTP allows."""
        out = {}
        for n, v in self.headers:
            n = n.lower()
            out[n] = out[n] + ", " + v if n in out else v
        return out

    def json(self):
        """The body as JSON; raises ValueError when it is not."""
        return json.loads(self.body.decode("utf-8"))


@dataclass
class Response:
    status: int = 200
    headers: list = field(default_factory=list)
    body: bytes = b""

    @classmethod
    def json(cls, value, status=200):
        body = json.dumps(value, separators=(",", ":")).encode("utf-8")
        return cls(status, [("Content-Type", "application/json")], body)

    @classmethod
    def error(cls, status, message):
        return cls.json({"error": message}, status)

    def header(self, name):
        name = name.lower()
        for n, v in self.headers:
            if n.lower() == name:
                return v
        return None

    def set_header(self, name, value):
        self.headers = [(n, v) for n, v in self.headers if n.lower() != name.lower()]
        self.headers.append((name, value))

    def gzip(self):
        self.body = gzip.compress(self.body, mtime=0)
        self.set_header("Content-Encoding", "gzip")


class Hang:
    """Never answer; keep the socket open until the client gives up."""


class Drop:
    """Close the connection without answering."""


@dataclass
class CloseMidBody:
    """Send the head (with the full Content-Length) and part of the body, then close."""
    response: Response


@dataclass
class Takeover:
    """run(request, reader, writer) owns the connection from here on."""
    run: object


def _no_body(status, method):
    return method == "HEAD" or 100 <= status < 200 or status in (204, 304)


def _head_bytes(response, length, keep_alive):
    try:
        reason = http.HTTPStatus(response.status).phrase
    except ValueError:
        reason = "Status"
    lines = ["HTTP/1.1 %d %s" % (response.status, reason)]
    for n, v in response.headers:
        if n.lower() in ("content-length", "transfer-encoding", "connection"):
            continue
        lines.append("%s: %s" % (n, v))
    if not (100 <= response.status < 200 or response.status in (204, 304)):
        lines.append("Content-Length: %d" % length)
    lines.append("Connection: %s" % ("keep-alive" if keep_alive else "close"))
    return ("\r\n".join(lines) + "\r\n\r\n").encode("utf-8")


async def _readline(reader):
    try:
        line = await reader.readline()
    except ValueError:  # longer than the reader's limit
        raise BadRequest("line too long") from None
    return line


async def _read_line_or_closed(reader):
    line = await _readline(reader)
    if not line.endswith(b"\n"):
        raise _Closed()
    return line


async def _read_chunked(reader):
    parts, total = [], 0
    while True:
        line = (await _read_line_or_closed(reader)).split(b";", 1)[0].strip()
        if not line or any(c not in b"0123456789abcdefABCDEF" for c in line):
            raise BadRequest("malformed chunk size")
        size = int(line, 16)
        if size == 0:
            while (await _read_line_or_closed(reader)).strip():
                pass  # trailers are read and ignored
            return b"".join(parts)
        total += size
        if total > MAX_BODY:
            raise BadRequest("body too large")
        parts.append(await reader.readexactly(size))
        if await reader.readexactly(2) != b"\r\n":
            raise BadRequest("malformed chunk end")


async def read_request(reader, writer):
    """The next request, or None when the client closed between requests."""
    line = await _readline(reader)
    if line in (b"\r\n", b"\n"):  # a stray line break before a request is allowed
        line = await _readline(reader)
    if not line:
        return None
    if not line.endswith(b"\n"):
        raise _Closed()
    parts = line.decode("latin-1").rstrip("\r\n").split(" ")
    if len(parts) != 3 or not parts[2].startswith("HTTP/1.") or not parts[0].isalpha():
        raise BadRequest("malformed request line")
    method, target, version = parts
    headers = []
    while True:
        line = await _read_line_or_closed(reader)
        if line in (b"\r\n", b"\n"):
            break
        if len(headers) >= MAX_HEADERS:
            raise BadRequest("too many headers")
        name, sep, value = line.decode("utf-8", "replace").rstrip("\r\n").partition(":")
        if not sep or not name or name != name.strip():
            raise BadRequest("malformed header")
        headers.append((name, value.strip()))
    request = Request(method.upper(), target, version, headers)

    te = request.header("transfer-encoding")
    cl = request.header("content-length")
    if te is not None:
        if cl is not None:
            raise BadRequest("both Transfer-Encoding and Content-Length")
        if [c.strip().lower() for c in te.split(",")] != ["chunked"]:
            raise BadRequest("unsupported transfer coding")
        _continue(request, writer)
        request.body = await _read_chunked(reader)
        request.chunked = True
    elif cl is not None:
        values = {v.strip() for v in cl.split(",")}
        if len(values) != 1 or not next(iter(values)).isdigit():
            raise BadRequest("malformed Content-Length")
        length = int(values.pop())
        if length > MAX_BODY:
            raise BadRequest("body too large")
        if length:
            _continue(request, writer)
            request.body = await reader.readexactly(length)
    return request


def _continue(request, writer):
    expect = request.header("expect")
    if request.version == "HTTP/1.1" and expect and expect.lower() == "100-continue":
        writer.write(b"HTTP/1.1 100 Continue\r\n\r\n")


def _keep_alive(request):
    tokens = {t.strip().lower() for t in (request.header("connection") or "").split(",")}
    if request.version == "HTTP/1.0":
        return "keep-alive" in tokens
    return "close" not in tokens


async def _until_eof(reader):
    while await reader.read(65536):
        pass


async def serve_connection(reader, writer, handler):
    """Answers requests on one connection until either side closes it.
    handler(request) -> Response | Hang | Drop | CloseMidBody | Takeover."""
    try:
        await _answer_requests(reader, writer, handler)
    except (_Closed, asyncio.IncompleteReadError, ConnectionError, ssl.SSLError, OSError):
        pass
    except asyncio.CancelledError:
        # Shutting down: no goodbye, and the task ends normally so asyncio's
        # stream callback does not report the cancellation as an error.
        writer.transport.abort()
        return
    except Exception:
        traceback.print_exc(file=sys.stderr)
    writer.close()
    try:
        await asyncio.wait_for(writer.wait_closed(), CLOSE_TIMEOUT_S)
    except (asyncio.TimeoutError, ConnectionError, ssl.SSLError, OSError):
        pass


async def _answer_requests(reader, writer, handler):
    while True:
        try:
            request = await read_request(reader, writer)
        except BadRequest as e:
            bad = Response.error(400, str(e))
            writer.write(_head_bytes(bad, len(bad.body), False) + bad.body)
            await writer.drain()
            return
        if request is None:
            return
        try:
            action = await handler(request)
        except Exception:
            traceback.print_exc(file=sys.stderr)
            action = Response.error(500, "peer handler failed")
        if isinstance(action, Response):
            keep = _keep_alive(request) and (action.header("connection") or "").lower() != "close"
            body = b"" if _no_body(action.status, request.method) else action.body
            writer.write(_head_bytes(action, len(action.body), keep) + body)
            await writer.drain()
            if not keep:
                return
        elif isinstance(action, Hang):
            await _until_eof(reader)
            return
        elif isinstance(action, Drop):
            return
        elif isinstance(action, CloseMidBody):
            r = action.response
            writer.write(_head_bytes(r, len(r.body), True) + r.body[: len(r.body) // 2])
            await writer.drain()
            return
        elif isinstance(action, Takeover):
            await action.run(request, reader, writer)
            return
        else:
            raise TypeError("handler answered %r" % (action,))


class Server:
    """One listener on 127.0.0.1; tracks its connections so stop() can end them."""

    def __init__(self, handler, ssl_context=None):
        self._handler = handler
        self._ssl = ssl_context
        self._server = None
        self._tasks = set()

    async def start(self, port=0, host="127.0.0.1"):
        self._server = await asyncio.start_server(
            self._connected, host, port, ssl=self._ssl, limit=LINE_LIMIT)
        return self.port

    @property
    def port(self):
        return self._server.sockets[0].getsockname()[1]

    async def _connected(self, reader, writer):
        task = asyncio.current_task()
        self._tasks.add(task)
        try:
            await serve_connection(reader, writer, self._handler)
        finally:
            self._tasks.discard(task)

    async def reopen(self, port=0, between=None):
        """Moves the listener to `port` with no moment in which neither the
        old nor the new socket listens: the new one opens, between() runs,
        then the old socket closes with the connections made to it."""
        old, old_tasks = self._server, set(self._tasks)
        self._server = await asyncio.start_server(
            self._connected, "127.0.0.1", port, ssl=self._ssl, limit=LINE_LIMIT)
        if between is not None:
            between()
        if old is not None:
            old.close()
        await self._cancel(old_tasks)
        return self.port

    async def drop_connections(self):
        """Ends every open connection; the socket keeps listening."""
        await self._cancel(set(self._tasks))

    async def _cancel(self, tasks):
        for task in tasks:
            task.cancel()
        if tasks:
            await asyncio.wait(list(tasks), timeout=CLOSE_TIMEOUT_S)

    async def stop(self):
        if self._server is None:
            return
        self._server.close()
        for task in list(self._tasks):
            task.cancel()
        if self._tasks:
            await asyncio.wait(list(self._tasks), timeout=CLOSE_TIMEOUT_S)
        self._server = None
