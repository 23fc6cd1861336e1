"""The server side of RFC 6455 over the asyncio streams that core.http11
hands to a Takeover: the upgrade answer, reading the client's (masked)
frames, writing unmasked ones, and the ways a test wants a connection to
end (Close frame, plain end, reset).
"""

import asyncio
import base64
import hashlib
import socket
import struct

GUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"

OP_CONT, OP_TEXT, OP_BINARY, OP_CLOSE, OP_PING, OP_PONG = 0x0, 0x1, 0x2, 0x8, 0x9, 0xA

# A client frame larger than this ends the connection (the program only
# sends short subscriptions).
MAX_CLIENT_FRAME = 1 << 20


class ProtocolError(Exception):
    pass


def is_upgrade(request):
    """Whether an HTTP request asks for a WebSocket upgrade."""
    connection = (request.header("connection") or "").lower()
    return (request.method == "GET"
            and (request.header("upgrade") or "").lower() == "websocket"
            and "upgrade" in [t.strip() for t in connection.split(",")])


def accept_key(key):
    return base64.b64encode(hashlib.sha1((key + GUID).encode("ascii")).digest()).decode("ascii")


def upgrade_refusal(request):
    """Why the upgrade cannot be accepted (an HTTP status and text), or None."""
    key = request.header("sec-websocket-key")
    if request.header("sec-websocket-version") != "13":
        return 426, "Sec-WebSocket-Version 13 required"
    if not key:
        return 400, "Sec-WebSocket-Key missing"
    try:
        if len(base64.b64decode(key, validate=True)) != 16:
            raise ValueError
    except ValueError:
        return 400, "Sec-WebSocket-Key malformed"
    return None


def frame_bytes(opcode, payload=b"", fin=True):
    """One unmasked server frame."""
    head = bytes([(0x80 if fin else 0) | opcode])
    n = len(payload)
    if n < 126:
        head += bytes([n])
    elif n < 1 << 16:
        head += bytes([126]) + struct.pack("!H", n)
    else:
        head += bytes([127]) + struct.pack("!Q", n)
    return head + payload


class Connection:
    """One accepted WebSocket. `messages()` yields ("text"|"binary", bytes)
    from the client; pings are answered, a Close is echoed."""

    def __init__(self, reader, writer):
        self.reader = reader
        self.writer = writer
        self.closed = False
        self.close_sent = False
        self._write_lock = asyncio.Lock()

    @classmethod
    async def accept(cls, request, reader, writer, extra_headers=()):
        head = ["HTTP/1.1 101 Switching Protocols", "Upgrade: websocket", "Connection: Upgrade",
                "Sec-WebSocket-Accept: " + accept_key(request.header("sec-websocket-key"))]
        head += ["%s: %s" % kv for kv in extra_headers]
        writer.write(("\r\n".join(head) + "\r\n\r\n").encode("ascii"))
        await writer.drain()
        return cls(reader, writer)

    async def _send(self, data):
        async with self._write_lock:
            if self.closed or self.close_sent:
                return
            self.writer.write(data)
            await self.writer.drain()

    async def send_text(self, text):
        await self._send(frame_bytes(OP_TEXT, text.encode("utf-8")))

    async def send_binary(self, data):
        await self._send(frame_bytes(OP_BINARY, data))

    async def send_ping(self, data=b""):
        await self._send(frame_bytes(OP_PING, data))

    async def send_close(self, code=1000, reason=""):
        if self.close_sent:
            return
        payload = struct.pack("!H", code) + reason.encode("utf-8") if code is not None else b""
        await self._send(frame_bytes(OP_CLOSE, payload))
        # Nothing follows a Close frame; the client's answering Close ends the connection.
        self.close_sent = True

    def reset(self):
        """Ends the connection with a TCP reset: no Close frame, no TLS goodbye."""
        self.closed = True
        sock = self.writer.get_extra_info("socket")
        try:
            if sock is not None:
                sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        except OSError:
            pass
        self.writer.transport.abort()

    async def _frame(self):
        b0, b1 = await self.reader.readexactly(2)
        fin, opcode, masked, n = b0 & 0x80, b0 & 0x0F, b1 & 0x80, b1 & 0x7F
        if b0 & 0x70:
            raise ProtocolError("reserved bits set")
        if not masked:
            raise ProtocolError("client frame not masked")
        if n == 126:
            n = struct.unpack("!H", await self.reader.readexactly(2))[0]
        elif n == 127:
            n = struct.unpack("!Q", await self.reader.readexactly(8))[0]
        if n > MAX_CLIENT_FRAME:
            raise ProtocolError("client frame too large")
        mask = await self.reader.readexactly(4)
        data = bytearray(await self.reader.readexactly(n))
        for i in range(n):
            data[i] ^= mask[i % 4]
        return bool(fin), opcode, bytes(data)

    async def messages(self):
        """Client data messages until the client closes or the stream ends."""
        parts, kind = [], None
        while not self.closed:
            try:
                fin, opcode, data = await self._frame()
            except (asyncio.IncompleteReadError, ConnectionError, OSError):
                return
            if opcode == OP_PING:
                await self._send(frame_bytes(OP_PONG, data))
            elif opcode == OP_PONG:
                continue
            elif opcode == OP_CLOSE:
                if not self.close_sent:
                    await self._send(frame_bytes(OP_CLOSE, data[:2]))
                    self.close_sent = True
                self.closed = True
                return
            elif opcode in (OP_TEXT, OP_BINARY, OP_CONT):
                if opcode != OP_CONT:
                    parts, kind = [], "text" if opcode == OP_TEXT else "binary"
                parts.append(data)
                if fin:
                    yield kind, b"".join(parts)
            else:
                raise ProtocolError("unknown opcode %d" % opcode)
