"""The static-data services: Data Dragon (versions list, catalogue documents,
images), CommunityDragon (champion game-data documents, images) and Riot's
developer documentation host (the queue list).

Documents are the real public files in tests/data/real/, served as they
are: each locale answers its own files (en_US those of 15.15.1, pt_BR those
of 15.12.1) whatever version the path names, and a locale with no files 404s,
as the real host answers a path it has no file for. Images are made up: a
PNG signature, the request path and filler, so every path has its own bytes;
or, with --dragon-drawn-images, a tile with a short label from the name of
what it shows. Anything else answers 404 with an HTML page, as the real
hosts do. The version list comes first from --ddragon-version; scripts
switch it between calls (`{"peer": "ddragon", "path": "/api/versions.json",
"json": [...]}`) and add faults (404 with HTML, 204, redirects, truncated
bodies, stalls).
"""

import json
import os
import re

from core.http11 import Response
from core.peer import Peer, route
from core.tiles import PNG_SIGNATURE, label_of, tile_png, tile_svg

_HERE = os.path.dirname(os.path.abspath(__file__))
_DEFAULT_DATA = os.path.normpath(os.path.join(_HERE, "..", "..", "..", "tests", "data", "real"))

_VERSION = re.compile(r"^[0-9]+(\.[0-9]+)*$")
_IMAGE = re.compile(r"\.(png|jpg|jpeg|svg|webp)$", re.IGNORECASE)

# Data Dragon: locale -> document name -> file in the data folder.
_DDRAGON_DOCS = {
    locale: {doc: "ddragon-%s-%s-%s" % (version, locale, doc) for doc in
             ("summoner.json", "item.json", "runesReforged.json", "champion.json")}
    for locale, version in (("en_US", "15.15.1"), ("pt_BR", "15.12.1"))
}
# The English names label the drawn pictures.
_NAMES_LOCALE = "en_US"
_CDRAGON_CHAMPIONS = {
    "110": "cdragon-v1-champions-110_Varus_2021.json",
    "-1": "cdragon-v1-champions-minus1_None_2021.json",
    "7": "cdragon-v1-champions-7_LeBlanc_2021.json",
    "145": "cdragon-v1-champions-145_KaiSa_2021.json",
    "157": "cdragon-v1-champions-157_Yasuo_2021.json",
    "222": "cdragon-v1-champions-222_Jinx_2021.json",
    "412": "cdragon-v1-champions-412_Thresh_2021.json",
}
_GAME_DATA = "/latest/plugins/rcp-be-lol-game-data/global/default/"
# Stat shards have no name in any document the hosts serve.
_STAT_MODS = {"adaptiveforce": "AF", "attackspeed": "AS", "cdrscaling": "AH", "healthscaling": "HP",
              "healthplus": "HP+", "armor": "AR", "magicres": "MR", "movementspeed": "MS", "tenacity": "TEN"}


def _not_found():
    body = b"<html><head><title>404 Not Found</title></head><body><h1>Not Found</h1></body></html>"
    return Response(404, [("Content-Type", "text/html")], body)


def _image(path, size, label=None):
    """A drawn tile when a label is given (a browser sniffs the bytes, so it
    shows under any image name), else made-up bytes of the path's own."""
    if label is not None and path.lower().endswith(".svg"):
        return Response(200, [("Content-Type", "image/svg+xml")], tile_svg(label[0], label[1]))
    if label is not None:
        return Response(200, [("Content-Type", "image/png")], tile_png(label[0], label[1]))
    head = PNG_SIGNATURE + path.encode("utf-8") + b"\n"
    filler = (b"peersim image " * (size // 14 + 1))[: max(0, size - len(head))]
    ctype = "image/svg+xml" if path.endswith(".svg") else "image/jpeg" if path.endswith(".jpg") else "image/png"
    return Response(200, [("Content-Type", ctype)], head + filler)


class _Names:
    """What each picture shows, by its file name, from the English documents
    and the champion documents the hosts serve: a picture's label and colour."""

    def __init__(self, host):
        self.champions, self.files = {}, {}
        docs = _DDRAGON_DOCS[_NAMES_LOCALE]
        champions = json.loads(host._file(docs["champion.json"]))["data"]
        for c in champions.values():
            self.champions[c["key"]] = c["name"]
            self.files[c["id"].lower()] = c["name"]
        for key, item in json.loads(host._file(docs["item.json"]))["data"].items():
            self.files["item:" + key] = item["name"]
        for spell in json.loads(host._file(docs["summoner.json"]))["data"].values():
            self.files[_stem(spell["image"]["full"])] = spell["name"]
        for tree in json.loads(host._file(docs["runesReforged.json"])):
            self.files[_stem(tree["icon"])] = tree["name"]
            for slot in tree["slots"]:
                for rune in slot["runes"]:
                    self.files[_stem(rune["icon"])] = rune["name"]
        self.abilities = {}
        for _, text in host._champion_documents():
            doc = json.loads(text)
            owner = doc.get("name") or "?"
            parts = [("P", doc.get("passive") or {})] + [((s.get("spellKey") or "?").upper(), s) for s in doc.get("spells", [])]
            for key, part in parts:
                if part.get("abilityIconPath"):
                    self.abilities[_stem(part["abilityIconPath"])] = (key, owner + " " + key)

    def label(self, path):
        """(label, colour seed) of an image path."""
        parts = path.lower().split("/")
        stem = _stem(parts[-1])
        if "champion-icons" in parts:
            name = self.champions.get(stem)
            if name:
                return label_of(name), name
        if "item" in parts:
            name = self.files.get("item:" + stem)
            if name:
                return label_of(name), name
        if stem in self.abilities:
            return self.abilities[stem]
        if "statmods" in parts:
            for word, text in _STAT_MODS.items():
                if word in stem:
                    return text, stem
        if "ranked-mini-crests" in parts or "rcp-fe-lol-shared-components" in parts:
            return stem[:4].upper(), stem  # a ranked tier: GOLD, PLAT, EMER, ...
        if "profileicon" in parts and stem.isdigit():
            return stem[-4:], stem
        name = self.files.get(stem) or self.files.get(stem.split("_")[0])
        if name:
            return label_of(name), name
        return label_of(re.sub(r"([a-z])([A-Z])", r"\1 \2", parts[-1].rsplit(".", 1)[0])), stem


def _stem(path):
    """A file name without folders and extension, lower-cased."""
    return path.rsplit("/", 1)[-1].rsplit(".", 1)[0].lower()


class _StaticHost(Peer):
    """What the three hosts share: the data folder, the drawn pictures'
    names, and an optional certificate name that does not match 127.0.0.1
    (to test refusal)."""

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
                            help="images are small labelled pictures a browser draws (the demo) instead of made-up bytes")
        parser.add_argument("--ddragon-version", default="15.12.1",
                            help="the version Data Dragon lists first")
        parser.add_argument("--cdragon-champions", default=None, metavar="DIR",
                            help="a folder of more CommunityDragon champion documents, {id}.json (the demo's made-here ones)")

    def server_names(self):
        if self.args.dragon_cert_name:
            return (), (self.args.dragon_cert_name,)
        return super().server_names()

    def _file(self, name):
        with open(os.path.join(self.args.dragon_data, name), "rb") as f:
            return f.read()

    def _document(self, name):
        return Response(200, [("Content-Type", "application/json")], self._file(name))

    def _champion_document(self, champion):
        """The bytes of a champion's document: the real one, else one of the extra folder, else None."""
        if champion in _CDRAGON_CHAMPIONS:
            return self._file(_CDRAGON_CHAMPIONS[champion])
        extra = self.args.cdragon_champions
        if extra and re.fullmatch(r"-?[0-9]+", champion):
            path = os.path.join(extra, champion + ".json")
            if os.path.isfile(path):
                with open(path, "rb") as f:
                    return f.read()
        return None

    def _champion_documents(self):
        ids = list(_CDRAGON_CHAMPIONS)
        extra = self.args.cdragon_champions
        if extra and os.path.isdir(extra):
            ids += sorted(n[:-len(".json")] for n in os.listdir(extra) if n.endswith(".json"))
        for champion in ids:
            text = self._champion_document(champion)
            if text is not None:
                yield champion, text

    def _image(self, path):
        label = None
        if self.args.dragon_drawn_images:
            names = getattr(self, "_names", None)
            if names is None:
                names = self._names = _Names(self)
            label = names.label(path)
        return _image(path, self.args.dragon_image_bytes, label)


class DataDragon(_StaticHost):
    name = "ddragon"

    @classmethod
    def program_settings(cls, url, ca_pem):
        return {"ddragon_base_url": url}

    @route("GET", "/api/versions.json")
    def versions(self, request):
        listed = json.loads(self._file("ddragon-versions_2021-02.json"))
        first = self.args.ddragon_version
        return Response.json([first] + [v for v in listed if v != first])

    @route("GET", "/cdn/", prefix=True)
    def cdn(self, request):
        parts = request.path.split("/")[2:]  # after "/cdn/"
        # /cdn/{version}/data/{locale}/{document}
        if len(parts) == 4 and parts[1] == "data" and _VERSION.match(parts[0]):
            docs = _DDRAGON_DOCS.get(parts[2], {})
            return self._document(docs[parts[3]]) if parts[3] in docs else _not_found()
        # /cdn/{version}/img/{kind}/{file}
        if len(parts) == 4 and parts[1] == "img" and _VERSION.match(parts[0]) and _IMAGE.search(parts[3]):
            return self._image(request.path)
        # /cdn/img/champion/{splash,loading}/{file}, /cdn/img/perk-images/Styles/...
        if len(parts) >= 3 and parts[0] == "img" and _IMAGE.search(request.path) and "" not in parts:
            return self._image(request.path)
        return _not_found()


class CommunityDragon(_StaticHost):
    name = "cdragon"

    @classmethod
    def program_settings(cls, url, ca_pem):
        return {"cdragon_base_url": url}

    @route("GET", "/latest/", prefix=True)
    def latest(self, request):
        path = request.path
        champions = _GAME_DATA + "v1/champions/"
        if path.startswith(champions) and path.endswith(".json"):
            text = self._champion_document(path[len(champions):-len(".json")])
            if text is None:
                return _not_found()
            return Response(200, [("Content-Type", "application/json")], text)
        if path.startswith("/latest/plugins/") and _IMAGE.search(path) and "//" not in path:
            return self._image(path)
        return _not_found()


class RiotDocs(_StaticHost):
    name = "riot_docs"

    @classmethod
    def program_settings(cls, url, ca_pem):
        return {"queues_url": url + "/docs/lol/queues.json"}

    @route("GET", "/docs/lol/queues.json")
    def queues(self, request):
        return self._document("riot-docs-queues_2025-01.json")
