"""The maker's Riot-API relay: accounts by Riot ID, summoners by region and
puuid, the search across regions, ranked entries, match ids and matches, all
under /v1/ and all behind `Authorization: Bearer <key>`.

Its players come from a world file (tests/fixtures/riot/relay/world.json by
default). Entries written {"real": NAME} are read from the real samples in
tests/data/real and served byte for byte as found (CRLF, indentation and
all), so the program's readers meet real documents; {"real": NAME, "set":
{POINTER: VALUE}} is that sample with the members at those JSON pointers
replaced (a match derived from a real one, served compact). Faults (statuses, bodies,
stalls, dropped connections) come from the control API's rules like for every
peer.
"""

import json
import os
import sys
import urllib.parse

from core.http11 import Response
from core.peer import Peer, route

_REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
DEFAULT_WORLD = os.path.join(_REPO, "tests", "fixtures", "riot", "relay", "world.json")
DEFAULT_REAL = os.path.join(_REPO, "tests", "data", "real")
# 64 lower-case hex digits, like the real key; tests may pass their own.
DEFAULT_KEY = "7e57" * 16

# The platforms the relay routes by, searched in this order by /v1/find/.
REGIONS = ("BR1", "EUN1", "EUW1", "JP1", "KR", "LA1", "LA2", "ME1", "NA1", "OC1", "PH2", "RU", "SG2",
           "TH2", "TR1", "TW2", "VN2")


def _not_found():
    return Response.json({"status": {"message": "Data not found", "status_code": 404}}, 404)


def _raw(body):
    return Response(200, [("Content-Type", "application/json;charset=utf-8")], body)


def _with_members(value, members):
    """A copy of value with each JSON pointer's member set (its parents must exist)."""
    value = json.loads(json.dumps(value))
    for pointer, member in members.items():
        keys = [k.replace("~1", "/").replace("~0", "~") for k in pointer.split("/")[1:]]
        parent = value
        for k in keys[:-1]:
            parent = parent[int(k)] if isinstance(parent, list) else parent[k]
        if isinstance(parent, list):
            parent[int(keys[-1])] = member
        else:
            parent[keys[-1]] = member
    return value


class Document:
    """A JSON value with the bytes it is served as."""

    def __init__(self, value, raw):
        self.value, self.raw = value, raw

    @classmethod
    def of(cls, value):
        return cls(value, json.dumps(value, separators=(",", ":"), ensure_ascii=False).encode("utf-8"))


class RiotRelay(Peer):
    name = "riot_relay"

    @classmethod
    def program_settings(cls, url, ca_pem):
        return {"riot_relay_base_url": url}

    @classmethod
    def add_arguments(cls, parser):
        parser.add_argument("--riot-relay-key", default=DEFAULT_KEY,
                            help="the Bearer key the relay accepts (default %(default)s)")
        parser.add_argument("--riot-relay-world", default=DEFAULT_WORLD, metavar="FILE",
                            help="the relay's players (default tests/fixtures/riot/relay/world.json)")
        parser.add_argument("--riot-relay-real", default=DEFAULT_REAL, metavar="DIR",
                            help="where {\"real\": NAME} entries are read from (default tests/data/real)")

    def __init__(self, args, tmpdir):
        super().__init__(args, tmpdir)
        self.key = args.riot_relay_key
        self._load(args.riot_relay_world, args.riot_relay_real)

    # ---- the world ----

    def _load(self, world_path, real_dir):
        with open(world_path, encoding="utf-8") as f:
            world = json.load(f)

        def doc(entry):
            if isinstance(entry, dict) and set(entry) == {"real", "set"}:
                sample = doc({"real": entry["real"]})
                return sample and Document.of(_with_members(sample.value, entry["set"]))
            if isinstance(entry, dict) and set(entry) == {"real"}:
                path = os.path.join(real_dir, entry["real"])
                try:
                    with open(path, "rb") as f:
                        raw = f.read()
                except OSError:
                    print("[peersim] riot_relay: real sample %s is missing; left out" % entry["real"],
                          file=sys.stderr, flush=True)
                    return None
                return Document(json.loads(raw.decode("utf-8")), raw)
            return Document.of(entry)

        self.accounts = [d for d in map(doc, world.get("accounts", [])) if d]
        self.summoners = {region.upper(): players for region, players in world.get("summoners", {}).items()}
        self.entries = {p: d for p, d in ((p, doc(e)) for p, e in world.get("league_entries", {}).items()) if d}
        self.match_ids = {p: d for p, d in ((p, doc(e)) for p, e in world.get("match_ids", {}).items()) if d}
        self.matches = [d for d in map(doc, world.get("matches", [])) if d]
        self.match_by_id = {m.value["metadata"]["matchId"]: m for m in self.matches}

    def _account(self, game_name, tag_line):
        # Riot IDs match without regard to case; the answer spells them as stored.
        for a in self.accounts:
            v = a.value
            if v["gameName"].casefold() == game_name.casefold() and v["tagLine"].casefold() == tag_line.casefold():
                return a
        return None

    def _player_matches(self, puuid, queue):
        found = [m for m in self.matches if puuid in m.value["metadata"]["participants"]]
        if queue is not None:
            found = [m for m in found if m.value["info"].get("queueId") == queue]
        found.sort(key=lambda m: -m.value["info"].get("gameCreation", 0))
        return found

    # ---- the routes ----

    @route("GET", "/v1/", prefix=True)
    def v1(self, request):
        # Exactly one Authorization header, holding exactly the key.
        auth = [v for n, v in request.headers if n.lower() == "authorization"]
        if not auth:
            return Response.json({"status": {"message": "Unauthorized", "status_code": 401}}, 401)
        if auth != ["Bearer " + self.key]:
            return Response.json({"status": {"message": "Forbidden", "status_code": 403}}, 403)
        # Split the raw path first, so an encoded "/" stays inside its segment.
        try:
            parts = [urllib.parse.unquote(p, errors="strict") for p in request.path.split("/")[2:]]
            params = {k: int(v) for k, v in request.params().items() if k in ("start", "count", "queue")}
        except ValueError:  # UnicodeDecodeError too
            return Response.json({"status": {"message": "Bad request - invalid path or query", "status_code": 400}}, 400)
        return self._dispatch(parts, params)

    def _dispatch(self, parts, params):
        if parts[:2] == ["account", "by-riot-id"] and len(parts) == 4:
            account = self._account(parts[2], parts[3])
            return _raw(account.raw) if account else _not_found()
        if parts[:1] == ["find"] and len(parts) == 3:
            return self._find(parts[1], parts[2])
        # Every other route starts with its platform.
        routes = {
            ("summoner", "by-puuid"): 4,
            ("league", "entries"): 5,
            ("matches", "ids"): 5,
            ("matches", "by-puuid"): 4,
        }
        region_at = routes.get(tuple(parts[:2]))
        if region_at is None and parts[:1] == ["matches"] and len(parts) == 3:
            region_at = 3
        if region_at is None or len(parts) != region_at:
            return Response.json({"status": {"message": "Not found - no such route", "status_code": 404}}, 404)
        region = parts[-2]
        if region not in REGIONS:
            return Response.json({"status": {"message": "Bad request - unknown region", "status_code": 400}}, 400)
        last = parts[-1]
        if parts[0] == "summoner":
            summoner = self.summoners.get(region, {}).get(last)
            if summoner is None:
                return _not_found()
            return Response.json(dict(summoner, puuid=last))
        if parts[0] == "league":
            entries = self.entries.get(last)
            return _raw(entries.raw) if entries else Response.json([])
        if parts[1] == "ids":
            listed = self.match_ids.get(last)
            ids = listed.value if listed else [m.value["metadata"]["matchId"]
                                               for m in self._player_matches(last, params.get("queue"))]
            return Response.json(self._window(ids, params))
        if parts[1] == "by-puuid":
            page = self._window(self._player_matches(last, params.get("queue")), params)
            return _raw(b"[" + b",".join(m.raw for m in page) + b"]")
        match = self.match_by_id.get(last)
        return _raw(match.raw) if match else _not_found()

    @staticmethod
    def _window(items, params):
        start = max(params.get("start", 0), 0)
        count = max(params.get("count", 20), 0)
        return items[start:start + count]

    def _find(self, game_name, tag_line):
        account = self._account(game_name, tag_line)
        if account is None:
            return _not_found()
        v = account.value
        for region in REGIONS:
            summoner = self.summoners.get(region, {}).get(v["puuid"])
            if summoner is not None:
                return Response.json({
                    "puuid": v["puuid"], "gameName": v["gameName"], "tagLine": v["tagLine"],
                    "summonerLevel": summoner["summonerLevel"], "profileIconId": summoner["profileIconId"],
                    "region": region,
                })
        return _not_found()
