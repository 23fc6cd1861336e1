"""The maker's update host: "/latest.json" describes the newest release that a
control call published, and each release's package is served under
/releases/{version}/. Faults come from rules as for every peer, plus one of
its own: a package that stalls half-way through its body."""

import asyncio
import base64
import os

from core.http11 import Response, Takeover
from core.peer import ControlError, Peer, route

PLATFORM = "linux-x86_64"
_PUBLISH_KEYS = {"action", "version", "notes", "pub_date", "package_base64", "package_file", "package_size",
                 "signature", "platform", "url", "stall_mid_body"}


class UpdateHost(Peer):
    name = "update_host"

    @classmethod
    def program_settings(cls, url, ca_pem):
        return {"updater_endpoint": url + "/latest.json"}

    def __init__(self, args, tmpdir):
        super().__init__(args, tmpdir)
        self.releases = []  # oldest first; the last one is "latest"
        self.downloads = 0

    def _base(self):
        return "https://127.0.0.1:%d" % self.ports[self.name]

    def _manifest(self, release):
        entry = {"url": release["url"], "signature": release["signature"]}
        manifest = {"version": release["version"]}
        if release["notes"] is not None:
            manifest["notes"] = release["notes"]
        if release["pub_date"] is not None:
            manifest["pub_date"] = release["pub_date"]
        if release["platform"] is None:
            manifest.update(entry)
        else:
            manifest["platforms"] = {release["platform"]: entry}
        return manifest

    @route("GET", "/latest.json")
    def latest(self, request):
        if not self.releases:
            return Response.error(404, "nothing published")
        return Response.json(self._manifest(self.releases[-1]))

    @route("GET", "/releases/", prefix=True)
    def package(self, request):
        for release in self.releases:
            if request.path == release["path"]:
                self.downloads += 1
                body = release["bytes"]
                if release["stall_mid_body"]:
                    return Takeover(_stall_mid_body(body))
                return Response(200, [("Content-Type", "application/octet-stream")], body)
        return Response.error(404, "no such package")

    async def control(self, body):
        action = body.get("action")
        if action == "publish":
            return self._publish(body)
        if action == "clear":
            self.releases = []
            self.downloads = 0
            return self._describe()
        if action == "describe":
            return self._describe()
        raise ControlError("action must be publish, clear or describe")

    def _describe(self):
        return {"releases": [r["version"] for r in self.releases], "downloads": self.downloads,
                "latest": self._manifest(self.releases[-1]) if self.releases else None}

    def _publish(self, body):
        unknown = sorted(set(body) - _PUBLISH_KEYS)
        if unknown:
            raise ControlError("unknown member %s" % unknown[0])
        version = body.get("version")
        if not isinstance(version, str) or not version or "/" in version:
            raise ControlError("version must be a text without '/'")
        given = [k for k in ("package_base64", "package_file", "package_size") if k in body]
        if len(given) != 1:
            raise ControlError("give one of package_base64, package_file, package_size")
        if "package_base64" in body:
            try:
                data = base64.b64decode(body["package_base64"], validate=True)
            except (ValueError, TypeError):
                raise ControlError("package_base64 is not base64") from None
        elif "package_file" in body:
            try:
                with open(body["package_file"], "rb") as f:
                    data = f.read()
            except (OSError, TypeError) as e:
                raise ControlError("cannot read package_file: %s" % e) from None
        else:
            size = body["package_size"]
            if isinstance(size, bool) or not isinstance(size, int) or not 0 <= size <= 512 * 1024 * 1024:
                raise ControlError("package_size must be a byte count up to 512 MiB")
            data = os.urandom(min(size, 4096)) * (size // 4096 + 1)
            data = data[:size]
        signature = body.get("signature", "")
        if not isinstance(signature, str):
            raise ControlError("signature must be a text")
        platform = body.get("platform", PLATFORM)
        if platform is not None and not isinstance(platform, str):
            raise ControlError("platform must be a text or null (the top-level fallback)")
        path = "/releases/%s/quillmere" % version
        url = body.get("url", self._base() + path)
        if not isinstance(url, str):
            raise ControlError("url must be a text")
        stall = body.get("stall_mid_body", False)
        if not isinstance(stall, bool):
            raise ControlError("stall_mid_body must be true or false")
        release = {"version": version, "notes": body.get("notes"), "pub_date": body.get("pub_date"),
                   "bytes": data, "signature": signature, "platform": platform, "url": url, "path": path,
                   "stall_mid_body": stall}
        self.releases = [r for r in self.releases if r["version"] != version] + [release]
        return {"url": url, "size": len(data), "manifest": self._manifest(release)}


def _stall_mid_body(body):
    async def run(request, reader, writer):
        head = ("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                "Content-Length: %d\r\nConnection: close\r\n\r\n" % len(body)).encode("ascii")
        writer.write(head + body[: len(body) // 2])
        await writer.drain()
        # Nothing more, and no close: the client has to notice by itself.
        try:
            while await reader.read(65536):
                pass
        except (ConnectionError, OSError, asyncio.IncompleteReadError):
            pass
    return run
