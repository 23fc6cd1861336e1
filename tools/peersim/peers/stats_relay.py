"""The statistics relay: the maker's service that serves champion statistics
drawn from Lolalytics. Every statistics route wants exactly one X-API-Key
header holding the relay key; the answers are small documents from
stats_relay_fixtures/, with the request's champion, lane, tier, region and
patch filled in. Scripts add statuses, bodies, stalls and faults.

Routes (GET):
  /tierlist                          ?tier= &region= &lane=  (lane filters the rows, numbered again in their order)
  /champions                         the champion list (a bare JSON array)
  /champion/{slug}                   ?queue= &tier= &region= &lane=
  /champion/{slug}/build             ?tier= &region= &lane=
  /champion/{slug}/counters          ?tier= &region= &lane=
  /champion/{slug}/vs/{opponent}/build  ?tier= &region= &lane= &vslane= &patch=  (all required)
  /champion/{slug}/synergy           ?tier= &region= &lane= &patch=  (all required)
  /_peersim/handshakes               no key: {"handshakes": n}, the TLS handshakes
                                     begun on this peer's port since start
A wrong or missing key answers 401, an unknown champion 404 "no such champion".
"""

import copy
import json
import os
import urllib.parse

from core.certs import CountingAuthority
from core.http11 import Response
from core.peer import Peer, route

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "stats_relay_fixtures")
# The key the relay accepts unless --stats-relay-key names another; a test
# value, never a real one.
DEFAULT_KEY = "5eed" * 16
DEFAULT_PATCH = "15.12"


def _load(name):
    with open(os.path.join(FIXTURES, name + ".json"), encoding="utf-8") as f:
        return json.load(f)


def _text(status, text):
    return Response(status, [("Content-Type", "text/plain; charset=utf-8")], text.encode("utf-8"))


class StatsRelay(Peer):
    name = "stats_relay"

    @classmethod
    def program_settings(cls, url, ca_pem):
        return {"stats_relay_base_url": url}

    @classmethod
    def add_arguments(cls, parser):
        parser.add_argument("--stats-relay-key", default=DEFAULT_KEY, metavar="KEY",
                            help="the X-API-Key the statistics relay accepts")
        parser.add_argument("--stats-relay-fixtures", metavar="DIR",
                            help="a folder whose documents replace the built-in ones (champions, tierlist, ...) and "
                                 "whose champion/, synergy/ and opponent_build/ hold documents of single champions "
                                 "({slug}.json or one per lane, {slug}/{lane}.json; {slug}-vs-{opponent}.json); "
                                 "e.g. stats_relay_fixtures/draft, demo/stats")

    def __init__(self, args, tmpdir):
        super().__init__(args, tmpdir)
        self.key = args.stats_relay_key
        self.handshakes = 0
        self.champions = _load("champions")
        self.by_slug = {c["slug"]: c for c in self.champions}
        self.docs = {n: _load(n) for n in ("tierlist", "champion", "build", "counters", "opponent_build", "synergy")}
        self.overlay = getattr(args, "stats_relay_fixtures", None)
        if self.overlay:
            for n in list(self.docs) + ["champions"]:
                path = os.path.join(self.overlay, n + ".json")
                if os.path.isfile(path):
                    with open(path, encoding="utf-8") as f:
                        doc = json.load(f)
                    if n == "champions":
                        self.champions = doc
                        self.by_slug = {c["slug"]: c for c in doc}
                    else:
                        self.docs[n] = doc

    def authority(self, default):
        return CountingAuthority(default, self)

    # ---- helpers ----

    def _doc(self, kind, name, lane=None):
        """The overlay's document of one champion (or pairing) when it has one, else the kind's own.
        An overlay with a folder for the champion holds one document per lane (kind/{slug}/{lane}.json):
        a lane without one is None, a lane the champion has no figures for."""
        if self.overlay:
            folder = os.path.join(self.overlay, kind, name)
            if os.path.isdir(folder):
                path = os.path.join(folder, "%s.json" % lane)
                if lane is None or not os.path.isfile(path):
                    return None
                with open(path, encoding="utf-8") as f:
                    return json.load(f)
            path = os.path.join(self.overlay, kind, name + ".json")
            if os.path.isfile(path):
                with open(path, encoding="utf-8") as f:
                    return json.load(f)
        return copy.deepcopy(self.docs[kind])

    def _key_problem(self, request):
        keys = [v for n, v in request.headers if n.lower() == "x-api-key"]
        if len(keys) != 1 or keys[0] != self.key:
            return Response.error(401, "missing or wrong X-API-Key")
        return None

    def _echo(self, doc, request, champion, names=("tier", "region", "lane")):
        params = request.params()
        doc["champion"] = dict(doc.get("champion", {}), id=champion["id"])
        if "name" in doc["champion"]:
            doc["champion"]["name"] = champion["name"]
        doc["lane"] = champion["lane"]
        for n in names:
            if params.get(n):
                doc[n] = params[n]
        return doc

    # ---- routes ----

    @route("GET", "/_peersim/handshakes")
    def count(self, request):
        return Response.json({"handshakes": self.handshakes})

    @route("GET", "/tierlist")
    def tierlist(self, request):
        problem = self._key_problem(request)
        if problem:
            return problem
        params = request.params()
        doc = copy.deepcopy(self.docs["tierlist"])
        lane = params.get("lane")
        if lane and lane != "all":
            rows = [r for r in doc["champions"] if r["lane"] == lane]
            for i, r in enumerate(sorted(rows, key=lambda r: r["rank"]), 1):
                r["rank"] = i
            doc["champions"] = rows
            doc["totalGames"] = sum(r["games"] for r in rows)
        doc["tier"] = params.get("tier") or "emerald_plus"
        doc["region"] = params.get("region") or "all"
        doc["lane"] = lane or "all"
        return Response.json(doc)

    @route("GET", "/champions")
    def champions_list(self, request):
        return self._key_problem(request) or Response.json(
            [{"id": c["id"], "name": c["name"], "slug": c["slug"]} for c in self.champions])

    @route("GET", "/champion/", prefix=True)
    def champion(self, request):
        problem = self._key_problem(request)
        if problem:
            return problem
        # Split before decoding: an encoded "/" stays inside its segment.
        parts = [urllib.parse.unquote(p) for p in request.path[len("/champion/"):].split("/")]
        champion = self.by_slug.get(parts[0])
        if champion is None:
            return _text(404, "no such champion")
        rest = parts[1:]
        # Without a lane the relay answers for the champion's main lane.
        lane = request.params().get("lane") or champion["lane"]
        page = self._doc("champion", champion["slug"], lane)
        if page is None:
            page = {"champion": {"id": champion["id"], "name": champion["name"]}, "queue": "ranked", "patch": DEFAULT_PATCH}
        if rest == []:
            doc = self._echo(page, request, champion, ("queue", "tier", "region", "lane"))
            return Response.json(doc)
        if rest in (["build"], ["counters"]):
            doc = copy.deepcopy(self.docs[rest[0]])
            if self.overlay and os.path.isdir(os.path.join(self.overlay, "champion", champion["slug"])):
                # A world of one document per lane: the build and counters are the page's own.
                doc = {k: page[k] for k in page if k in self.docs["build"] or k == "champion"}
                if rest == ["counters"]:
                    doc = {k: doc[k] for k in ("champion", "lane", "tier", "region", "patch") if k in doc}
                    doc["counters"] = page.get("weakAgainst", [])
            return Response.json(self._echo(doc, request, champion))
        if rest == ["synergy"]:
            def synergy():
                doc = self._doc("synergy", champion["slug"], request.params()["lane"])
                if doc is None:
                    doc = {"queue": "ranked", "champion": {"id": champion["id"]}, "synergyStatsByRole": {}}
                return self._echo(doc, request, champion, ("tier", "region", "lane", "patch"))
            return self._with_all(request, ("tier", "region", "lane", "patch"), synergy)
        if len(rest) == 3 and rest[0] == "vs" and rest[2] == "build":
            opponent = self.by_slug.get(rest[1])
            if opponent is None:
                return _text(404, "no such champion")

            def build():
                doc = self._echo(self._doc("opponent_build", "%s-vs-%s" % (champion["slug"], opponent["slug"])), request, champion,
                                 ("tier", "region", "lane", "patch"))
                doc["opponent"] = {"id": opponent["id"]}
                doc["opponentLane"] = request.params()["vslane"]
                return doc
            return self._with_all(request, ("tier", "region", "lane", "vslane", "patch"), build)
        return Response.error(404, "no such route")

    def _with_all(self, request, names, make):
        params = request.params()
        for n in names:
            if n not in params:
                return Response.error(400, "missing query parameter %s" % n)
        return Response.json(make())
