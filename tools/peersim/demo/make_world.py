#!/usr/bin/env python3
"""Writes the demo's world: one seeded set of champion statistics from which
every reply of the statistics relay is derived, the CommunityDragon champion
documents made here for the champions it shows, and the demo player's season
of matches derived from the real match samples.

    python3 tools/peersim/demo/make_world.py [--out DIR]   (same seed, same files; DIR: beside this script)

Out, beside this script:
  stats/      the statistics relay's documents (--stats-relay-fixtures): champions.json,
              tierlist.json, champion/{slug}/{lane}.json, synergy/{slug}/{lane}.json,
              opponent_build/{slug}-vs-{opponent}.json
  champions/  champion documents in CommunityDragon's shape, {id}.json, for the
              champions with no real document in tests/data/real (--cdragon-champions)
  world.json  the Riot-API relay's world: the demo's two players, their ranked
              entries, the two real matches and eighteen derived from them

Names of champions, items, runes and spells are read from the real en_US
15.15.1 Data Dragon files, so every id resolves against what the static-data
hosts serve. The figures are made up but follow one model (see `World`):
a lane's tiers come from a score of win rate and pick rate against the lane's
average, a pairing's figures are the same seen from either side, and a
champion's figures are the same on every screen that shows them.
"""

import argparse
import copy
import hashlib
import json
import math
import os
import random
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
REAL = os.path.join(REPO, "tests", "data", "real")
SEED = 1515
PATCH = "15.15"
TOTAL_GAMES = 962_418  # ranked games behind the patch's figures
ROLES = ("top", "jungle", "middle", "bottom", "support")
GRADES = ("S+", "S", "S-", "A+", "A", "A-", "B+", "B", "B-", "C+", "C", "C-", "D+", "D", "D-", "E+", "E", "E-")
# Champions with a real CommunityDragon document in tests/data/real.
REAL_DOCUMENTS = {7, 110, 145, 157, 222, 412}

# id, lanes (main first), build kind, skill order, (passive, Q, W, E, R)
CHAMPIONS = [
    (266, ("top",), "conqueror", "QEW", ("Deathbringer Stance", "The Darkin Blade", "Infernal Chains", "Umbral Dash", "World Ender")),
    (86, ("top",), "juggernaut", "EQW", ("Perseverance", "Decisive Strike", "Courage", "Judgment", "Demacian Justice")),
    (122, ("top",), "conqueror", "QEW", ("Hemorrhage", "Decimate", "Crippling Strike", "Apprehend", "Noxian Guillotine")),
    (24, ("top",), "skirmisher", "WEQ", ("Relentless Assault", "Leap Strike", "Empower", "Counter Strike", "Grandmaster-at-Arms")),
    (875, ("top",), "conqueror", "QEW", ("Pit Grit", "Knuckle Down", "Haymaker", "Facebreaker", "The Show Stopper")),
    (164, ("top",), "skirmisher", "QEW", ("Adaptive Defenses", "Precision Protocol", "Tactical Sweep", "Hookshot", "The Hextech Ultimatum")),
    (114, ("top",), "skirmisher", "QEW", ("Duelist's Dance", "Lunge", "Riposte", "Bladework", "Grand Challenge")),
    (54, ("top",), "tank", "QEW", ("Granite Shield", "Seismic Shard", "Thunderclap", "Ground Slam", "Unstoppable Force")),
    (516, ("top",), "tank", "WQE", ("Living Forge", "Volcanic Rupture", "Bellows Breath", "Searing Charge", "Call of the Forge God")),
    (58, ("top",), "conqueror", "QWE", ("Reign of Anger", "Cull the Meek", "Ruthless Predator", "Slice and Dice", "Dominus")),
    (64, ("jungle",), "jungle_fighter", "QWE", ("Flurry", "Sonic Wave", "Safeguard", "Tempest", "Dragon's Rage")),
    (234, ("jungle",), "jungle_fighter", "QEW", ("Sovereign's Domination", "Blade of the Ruined King", "Spectral Maw", "Harrowed Path", "Heartbreaker")),
    (121, ("jungle",), "jungle_assassin", "QWE", ("Unseen Threat", "Taste Their Fear", "Void Spike", "Leap", "Void Assault")),
    (254, ("jungle",), "jungle_fighter", "QEW", ("Blast Shield", "Vault Breaker", "Denting Blows", "Relentless Force", "Cease and Desist")),
    (104, ("jungle",), "jungle_assassin", "QEW", ("New Destiny", "End of the Line", "Smoke Screen", "Quickdraw", "Collateral Damage")),
    (120, ("jungle",), "jungle_fighter", "QWE", ("Warpath", "Rampage", "Spirit of Dread", "Devastating Charge", "Onslaught of Shadows")),
    (59, ("jungle",), "jungle_fighter", "QEW", ("Martial Cadence", "Dragon Strike", "Golden Aegis", "Demacian Standard", "Cataclysm")),
    (56, ("jungle",), "jungle_assassin", "QEW", ("Umbra Blades", "Duskbringer", "Shroud of Darkness", "Unspeakable Horror", "Paranoia")),
    (32, ("jungle",), "jungle_tank", "WEQ", ("Cursed Touch", "Bandage Toss", "Despair", "Tantrum", "Curse of the Sad Mummy")),
    (19, ("jungle",), "jungle_fighter", "QWE", ("Eternal Hunger", "Jaws of the Beast", "Blood Hunt", "Primal Howl", "Infinite Duress")),
    (103, ("middle",), "mage_burst", "QWE", ("Essence Theft", "Orb of Deception", "Fox-Fire", "Charm", "Spirit Rush")),
    (134, ("middle",), "mage_comet", "QWE", ("Transcendent", "Dark Sphere", "Force of Will", "Scatter the Weak", "Unleashed Power")),
    (157, ("middle", "top"), "blade", "QEW", None),
    (238, ("middle",), "assassin", "QEW", ("Contempt for the Weak", "Razor Shuriken", "Living Shadow", "Shadow Slash", "Death Mark")),
    (84, ("middle",), "mage_burst", "QEW", ("Assassin's Mark", "Five Point Strike", "Twilight Shroud", "Shuriken Flip", "Perfect Execution")),
    (245, ("middle",), "mage_burst", "QEW", ("Z-Drive Resonance", "Timewinder", "Parallel Convergence", "Phase Dive", "Chronobreak")),
    (91, ("middle",), "assassin", "WQE", ("Blade's End", "Noxian Diplomacy", "Rake", "Assassin's Path", "Shadow Assault")),
    (61, ("middle",), "mage_comet", "QWE", ("Clockwork Windup", "Command: Attack", "Command: Dissonance", "Command: Protect", "Command: Shockwave")),
    (7, ("middle",), "mage_burst", "WQE", None),
    (1, ("middle",), "mage_burst", "QWE", ("Pyromania", "Disintegrate", "Incinerate", "Molten Shield", "Summon: Tibbers")),
    (777, ("middle",), "blade", "QWE", ("Way of the Hunter", "Mortal Steel", "Spirit Cleave", "Soul Unbound", "Fate Sealed")),
    (3, ("middle",), "mage_tank", "QWE", ("Colossal Smash", "Winds of War", "Shield of Durand", "Justice Punch", "Hero's Entrance")),
    (222, ("bottom",), "marksman_tempo", "QWE", None),
    (145, ("bottom",), "marksman_press", "QEW", None),
    (81, ("bottom",), "marksman_caster", "QEW", ("Rising Spell Force", "Mystic Shot", "Essence Flux", "Arcane Shift", "Trueshot Barrage")),
    (51, ("bottom",), "marksman_fleet", "QWE", ("Headshot", "Piltover Peacemaker", "Yordle Snap Trap", "90 Caliber Net", "Ace in the Hole")),
    (202, ("bottom",), "marksman_fleet", "QWE", ("Whisper", "Dancing Grenade", "Deadly Flourish", "Captive Audience", "Curtain Call")),
    (22, ("bottom",), "marksman_tempo", "WQE", ("Frost Shot", "Ranger's Focus", "Volley", "Hawkshot", "Enchanted Crystal Arrow")),
    (21, ("bottom",), "marksman_press", "QWE", ("Love Tap", "Double Up", "Strut", "Make It Rain", "Bullet Time")),
    (236, ("bottom",), "marksman_press", "QEW", ("Lightslinger", "Piercing Light", "Ardent Blaze", "Relentless Pursuit", "The Culling")),
    (67, ("bottom",), "marksman_tempo", "WQE", ("Night Hunter", "Tumble", "Silver Bolts", "Condemn", "Final Hour")),
    (110, ("bottom",), "marksman_tempo", "QEW", None),
    (412, ("support",), "support_tank", "QEW", None),
    (111, ("support",), "support_tank", "QEW", ("Staggering Blow", "Dredge Line", "Titan's Wrath", "Riptide", "Depth Charge")),
    (555, ("support",), "support_hail", "QEW", ("Gift of the Drowned Ones", "Bone Skewer", "Ghostwater Dive", "Phantom Undertow", "Death from Below")),
    (350, ("support",), "enchanter", "EQW", ("Feline Friendship", "Prowling Projectile", "You and Me!", "Zoomies", "Final Chapter")),
    (89, ("support",), "support_tank", "WQE", ("Sunlight", "Shield of Daybreak", "Eclipse", "Zenith Blade", "Solar Flare")),
    (117, ("support",), "enchanter", "EWQ", ("Pix, Faerie Companion", "Glitterlance", "Whimsy", "Help, Pix!", "Wild Growth")),
    (99, ("support",), "support_mage", "EQW", ("Illumination", "Light Binding", "Prismatic Barrier", "Lucent Singularity", "Final Spark")),
    (53, ("support",), "support_tank", "QEW", ("Mana Barrier", "Rocket Grab", "Overdrive", "Power Fist", "Static Field")),
    (267, ("support",), "enchanter", "WEQ", ("Surging Tides", "Aqua Prison", "Ebb and Flow", "Tidecaller's Blessing", "Tidal Wave")),
    (201, ("support",), "support_tank", "QWE", ("Concussive Blows", "Winter's Bite", "Stand Behind Me", "Unbreakable", "Glacial Fissure")),
]

# Set by hand so the demo's own champion is a sound pick: a strength in
# standard deviations of the lane (the rest are drawn from the seed).
STRENGTH = {(103, "middle"): 0.9, (61, "middle"): -0.4}

# Rune pages: (primary tree, keystone, three runes), (secondary tree, two runes), shards.
RUNES = {
    "mage_burst": ((8100, 8112, (8139, 8140, 8135)), (8200, (8226, 8210)), (5008, 5008, 5011)),
    "mage_comet": ((8200, 8229, (8226, 8210, 8237)), (8300, (8345, 8347)), (5008, 5008, 5011)),
    "mage_tank": ((8400, 8439, (8401, 8444, 8242)), (8200, (8226, 8210)), (5008, 5008, 5011)),
    "assassin": ((8100, 8112, (8143, 8140, 8105)), (8000, (9111, 8014)), (5008, 5008, 5011)),
    "blade": ((8000, 8008, (9111, 9104, 8299)), (8400, (8444, 8451)), (5005, 5008, 5011)),
    "conqueror": ((8000, 8010, (9111, 9105, 8299)), (8400, (8444, 8451)), (5008, 5008, 5011)),
    "juggernaut": ((8000, 8010, (9111, 9105, 8299)), (8400, (8444, 8451)), (5005, 5008, 5011)),
    "skirmisher": ((8000, 8010, (9111, 9104, 8299)), (8400, (8444, 8451)), (5005, 5008, 5011)),
    "tank": ((8400, 8437, (8446, 8444, 8451)), (8300, (8345, 8347)), (5008, 5001, 5011)),
    "jungle_fighter": ((8000, 8010, (9111, 9104, 8017)), (8100, (8143, 8105)), (5005, 5008, 5011)),
    "jungle_assassin": ((8100, 8128, (8143, 8137, 8135)), (8000, (9111, 8014)), (5008, 5008, 5011)),
    "jungle_tank": ((8400, 8439, (8446, 8444, 8451)), (8300, (8345, 8347)), (5008, 5001, 5011)),
    "marksman_tempo": ((8000, 8008, (9101, 9104, 8017)), (8300, (8304, 8347)), (5005, 5008, 5011)),
    "marksman_press": ((8000, 8005, (9101, 9104, 8014)), (8300, (8304, 8345)), (5005, 5008, 5011)),
    "marksman_fleet": ((8000, 8021, (8009, 9103, 8014)), (8300, (8304, 8347)), (5005, 5008, 5011)),
    "marksman_caster": ((8300, 8369, (8304, 8345, 8347)), (8200, (8226, 8210)), (5008, 5008, 5011)),
    "support_tank": ((8400, 8439, (8401, 8473, 8242)), (8300, (8345, 8347)), (5008, 5001, 5011)),
    "support_hail": ((8100, 9923, (8139, 8141, 8105)), (8300, (8345, 8347)), (5008, 5008, 5011)),
    "support_mage": ((8200, 8229, (8226, 8210, 8237)), (8300, (8345, 8347)), (5008, 5008, 5011)),
    "enchanter": ((8200, 8214, (8226, 8210, 8237)), (8400, (8473, 8453)), (5008, 5008, 5011)),
}

# Items: starting, three core, then the options for the 4th, 5th and 6th item.
ITEMS = {
    "mage": ((1056, 2003), (6655, 3020, 4645), (3089, 3157, 3135, 3137, 3102, 4646)),
    "mage_comet": ((1056, 2003), (3118, 3020, 4628), (3089, 3135, 3157, 4646, 3137, 3102)),
    "mage_tank": ((1056, 2003), (6653, 3111, 3157), (4401, 3102, 3065, 3089, 3135, 2504)),
    "assassin": ((1036, 2003, 2003), (3142, 3158, 6701), (6694, 3814, 6697, 3036, 6609, 3156)),
    "blade": ((1055, 2003), (3087, 3006, 3031), (3046, 3072, 3026, 3036, 6673, 3153)),
    "conqueror": ((1055, 2003), (3071, 3047, 6610), (3053, 6333, 3065, 3026, 3156, 3075)),
    "juggernaut": ((1055, 2003), (6631, 3006, 3071), (3053, 6333, 3065, 3742, 3026, 3181)),
    "skirmisher": ((1055, 2003), (3078, 3047, 6610), (3053, 6333, 3181, 3074, 3026, 3156)),
    "tank": ((1054, 2003), (3068, 3047, 3084), (3075, 6665, 2504, 3143, 3065, 4401)),
    "jungle_fighter": ((1101, 2031), (6631, 3047, 3071), (3053, 6333, 3065, 3026, 3156, 3181)),
    "jungle_assassin": ((1102, 2031), (3142, 3158, 6701), (6694, 3814, 6697, 3036, 3033, 3026)),
    "jungle_tank": ((1103, 2031), (6664, 3047, 3068), (3075, 6665, 2504, 3143, 3065, 4401)),
    "marksman": ((1055, 2003), (3032, 3006, 3031), (3046, 3036, 3072, 3026, 3033, 3094)),
    "marksman_caster": ((1055, 2003), (3004, 3158, 3078), (6694, 3036, 3161, 3026, 3033, 6333)),
    "support_tank": ((3865, 2003), (3190, 3047, 3109), (3050, 3075, 8001, 2502, 3110, 3065)),
    "support_mage": ((3865, 2003), (6653, 3020, 4628), (3089, 3157, 3135, 3137, 3102, 2065)),
    "enchanter": ((3865, 2003), (6617, 3158, 3107), (3222, 3504, 6616, 2065, 6621, 3011)),
}
ITEMS_OF_KIND = {
    "mage_burst": "mage", "mage_comet": "mage_comet", "mage_tank": "mage_tank", "assassin": "assassin", "blade": "blade",
    "conqueror": "conqueror", "juggernaut": "juggernaut", "skirmisher": "skirmisher", "tank": "tank",
    "jungle_fighter": "jungle_fighter", "jungle_assassin": "jungle_assassin", "jungle_tank": "jungle_tank",
    "marksman_tempo": "marksman", "marksman_press": "marksman", "marksman_fleet": "marksman",
    "marksman_caster": "marksman_caster", "support_tank": "support_tank", "support_hail": "assassin",
    "support_mage": "support_mage", "enchanter": "enchanter",
}
# Summoner spells per lane: the usual pair first, then the other common one.
SPELLS = {
    "top": ((4, 12), (4, 14)), "jungle": ((4, 11), (6, 11)), "middle": ((4, 14), (4, 12)),
    "bottom": ((4, 7), (4, 21)), "support": ((4, 14), (4, 3)),
}
SUPPORT_ITEMS = {3865}


class Names:
    """English names of what the world names by id, from the real en_US files."""

    def __init__(self):
        def load(name):
            with open(os.path.join(REAL, "ddragon-15.15.1-en_US-%s.json" % name), encoding="utf-8") as f:
                return json.load(f)
        champions = load("champion")["data"]
        self.champions = {int(c["key"]): c for c in champions.values()}
        self.items = {int(k): v["name"] for k, v in load("item")["data"].items()}
        self.spells = {int(v["key"]): v["name"] for v in load("summoner")["data"].values()}
        self.runes = {}
        for tree in load("runesReforged"):
            self.runes[tree["id"]] = tree["name"]
            for slot in tree["slots"]:
                for rune in slot["runes"]:
                    self.runes[rune["id"]] = rune["name"]

    def champion(self, cid):
        return self.champions[cid]["name"]

    def item(self, iid):
        return {"id": iid, "name": self.items[iid]}

    def rune(self, rid):
        return {"id": rid, "name": self.runes[rid]}


def slug_of(name):
    return "".join(c for c in name.lower() if c.isalnum())


def r2(v):
    return round(v + 0.0, 2)


class World:
    """The one model behind every reply.

    A row (a champion in a lane) has a strength s: its win rate is the
    lane's 50 % plus 1.4 s points (then shifted so that the lane's games average 50 %), its pick rate grows with its popularity,
    its games are its pick rate of the patch's games. Its score is the win
    rate's distance from the lane's average (in points) plus a third of the
    log of its pick rate over the lane's average pick rate; the lane's rows
    are ranked by that score and a tier is a band of it. A pairing of two
    rows has an edge e, drawn once: X wins 50 + ((wX - 50) - (wY - 50)) / 2 + e
    against Y, Y the rest; delta2 is e shrunk by the pairing's games. Two
    allies have a synergy edge the same way. A champion is listed as strong
    against (or countered by) those it wins more (less) than half of its
    games against, with a delta2 of the same sign.
    """

    def __init__(self, names):
        self.names = names
        self.rng = random.Random(SEED)
        self.kind, self.order, self.lanes = {}, {}, {}
        self.rows = {}
        for cid, lanes, kind, order, _ in CHAMPIONS:
            self.kind[cid], self.order[cid], self.lanes[cid] = kind, list(order), lanes
        for cid, lanes, _, _, _ in CHAMPIONS:
            shares = [self.rng.uniform(82, 97)] if len(lanes) == 1 else [58.0, 40.0]
            for lane, share in zip(lanes, shares):
                s = STRENGTH.get((cid, lane), self.rng.gauss(0, 1))
                popularity = min(2.4, max(0.4, self.rng.lognormvariate(0, 0.45))) * (0.55 if share < 50 else 1.0)
                self.rows[(cid, lane)] = {"s": s, "popularity": popularity, "laneRate": r2(share),
                                          "delta": r2(self.rng.gauss(0, 0.7)), "ban": self.rng.random()}
        for lane in ROLES:
            self._finish_lane(lane)
        self.edges = {}

    def _finish_lane(self, lane):
        rows = [(cid, r) for (cid, l), r in self.rows.items() if l == lane]
        total_pop = sum(r["popularity"] for _, r in rows)
        for cid, r in rows:
            # Two picks of a lane per game make 200 %; the world's rows are the
            # lane's most played champions, with 45 % of its picks.
            r["pickRate"] = r2(200.0 * r["popularity"] / total_pop * 0.45)
            r["winRate"] = min(53.8, max(46.2, 50.0 + 1.4 * r["s"]))
            r["games"] = int(round(r["pickRate"] / 100.0 * TOTAL_GAMES))
            r["banRate"] = r2(max(0.2, (0.6 + 1.3 * max(0.0, r["s"]) + r["ban"] * 2.5) * (0.4 + r["pickRate"] / 8.0)))
        games = sum(r["games"] for _, r in rows)
        # Every game of a lane has a winner: its rows' win rates average 50 % over their games.
        shift = sum(r["winRate"] * r["games"] for _, r in rows) / games - 50.0
        for _, r in rows:
            r["winRate"] = r2(r["winRate"] - shift)
        avg_wr = sum(r["winRate"] * r["games"] for _, r in rows) / games
        avg_pick = sum(r["pickRate"] for _, r in rows) / len(rows)
        for cid, r in rows:
            r["score"] = (r["winRate"] - avg_wr) + math.log(r["pickRate"] / avg_pick) / 3.0
        ranked = sorted(rows, key=lambda x: -x[1]["score"])
        for i, (cid, r) in enumerate(ranked, 1):
            r["rank"] = i
            r["rankTotal"] = len(ranked)
            # Bands of half a point of score, S+ from +2.5.
            r["tier"] = max(0, min(len(GRADES) - 1, int(math.floor((2.5 - r["score"]) / 0.5)) + 1 if r["score"] < 2.5 else 0))
        self.lane_average = getattr(self, "lane_average", {})
        self.lane_average[lane] = r2(avg_wr)

    def champions_in(self, role):
        return sorted((cid for (cid, l) in self.rows if l == role), key=lambda c: self.rows[(c, role)]["rank"])

    def main_lane(self, cid):
        return self.lanes[cid][0]

    def _edge(self, kind, a, b, spread):
        """A pairing's edge, the same drawn number from either side (negated for a matchup)."""
        key = (kind,) + tuple(sorted((a, b)))
        if key not in self.edges:
            digest = hashlib.sha256(repr((SEED,) + key).encode()).digest()
            u1, u2 = (int.from_bytes(digest[:8], "big") + 1) / 2.0 ** 64, int.from_bytes(digest[8:16], "big") / 2.0 ** 64
            self.edges[key] = math.sqrt(-2 * math.log(u1)) * math.cos(2 * math.pi * u2) * spread
        e = self.edges[key]
        return e if kind == "synergy" or (a, b) == key[1:] else -e

    def pairing(self, x, lane, y, role, kind):
        rx, ry = self.rows[(x, lane)], self.rows[(y, role)]
        games = int(round(rx["games"] * ry["games"] / TOTAL_GAMES * (1.0 if kind == "synergy" or lane == role else 0.92)))
        spread = 2.2 if kind == "matchup" and lane == role else 1.3
        e = self._edge(kind, (x, lane), (y, role), spread)
        base = (rx["winRate"] - 50) + (ry["winRate"] - 50) if kind == "synergy" else ((rx["winRate"] - 50) - (ry["winRate"] - 50)) / 2
        shrink = games / (games + 400.0)
        return {"championId": y, "winRate": r2(50 + base + e), "games": max(games, 1), "delta2": r2(e * shrink)}

    # ---- the relay's documents ----

    def tier_row(self, cid, lane):
        r = self.rows[(cid, lane)]
        name = self.names.champion(cid)
        return {"cid": cid, "name": name, "slug": slug_of(name), "rank": r["rank"], "tier": r["tier"], "lane": lane,
                "winRate": r["winRate"], "winRateDelta": r["delta"], "pickRate": r["pickRate"], "banRate": r["banRate"],
                "games": r["games"], "laneRate": r["laneRate"]}

    def tierlist(self):
        rows = [self.tier_row(cid, lane) for (cid, lane) in self.rows]
        rows.sort(key=lambda r: (r["rank"], -self.rows[(r["cid"], r["lane"])]["score"]))
        return {"patch": PATCH, "totalGames": TOTAL_GAMES,
                "avgWinRate": r2(sum(r["winRate"] * r["games"] for r in rows) / sum(r["games"] for r in rows)),
                "champions": rows}

    def matchups(self, cid, lane):
        by_role = {}
        for role in ROLES:
            by_role[role] = [self.pairing(cid, lane, y, role, "matchup") for y in self.champions_in(role) if y != cid]
        return by_role

    def _listed(self, stats, role, strong):
        picked = sorted((s for s in stats if (s["delta2"] > 0 and s["winRate"] > 50 if strong else s["delta2"] < 0 and s["winRate"] < 50)
                         and s["games"] >= 150),
                        key=lambda s: -s["delta2"] if strong else s["delta2"])[:8]
        out = []
        for s in picked:
            name = self.names.champion(s["championId"])
            out.append({"champion": {"id": s["championId"], "name": name, "slug": slug_of(name)}, "lane": s["lane"],
                        "winRate": s["winRate"], "games": s["games"], "delta2": s["delta2"]})
        return out

    def build(self, cid, lane):
        """The build part of a champion page: runes, spells, skills, items, with win rates and games."""
        r = self.rows[(cid, lane)]
        rng = random.Random("%d/%s/%d" % (SEED, lane, cid))
        games, wr = r["games"], r["winRate"]
        (tree, keystone, runes), (second, seconds), shards = RUNES[self.kind[cid]]
        start, core, later = ITEMS[ITEMS_OF_KIND[self.kind[cid]]]
        n = self.names

        def share(lo, hi):
            return int(games * rng.uniform(lo, hi))
        spells = SPELLS[lane]
        if self.kind[cid] == "enchanter":
            spells = ((4, 3), (4, 14))
        options = list(later)
        item_slots = {}
        for slot, (lo, hi, lift) in zip(("item4", "item5", "item6"), ((0.05, 0.11, 6.0), (0.02, 0.05, 8.5), (0.005, 0.016, 10.0))):
            rng.shuffle(options)
            item_slots[slot] = [{"item": n.item(i), "winRate": r2(wr + lift + rng.uniform(-2.5, 2.5)), "games": share(lo, hi)}
                                for i in options[:3]]
            item_slots[slot].sort(key=lambda o: -o["games"])
        return {
            "primaryRunes": {"tree": n.rune(tree), "keystone": n.rune(keystone), "runes": [n.rune(x) for x in runes],
                             "winRate": r2(wr + rng.uniform(0.2, 1.0)), "games": share(0.55, 0.7)},
            "secondaryRunes": {"tree": n.rune(second), "runes": [n.rune(x) for x in seconds]},
            "statMods": {"offense": {"id": shards[0]}, "flex": {"id": shards[1]}, "defense": {"id": shards[2]}},
            "summonerSpells": [
                {"spells": [{"id": s, "name": n.spells[s]} for s in spells[0]], "winRate": r2(wr + rng.uniform(0.1, 0.6)), "games": share(0.7, 0.85)},
                {"spells": [{"id": s, "name": n.spells[s]} for s in spells[1]], "winRate": r2(wr - rng.uniform(0.2, 1.2)), "games": share(0.08, 0.18)},
            ],
            "skillPriority": {"order": self.order[cid], "winRate": r2(wr + rng.uniform(0.1, 0.8)), "games": share(0.75, 0.9)},
            "startingItems": [{"items": [n.item(i) for i in start], "winRate": r2(wr + rng.uniform(-0.3, 0.5)), "games": share(0.8, 0.92)}],
            "coreBuild": [{"items": [n.item(i) for i in core], "winRate": r2(wr + rng.uniform(4.0, 7.0)), "games": share(0.18, 0.3)}],
            **item_slots,
        }

    def champion_page(self, cid, lane):
        r = self.rows[(cid, lane)]
        name = self.names.champion(cid)
        rng = random.Random("%d/damage/%d" % (SEED, cid))
        magic = self.kind[cid] in ("mage_burst", "mage_comet", "mage_tank", "support_mage", "enchanter")
        magic_share = 0.82 if magic else 0.3 if self.kind[cid].startswith("support") else 0.12
        total = rng.uniform(14000, 24000) * (0.55 if lane == "support" else 1.0)
        true = total * rng.uniform(0.02, 0.07)
        stats_by_role = self.matchups(cid, lane)
        for role, stats in stats_by_role.items():
            for s in stats:
                s["lane"] = role
        every = [s for role in ROLES for s in stats_by_role[role]]
        by_role = {role: {"strongAgainst": self._listed(stats_by_role[role], role, True),
                          "weakAgainst": self._listed(stats_by_role[role], role, False)} for role in ROLES}
        by_role["all"] = {"strongAgainst": self._listed(every, "all", True), "weakAgainst": self._listed(every, "all", False)}
        strip = lambda stats: [{k: s[k] for k in ("championId", "winRate", "games", "delta2")} for s in stats]
        return {
            "champion": {"id": cid, "name": name},
            "queue": "ranked", "lane": lane, "tier": "emerald_plus", "region": "all", "patch": PATCH,
            "updatedAt": "2025-08-06T04:00:00Z",
            "stats": {"winRate": r["winRate"], "pickRate": r["pickRate"], "banRate": r["banRate"], "rank": r["rank"],
                      "rankTotal": r["rankTotal"], "games": r["games"], "tierGrade": GRADES[r["tier"]],
                      "gameAverageWinRate": self.lane_average[lane],
                      "damage": {"physical": r2(total * (1 - magic_share)), "magic": r2(total * magic_share - true), "true": r2(true)}},
            **self.build(cid, lane),
            "strongAgainst": by_role[lane]["strongAgainst"], "weakAgainst": by_role[lane]["weakAgainst"],
            "matchupsByRole": by_role,
            "matchupStatsByRole": {role: strip(stats_by_role[role]) for role in ROLES},
        }

    def synergy(self, cid, lane):
        return {"queue": "ranked", "champion": {"id": cid}, "lane": lane, "tier": "emerald_plus", "region": "all", "patch": PATCH,
                "synergyStatsByRole": {role: ([] if role == lane else
                                              [self.pairing(cid, lane, y, role, "synergy") for y in self.champions_in(role) if y != cid])
                                       for role in ROLES}}

    def opponent_build(self, cid, lane, opp, role):
        """Items by slot of a champion against one opponent: the champion's own
        build, its win rates moved by the pairing's, games its share of the pairing's."""
        pair = self.pairing(cid, lane, opp, role, "matchup")
        page = self.build(cid, lane)
        rng = random.Random("%d/vs/%d/%d" % (SEED, cid, opp))
        g, lift = pair["games"], pair["winRate"] - self.rows[(cid, lane)]["winRate"]
        slots = []
        core = page["coreBuild"][0]["items"]
        later = [page["item4"], page["item5"], page["item6"]]
        for slot in range(1, 7):
            if slot <= 3:
                firsts = [core[slot - 1]] + [o["item"] for o in later[slot - 1][:1] if o["item"]["id"] not in [c["id"] for c in core]]
                shares = (0.62, 0.2)
            else:
                firsts = [o["item"] for o in later[slot - 4]]
                shares = (0.16, 0.09, 0.05)
            options = []
            for item, share in zip(firsts, shares):
                games = max(3, int(g * share * rng.uniform(0.85, 1.15) * (0.5 ** max(0, slot - 3))))
                wr = min(90.0, max(10.0, self.rows[(cid, lane)]["winRate"] + lift + 3.0 + slot * 1.8 + rng.uniform(-2, 2)))
                half = 196.0 * math.sqrt(wr / 100 * (1 - wr / 100) / games)
                options.append({"item": item, "games": games, "winRate": r2(wr), "winRateInterval": [r2(max(0, wr - half)), r2(min(100, wr + half))]})
            slots.append({"slot": slot, "options": options})
        return {"queue": "ranked", "champion": {"id": cid}, "opponent": {"id": opp}, "lane": lane, "opponentLane": role,
                "tier": "emerald_plus", "region": "all", "patch": PATCH,
                "evidence": {"scope": "single-opponent", "selection": "most-common"}, "matchup": {"games": g}, "slots": slots}


def champion_document(names, cid, abilities):
    """A champion document in CommunityDragon's shape, with the real ability names and keys."""
    c = names.champions[cid]
    alias = c["id"]
    icon = "/lol-game-data/assets/ASSETS/Characters/%s/HUD/Icons2D/%s_%s.png"
    passive, *spells = abilities
    return {
        "id": cid, "name": c["name"], "alias": alias, "title": c["title"],
        "shortBio": "Made for QUILLMERE's demo: the ability names and keys are the champion's own; the texts are not.",
        "squarePortraitPath": "/lol-game-data/assets/v1/champion-icons/%d.png" % cid,
        "roles": [t.lower() for t in c["tags"]],
        "passive": {"name": passive, "abilityIconPath": icon % (alias, alias, "P"),
                    "description": "%s's passive, %s." % (c["name"], passive)},
        "spells": [{"spellKey": key, "name": name, "abilityIconPath": icon % (alias, alias, key.upper()),
                    "description": "%s's %s ability, %s." % (c["name"], key.upper(), name), "maxLevel": 3 if key == "r" else 5}
                   for key, name in zip("qwer", spells)],
    }


def write(path, value):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(value, f, ensure_ascii=False, separators=(",", ":"))
        f.write("\n")


# ---- the profile's season of matches ----

PLAYER = {"puuid": "gUohLL0vY28FgXCm4JOBZnhAPUGt5pqqHGJNpwlU7RVdh2lhExbIA_2nPXNbV4mRXxeaCCSKF-Wmii",
          "riotIdGameName": "Player18", "riotIdTagline": "X06"}
SECOND = {"puuid": "kcmJ2m-9JLbrdtbVhnIdeX0ljArJz76DVl31nq34lxgJYwh_I8wqLpIGjr5V-cjWMgoyMC3pFLeK2K",
          "gameName": "Player 17", "tagLine": "X05"}
RANKED_SAMPLE = "riot-match-v5_JP1_517549376_ranked-solo-420_15.12.json"
ARAM_SAMPLE = "riot-match-v5_JP1_518347273_aram-450_15.13.json"
POSITIONS = ("TOP", "JUNGLE", "MIDDLE", "BOTTOM", "UTILITY")
# The demo player's queues, newest first: ranked solo most, some flex, some ARAM.
SEASON = ["420", "420", "450", "420", "440", "420", "420", "450", "420", "440",
          "420", "420", "450", "420", "440", "420", "420", "440"]
POOL = (103, 134, 61, 7, 245)


def made_up_puuid(rng):
    alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-"
    return "".join(rng.choice(alphabet) for _ in range(78))


def season(world, names):
    """Eighteen matches of the demo player derived from the two real samples:
    the sample's whole document with a new id and time, its players other
    than the demo's replaced by made-up ones, champions, results, scores and
    the demo player's build taken from the world. Each is written as the
    sample's name and the members that differ from it, which the relay puts
    back together."""
    rng = random.Random(SEED + 18)
    with open(os.path.join(REAL, RANKED_SAMPLE), encoding="utf-8") as f:
        ranked = json.load(f)
    with open(os.path.join(REAL, ARAM_SAMPLE), encoding="utf-8") as f:
        aram = json.load(f)
    # The season runs around the real ranked match: six matches after it, so
    # that it is on the profile's first page of ten, the others before it.
    sample_end = ranked["info"]["gameEndTimestamp"]
    newer = 6
    matches = []
    player_no = 100
    by_role = {role: world.champions_in(role) for role in ROLES}
    every = sorted({cid for cid, _ in world.rows})
    for n, queue in enumerate(SEASON):
        m = copy.deepcopy(aram if queue == "450" else ranked)
        info = m["info"]
        duration = rng.randrange(1210, 2150) if queue != "450" else rng.randrange(960, 1500)
        hours = (newer - n) * 31 if n < newer else -(n - newer + 1) * 29
        end = sample_end + hours * 3_600_000 + rng.randrange(-4 * 3_600_000, 4 * 3_600_000)
        # Ids grow with time, as the platform's do (about 5000 games an hour on JP1).
        game_id = ranked["info"]["gameId"] + (end - sample_end) * 5200 // 3_600_000 + rng.randrange(1, 400)
        info.update(gameId=game_id, gameName="teambuilder-match-%d" % game_id, queueId=int(queue), gameDuration=duration,
                    gameEndTimestamp=end, gameStartTimestamp=end - duration * 1000,
                    gameCreation=end - duration * 1000 - rng.randrange(25_000, 40_000),
                    gameVersion=aram["info"]["gameVersion"] if end > sample_end else ranked["info"]["gameVersion"])
        m["metadata"]["matchId"] = "JP1_%d" % game_id
        win_blue = rng.random() < (0.62 if n % 3 else 0.4)
        me_slot = 2 if queue != "450" else rng.randrange(5)
        me_side = rng.randrange(2)
        used = set()
        parts = info["participants"]
        for i, p in enumerate(parts):
            side = i // 5
            p["teamId"] = 100 + 100 * side
            p["win"] = win_blue if side == 0 else not win_blue
            mine = side == me_side and i % 5 == me_slot
            if mine:
                p.update(puuid=PLAYER["puuid"], riotIdGameName=PLAYER["riotIdGameName"], riotIdTagline=PLAYER["riotIdTagline"])
                cid = POOL[rng.randrange(len(POOL))] if queue != "450" else rng.choice(every)
            else:
                player_no += 1
                p.update(puuid=made_up_puuid(rng), riotIdGameName="Player%d" % player_no,
                         riotIdTagline="X%02d" % rng.randrange(10, 99), summonerId=made_up_puuid(rng)[:47])
                pool = by_role[ROLES[i % 5]] if queue != "450" else every
                cid = rng.choice([c for c in pool if c not in used] or every)
            used.add(cid)
            c = names.champions[cid]
            p.update(championId=cid, championName=c["id"], champLevel=rng.randrange(11, 18) if queue != "450" else 18)
            if queue != "450":
                p.update(teamPosition=POSITIONS[i % 5], individualPosition=POSITIONS[i % 5], lane=POSITIONS[i % 5])
            won = p["win"]
            p.update(kills=rng.randrange(2, 13) if won else rng.randrange(0, 8), deaths=rng.randrange(0, 6) if won else rng.randrange(3, 11),
                     assists=rng.randrange(3, 18) if won else rng.randrange(1, 11),
                     totalMinionsKilled=rng.randrange(140, 260) if i % 5 in (0, 2, 3) and queue != "450" else rng.randrange(10, 60),
                     goldEarned=rng.randrange(9000, 15500), gameEndedInEarlySurrender=False, timePlayed=duration)
            if mine:
                lane = "middle" if queue != "450" else world.main_lane(cid)
                build = world.build(cid, lane if (cid, lane) in world.rows else world.main_lane(cid))
                core = [it["id"] for it in build["coreBuild"][0]["items"]] + [build["item4"][0]["item"]["id"]]
                items = core + [0, 0] if duration < 1600 else core + [build["item5"][0]["item"]["id"], 0]
                for k, item in enumerate(items[:6]):
                    p["item%d" % k] = item
                s1, s2 = build["summonerSpells"][0]["spells"] if queue != "450" else ({"id": 4}, {"id": 32})
                p.update(summoner1Id=s1["id"], summoner2Id=s2["id"])
                styles = p.get("perks", {}).get("styles", [])
                if len(styles) == 2 and queue != "450":
                    styles[0]["style"] = build["primaryRunes"]["tree"]["id"]
                    styles[0]["selections"][0]["perk"] = build["primaryRunes"]["keystone"]["id"]
                    for sel, rune in zip(styles[0]["selections"][1:], build["primaryRunes"]["runes"]):
                        sel["perk"] = rune["id"]
                    styles[1]["style"] = build["secondaryRunes"]["tree"]["id"]
                    for sel, rune in zip(styles[1]["selections"], build["secondaryRunes"]["runes"]):
                        sel["perk"] = rune["id"]
        m["metadata"]["participants"] = [p["puuid"] for p in parts]
        for team in info["teams"]:
            team["win"] = win_blue if team["teamId"] == 100 else not win_blue
        matches.append({"real": RANKED_SAMPLE if queue != "450" else ARAM_SAMPLE,
                        "set": changes(aram if queue == "450" else ranked, m)})
    return matches


def changes(before, after, pointer=""):
    """The JSON pointers and values that turn before into after (same shape)."""
    if isinstance(before, dict) and isinstance(after, dict) and before.keys() == after.keys():
        out = {}
        for k in before:
            out.update(changes(before[k], after[k], pointer + "/" + k.replace("~", "~0").replace("/", "~1")))
        return out
    if isinstance(before, list) and isinstance(after, list) and len(before) == len(after):
        out = {}
        for i, (b, a) in enumerate(zip(before, after)):
            out.update(changes(b, a, "%s/%d" % (pointer, i)))
        return out
    return {} if before == after and type(before) is type(after) else {pointer: after}


def riot_world(world, names):
    with open(os.path.join(HERE, "world.json"), encoding="utf-8") as f:
        current = json.load(f)
    # The hand-made part of the world stays as it is; the season is written anew.
    current["_about"] = ("The demo's players: two of the anonymised players of the real JP1 ranked match in tests/data/real "
                         "(their names and ids are the sample's made-up ones), with hand-made summoners and ranked entries. "
                         "The first two matches are the real samples; the other eighteen are derived from them by "
                         "tools/peersim/demo/make_world.py (made-up players beside the demo's, champions and builds from "
                         "the demo's statistics).")
    entries = current["league_entries"][PLAYER["puuid"]]
    solo = [e for e in entries if e["queueType"] == "RANKED_SOLO_5x5"]
    current["league_entries"][PLAYER["puuid"]] = solo + [{
        "leagueId": "00000000-0000-0000-0000-000000000002", "queueType": "RANKED_FLEX_SR", "tier": "GOLD", "rank": "I",
        "leaguePoints": 71, "wins": 24, "losses": 19, "veteran": False, "inactive": False, "freshBlood": True, "hotStreak": False}]
    current["matches"] = [{"real": RANKED_SAMPLE}, {"real": ARAM_SAMPLE}] + season(world, names)
    return current


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--out", default=HERE, help="the folder to write into (default: beside this script)")
    base = parser.parse_args().out
    names = Names()
    world = World(names)
    out = os.path.join(base, "stats")
    shutil.rmtree(out, ignore_errors=True)
    champions = []
    for cid, lanes, _, _, _ in CHAMPIONS:
        name = names.champion(cid)
        champions.append({"id": cid, "name": name, "slug": slug_of(name), "lane": lanes[0]})
    write(os.path.join(out, "champions.json"), champions)
    write(os.path.join(out, "tierlist.json"), world.tierlist())
    for (cid, lane) in world.rows:
        slug = slug_of(names.champion(cid))
        write(os.path.join(out, "champion", slug, lane + ".json"), world.champion_page(cid, lane))
        write(os.path.join(out, "synergy", slug, lane + ".json"), world.synergy(cid, lane))
    # The demo's own champion against every champion of every lane.
    me, my_lane = 103, "middle"
    for (opp, role) in world.rows:
        if opp != me and role == world.main_lane(opp):
            write(os.path.join(out, "opponent_build", "ahri-vs-%s.json" % slug_of(names.champion(opp))),
                  world.opponent_build(me, my_lane, opp, role))
    documents = os.path.join(base, "champions")
    shutil.rmtree(documents, ignore_errors=True)
    for cid, _, _, _, abilities in CHAMPIONS:
        if cid not in REAL_DOCUMENTS:
            write(os.path.join(documents, "%d.json" % cid), champion_document(names, cid, abilities))
    players = riot_world(world, names)
    with open(os.path.join(base, "world.json"), "w", encoding="utf-8") as f:
        json.dump(players, f, ensure_ascii=False, indent=1)
        f.write("\n")
    print("wrote", out, documents, "and", os.path.join(base, "world.json"))


if __name__ == "__main__":
    main()
