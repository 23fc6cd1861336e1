"""Every request a peer received, in arrival order, for tests to inspect."""

import base64
import time


class RequestLog:
    def __init__(self):
        self._entries = []
        self._seq = 0

    def add(self, peer, request, rule_id):
        self._seq += 1
        entry = {
            "seq": self._seq,
            "time": round(time.time(), 6),
            "peer": peer,
            "method": request.method,
            "path": request.target,
            "headers": request.header_map(),
            "chunked": request.chunked,
            "rule": rule_id,
        }
        try:
            entry["body"] = request.body.decode("utf-8")
        except UnicodeDecodeError:
            entry["body_base64"] = base64.b64encode(request.body).decode("ascii")
        self._entries.append(entry)

    def entries(self, peer=None):
        return [e for e in self._entries if peer is None or e["peer"] == peer]

    def clear(self, peer=None):
        self._entries = [e for e in self._entries if peer is not None and e["peer"] != peer]
