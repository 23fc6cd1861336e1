#!/usr/bin/env python3
"""The demo's world (tools/peersim/demo, written by make_world.py): the
committed files are what the seeded script writes, and what the relays
answer from them agrees with itself wherever one figure shows twice."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
DEMO = os.path.join(REPO, "tools", "peersim", "demo")
REAL = os.path.join(REPO, "tests", "data", "real")
sys.path.insert(0, os.path.join(REPO, "tools", "peersim"))
from peers.dragon import _CDRAGON_CHAMPIONS  # noqa: E402
from peers.riot_relay import _with_members  # noqa: E402

GRADES = ("S+", "S", "S-", "A+", "A", "A-", "B+", "B", "B-", "C+", "C", "C-", "D+", "D", "D-", "E+", "E", "E-")
ROLES = ("top", "jungle", "middle", "bottom", "support")
PLAYER = "gUohLL0vY28FgXCm4JOBZnhAPUGt5pqqHGJNpwlU7RVdh2lhExbIA_2nPXNbV4mRXxeaCCSKF-Wmii"


def load(*parts):
    with open(os.path.join(*parts), encoding="utf-8") as f:
        return json.load(f)


def files_below(root):
    out = {}
    for folder, _, names in os.walk(root):
        for n in names:
            path = os.path.join(folder, n)
            with open(path, "rb") as f:
                out[os.path.relpath(path, root)] = f.read()
    return out


class DemoWorld(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tiers = load(DEMO, "stats", "tierlist.json")["champions"]
        cls.rows = {(r["cid"], r["lane"]): r for r in cls.tiers}
        cls.slugs = {c["id"]: c["slug"] for c in load(DEMO, "stats", "champions.json")}
        cls.pages = {key: load(DEMO, "stats", "champion", cls.slugs[key[0]], key[1] + ".json") for key in cls.rows}
        items = load(REAL, "ddragon-15.15.1-en_US-item.json")["data"]
        cls.items = {int(k): v["name"] for k, v in items.items()}
        cls.runes = {}
        for tree in load(REAL, "ddragon-15.15.1-en_US-runesReforged.json"):
            cls.runes[tree["id"]] = tree["name"]
            for slot in tree["slots"]:
                for rune in slot["runes"]:
                    cls.runes[rune["id"]] = rune["name"]

    def test_the_committed_files_are_what_the_script_writes(self):
        with tempfile.TemporaryDirectory() as out:
            subprocess.run([sys.executable, os.path.join(DEMO, "make_world.py"), "--out", out], check=True,
                           stdout=subprocess.DEVNULL)
            for part in ("stats", "champions"):
                written, committed = files_below(os.path.join(out, part)), files_below(os.path.join(DEMO, part))
                self.assertEqual(sorted(written), sorted(committed), part)
                for name in written:
                    self.assertEqual(written[name], committed[name], "%s/%s differs: run make_world.py" % (part, name))
            with open(os.path.join(out, "world.json"), "rb") as a, open(os.path.join(DEMO, "world.json"), "rb") as b:
                self.assertEqual(a.read(), b.read(), "world.json differs: run make_world.py")

    def test_a_champion_shows_the_same_figures_on_the_tier_list_and_its_page(self):
        for (cid, lane), row in self.rows.items():
            stats = self.pages[(cid, lane)]["stats"]
            with self.subTest(champion=row["name"], lane=lane):
                self.assertEqual(self.pages[(cid, lane)]["lane"], lane)
                for member in ("winRate", "pickRate", "banRate", "games", "rank"):
                    self.assertEqual(stats[member], row[member], member)
                self.assertEqual(stats["tierGrade"], GRADES[row["tier"]])
                self.assertEqual(stats["rankTotal"], sum(1 for r in self.tiers if r["lane"] == lane))

    def test_tiers_follow_the_ranking_and_each_lane_averages_half_its_games(self):
        for lane in ROLES:
            rows = sorted((r for r in self.tiers if r["lane"] == lane), key=lambda r: r["rank"])
            with self.subTest(lane=lane):
                self.assertEqual([r["rank"] for r in rows], list(range(1, len(rows) + 1)))
                self.assertEqual([r["tier"] for r in rows], sorted(r["tier"] for r in rows), "a better rank, never a worse tier")
                games = sum(r["games"] for r in rows)
                self.assertAlmostEqual(sum(r["winRate"] * r["games"] for r in rows) / games, 50.0, delta=0.05)

    def test_matchups_hold_the_role_they_are_for_and_agree_from_both_sides(self):
        for (cid, lane), page in self.pages.items():
            for role, stats in page["matchupStatsByRole"].items():
                for s in stats:
                    other = self.pages[(s["championId"], role)]
                    back = next(x for x in other["matchupStatsByRole"][lane] if x["championId"] == cid)
                    with self.subTest(champion=cid, lane=lane, opponent=s["championId"], role=role):
                        self.assertEqual(back["games"], s["games"])
                        self.assertAlmostEqual(back["winRate"] + s["winRate"], 100.0, delta=0.011)
                        self.assertAlmostEqual(back["delta2"], -s["delta2"], delta=0.011)
            self.assertEqual(set(page["matchupsByRole"]), set(ROLES) | {"all"})
            for role, lists in page["matchupsByRole"].items():
                with self.subTest(champion=cid, lane=lane, role=role):
                    self.assertTrue(lists["strongAgainst"] or lists["weakAgainst"])
                    for m in lists["strongAgainst"] + lists["weakAgainst"]:
                        self.assertIn((m["champion"]["id"], m["lane"]), self.rows)
                        self.assertTrue(role == "all" or m["lane"] == role)
                    self.assertTrue(all(m["winRate"] > 50 and m["delta2"] > 0 for m in lists["strongAgainst"]))
                    self.assertTrue(all(m["winRate"] < 50 and m["delta2"] < 0 for m in lists["weakAgainst"]))
            self.assertEqual(page["strongAgainst"], page["matchupsByRole"][lane]["strongAgainst"])

    def test_synergies_are_of_other_roles_and_agree_from_both_sides(self):
        for (cid, lane) in self.rows:
            doc = load(DEMO, "stats", "synergy", self.slugs[cid], lane + ".json")
            self.assertEqual(doc["synergyStatsByRole"][lane], [])
            for role, stats in doc["synergyStatsByRole"].items():
                for s in stats:
                    self.assertIn((s["championId"], role), self.rows)
                    other = load(DEMO, "stats", "synergy", self.slugs[s["championId"]], role + ".json")
                    back = next(x for x in other["synergyStatsByRole"][lane] if x["championId"] == cid)
                    self.assertEqual((back["games"], back["delta2"]), (s["games"], s["delta2"]))

    def test_builds_have_their_full_shape_in_real_ids(self):
        for key, page in self.pages.items():
            with self.subTest(champion=key):
                self.assertGreaterEqual(len(page["startingItems"][0]["items"]), 2)
                self.assertEqual(len(page["coreBuild"][0]["items"]), 3)
                for slot in ("item4", "item5", "item6"):
                    self.assertEqual(len(page[slot]), 3)
                    self.assertTrue(all("winRate" in o and "games" in o for o in page[slot]))
                items = [i for part in ("startingItems", "coreBuild") for i in page[part][0]["items"]]
                items += [o["item"] for slot in ("item4", "item5", "item6") for o in page[slot]]
                for item in items:
                    self.assertEqual(self.items.get(item["id"]), item["name"])
                runes = [page["primaryRunes"]["tree"], page["primaryRunes"]["keystone"], page["secondaryRunes"]["tree"]]
                runes += page["primaryRunes"]["runes"] + page["secondaryRunes"]["runes"]
                for rune in runes:
                    self.assertEqual(self.runes.get(rune["id"]), rune["name"])
                self.assertEqual(sorted(page["skillPriority"]["order"]), ["E", "Q", "W"])

    def test_every_champion_of_the_demo_has_figures_and_abilities(self):
        session = load(DEMO, "session.json")
        shown = set()
        for step in session["steps"]:
            for change in step.get("lcu", {}).get("patch", []):
                if change["path"].endswith("championId") or change["path"].endswith("championPickIntent"):
                    shown.add(change["value"])
            shown.update(step.get("lcu", {}).get("state", {}).get("pickable", []))
        shown.discard(0)
        self.assertGreater(len(shown), 20)
        with_rows = {cid for cid, _ in self.rows}
        for cid in sorted(shown):
            with self.subTest(champion=cid):
                self.assertIn(cid, with_rows)
                if str(cid) in _CDRAGON_CHAMPIONS:
                    continue
                doc = load(DEMO, "champions", "%d.json" % cid)
                self.assertEqual(doc["id"], cid)
                self.assertTrue(doc["passive"]["name"])
                self.assertEqual([s["spellKey"] for s in doc["spells"]], ["q", "w", "e", "r"])
                self.assertTrue(all(s["name"] for s in doc["spells"]))

    def test_the_player_has_a_season_of_matches_with_the_real_one_on_the_first_page(self):
        world = load(DEMO, "world.json")
        matches = []
        for entry in world["matches"]:
            doc = load(REAL, entry["real"])
            matches.append(_with_members(doc, entry["set"]) if "set" in entry else doc)
        mine = sorted((m for m in matches if PLAYER in m["metadata"]["participants"]), key=lambda m: -m["info"]["gameCreation"])
        self.assertGreaterEqual(len(mine), 18)
        self.assertEqual(len({m["metadata"]["matchId"] for m in matches}), len(matches))
        self.assertEqual({m["info"]["queueId"] for m in mine}, {420, 440, 450})
        results = {p["win"] for m in mine for p in m["info"]["participants"] if p["puuid"] == PLAYER}
        self.assertEqual(results, {True, False})
        self.assertIn("JP1_517549376", [m["metadata"]["matchId"] for m in mine[:10]])
        for m in mine:
            ids = [p["puuid"] for p in m["info"]["participants"]]
            self.assertEqual(ids, m["metadata"]["participants"])
            for team in m["info"]["teams"]:
                self.assertEqual({p["win"] for p in m["info"]["participants"] if p["teamId"] == team["teamId"]}, {team["win"]})


if __name__ == "__main__":
    unittest.main()
