#pragma once
// The champion-select snapshot: the one record through which the page learns
// what happens in champion select, and the shared state that holds the copy
// last pushed to the page.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dispatch/app.hpp"
#include "json/record.hpp"

namespace qm {

// One other player's pick.
struct ChampSelectPick {
  std::int32_t cellId = 0;
  std::int32_t championId = 0;
  std::string assignedPosition;

  bool operator==(const ChampSelectPick&) const = default;
};

// Default-constructed it is the idle snapshot. Equality is member by member;
// an absent pickable list differs from an empty one.
struct ChampSelectSnapshot {
  std::string phase = "None";
  std::int32_t queueId = -1;
  std::string gameMode;
  std::int32_t localCellId = -1;
  std::int32_t championId = 0;
  std::int32_t championPickIntent = 0;
  bool canHoverChampion = false;
  bool pickLockedIn = false;
  std::string assignedPosition;
  std::int32_t spell1Id = 0;
  std::int32_t spell2Id = 0;
  std::vector<ChampSelectPick> enemyPicks;
  std::vector<ChampSelectPick> allyPicks;
  std::vector<std::int32_t> bannedChampionIds;
  std::vector<std::int32_t> myTeamBans;
  std::vector<std::int32_t> theirTeamBans;
  std::vector<std::int32_t> unavailableChampionIds;
  std::optional<std::vector<std::int32_t>> pickableChampionIds;

  bool operator==(const ChampSelectSnapshot&) const = default;
};

// The JSON object the page receives: all eighteen members, in declared order.
Json champ_select_snapshot_json(const ChampSelectSnapshot& snapshot);

// Every member but `phase` back to its idle value.
void reset_champ_select_snapshot(ChampSelectSnapshot& snapshot);

// Which reset of the state a publisher belongs to. The watcher's resets move
// the state to a new generation; a WebSocket task started before a reset can
// then no longer publish, even if its abort has not reached it yet.
struct ChampSelectGeneration {
  std::uint64_t value = 0;
  bool operator==(const ChampSelectGeneration&) const = default;
};

// The published snapshot. Nothing that can fail runs under its lock: copies
// are made outside and swapped in, so the lock never ends up half-written.
// Events about it are emitted while the lock is held, which keeps them in the
// order of the stores (the shell's emit only queues).
class ChampSelectState {
 public:
  ChampSelectState() = default;

 private:
  friend void publish_champ_select_snapshot(App&, const ChampSelectSnapshot&, const ChampSelectSnapshot&,
                                            ChampSelectGeneration);
  friend void reset_champ_select_state(App&);
  friend void announce_champ_select_reset(App&);
  friend ChampSelectSnapshot get_champ_select_snapshot(const ChampSelectState&);
  friend ChampSelectGeneration champ_select_generation(App&);

  mutable std::mutex mutex_;
  ChampSelectSnapshot held_;
  ChampSelectGeneration generation_;
};

// When `current` differs from `previous`: stores a copy and emits
// "champ-select:update" with it; nothing at all when the state has moved on
// to a newer generation than the publisher's. Without a registered state the
// event is still emitted. A failed emission is ignored.
void publish_champ_select_snapshot(App& app, const ChampSelectSnapshot& previous, const ChampSelectSnapshot& current,
                                   ChampSelectGeneration generation);

// Puts the idle snapshot into the state and starts a new generation; no event.
void reset_champ_select_state(App& app);

// The same, and emits "champ-select:update" with the idle snapshot: what the
// watcher does when the client goes away or restarts, so the page never keeps
// a champion select that the back end has dropped.
void announce_champ_select_reset(App& app);

// A copy of the published snapshot.
ChampSelectSnapshot get_champ_select_snapshot(const ChampSelectState& state);

// The generation a publisher started now belongs to (0 without a state).
ChampSelectGeneration champ_select_generation(App& app);

inline constexpr std::string_view champ_select_update_event = "champ-select:update";

}  // namespace qm

template <>
struct qm::json::Record<qm::ChampSelectPick> {
  static constexpr std::string_view name = "ChampSelectPick";
  static constexpr auto fields = std::make_tuple(required("cellId", &ChampSelectPick::cellId),
                                                 required("championId", &ChampSelectPick::championId),
                                                 required("assignedPosition", &ChampSelectPick::assignedPosition));
};

template <>
struct qm::json::Record<qm::ChampSelectSnapshot> {
  using S = ChampSelectSnapshot;
  static constexpr std::string_view name = "ChampSelectSnapshot";
  static constexpr auto fields = std::make_tuple(
      required("phase", &S::phase), required("queueId", &S::queueId), required("gameMode", &S::gameMode),
      required("localCellId", &S::localCellId), required("championId", &S::championId),
      required("championPickIntent", &S::championPickIntent), required("canHoverChampion", &S::canHoverChampion),
      required("pickLockedIn", &S::pickLockedIn), required("assignedPosition", &S::assignedPosition),
      required("spell1Id", &S::spell1Id), required("spell2Id", &S::spell2Id), required("enemyPicks", &S::enemyPicks),
      required("allyPicks", &S::allyPicks), required("bannedChampionIds", &S::bannedChampionIds),
      required("myTeamBans", &S::myTeamBans), required("theirTeamBans", &S::theirTeamBans),
      required("unavailableChampionIds", &S::unavailableChampionIds),
      optional("pickableChampionIds", &S::pickableChampionIds));
};
