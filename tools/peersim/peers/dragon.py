"""The static-data services: Data Dragon (versions list, catalogue documents,
images), CommunityDragon (champion game-data documents, images) and Riot's
developer documentation host (the queue list).

Documents are the real public files in tests/data/real/, served as they
are, whatever version or locale the path names. Images are made up: a PNG
signature, the request path and filler, so every path has its own bytes.
Anything else answers 404 with an HTML page, as the real hosts do. The
version list comes first from --ddragon-version; scripts switch it between
calls (`{"peer": "ddragon", "path": "/api/versions.json", "json": [...]}`)
and add faults (404 with HTML, 204, redirects, truncated bodies, stalls).
"""

import colorsys
import hashlib
import json
import os
import re
import struct
import zlib

from core.http11 import Response
from core.peer import Peer, route

_HERE = os.path.dirname(os.path.abspath(__file__))
_DEFAULT_DATA = os.path.normpath(os.path.join(_HERE, "..", "..", "..", "tests", "data", "real"))

_VERSION = re.compile(r"^[0-9]+(\.[0-9]+)*$")
_IMAGE = re.compile(r"\.(png|jpg|jpeg|svg|webp)$", re.IGNORECASE)
_PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"

# Data Dragon document name -> file in the data folder.
_DDRAGON_DOCS = {
    "summoner.json": "ddragon-15.12.1-pt_BR-summoner.json",
    "item.json": "ddragon-15.12.1-pt_BR-item.json",
    "runesReforged.json": "ddragon-15.12.1-pt_BR-runesReforged.json",
    "champion.json": "ddragon-15.12.1-pt_BR-champion.json",
}
_CDRAGON_CHAMPIONS = {
    "110": "cdragon-v1-champions-110_Varus_2021.json",
    "-1": "cdragon-v1-champions-minus1_None_2021.json",
}
_GAME_DATA = "/latest/plugins/rcp-be-lol-game-data/global/default/"


def _not_found():
    body = b"<html><head><title>404 Not Found</title></head><body><h1>Not Found</h1></body></html>"
    return Response(404, [("Content-Type", "text/html")], body)


def _image(path, size, drawn=False):
    if drawn and not path.lower().endswith(".svg"):
        # A browser sniffs the bytes, so a drawn PNG shows under any image name.
        return Response(200, [("Content-Type", "image/png")], _drawn_png(path))
    head = _PNG_SIGNATURE + path.encode("utf-8") + b"\n"
    filler = (b"peersim image " * (size // 14 + 1))[: max(0, size - len(head))]
    ctype = "image/svg+xml" if path.endswith(".svg") else "image/jpeg" if path.endswith(".jpg") else "image/png"
    return Response(200, [("Content-Type", ctype)], head + filler)


def _drawn_png(path, side=64):
    """A picture a browser draws: a tile in a colour of the path's own, with a
    lighter ring, so that different icons look different on a screen."""
    digest = hashlib.sha256(path.encode("utf-8")).digest()
    hue = digest[0] / 255.0
    dark = [round(c * 255) for c in colorsys.hls_to_rgb(hue, 0.30, 0.55)]
    light = [round(c * 255) for c in colorsys.hls_to_rgb((hue + 0.08) % 1.0, 0.62, 0.65)]
    centre, outer, inner = (side - 1) / 2.0, side * 0.40, side * 0.26
    rows = bytearray()
    for y in range(side):
        rows.append(0)  # no filter
        for x in range(side):
            d = ((x - centre) ** 2 + (y - centre) ** 2) ** 0.5
            rows.extend(light if inner <= d <= outer else dark)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)
    return _PNG_SIGNATURE + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows))) + chunk(b"IEND", b"")


class _StaticHost(Peer):
    """What the three hosts share: the data folder, and an optional
    certificate name that does not match 127.0.0.1 (to test refusal)."""

    @classmethod
    def add_arguments(cls, parser):
        if getattr(parser, "_dragon_args", False):
            return
        parser._dragon_args = True
        parser.add_argument("--dragon-data", default=_DEFAULT_DATA,
                            help="folder of the real static-data files")
        parser.add_argument("--dragon-cert-name", default=None,
                            help="give the static-data hosts a certificate for this DNS name only")
        parser.add_argument("--dragon-image-bytes", type=int, default=2048,
                            help="size of a made-up image")
        parser.add_argument("--dragon-drawn-images", action="store_true",
                            help="images are small pictures a browser draws (the demo) instead of made-up bytes")
        parser.add_argument("--ddragon-version", default="15.12.1",
                            help="the version Data Dragon lists first")

    def server_names(self):
        if self.args.dragon_cert_name:
            return (), (self.args.dragon_cert_name,)
        return super().server_names()

    def _file(self, name):
        with open(os.path.join(self.args.dragon_data, name), "rb") as f:
            return f.read()

    def _document(self, name):
        return Response(200, [("Content-Type", "application/json")], self._file(name))


class DataDragon(_StaticHost):
    name = "ddragon"

    @route("GET", "/api/versions.json")
    def versions(self, request):
        listed = json.loads(self._file("ddragon-versions_2021-02.json"))
        first = self.args.ddragon_version
        return Response.json([first] + [v for v in listed if v != first])

    @route("GET", "/cdn/", prefix=True)
    def cdn(self, request):
        parts = request.path.split("/")[2:]  # after "/cdn/"
        # /cdn/{version}/data/{locale}/{document}
        if len(parts) == 4 and parts[1] == "data" and _VERSION.match(parts[0]) and parts[3] in _DDRAGON_DOCS:
            return self._document(_DDRAGON_DOCS[parts[3]])
        # /cdn/{version}/img/{kind}/{file}
        if len(parts) == 4 and parts[1] == "img" and _VERSION.match(parts[0]) and _IMAGE.search(parts[3]):
            return _image(request.path, self.args.dragon_image_bytes, self.args.dragon_drawn_images)
        # /cdn/img/champion/{splash,loading}/{file}, /cdn/img/perk-images/Styles/...
        if len(parts) >= 3 and parts[0] == "img" and _IMAGE.search(request.path) and "" not in parts:
            return _image(request.path, self.args.dragon_image_bytes, self.args.dragon_drawn_images)
        return _not_found()


class CommunityDragon(_StaticHost):
    name = "cdragon"

    @route("GET", "/latest/", prefix=True)
    def latest(self, request):
        path = request.path
        champions = _GAME_DATA + "v1/champions/"
        if path.startswith(champions) and path.endswith(".json"):
            champion = path[len(champions):-len(".json")]
            if champion in _CDRAGON_CHAMPIONS:
                return self._document(_CDRAGON_CHAMPIONS[champion])
            return _not_found()
        if path.startswith("/latest/plugins/") and _IMAGE.search(path) and "//" not in path:
            return _image(path, self.args.dragon_image_bytes, self.args.dragon_drawn_images)
        return _not_found()


class RiotDocs(_StaticHost):
    name = "riot_docs"

    @route("GET", "/docs/lol/queues.json")
    def queues(self, request):
        return self._document("riot-docs-queues_2025-01.json")
