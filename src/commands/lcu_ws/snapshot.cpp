#include "commands/lcu_ws/snapshot.hpp"

#include <utility>

namespace qm {
namespace {

// Emission problems never reach the publisher: the page catches up with the
// direct command call.
void emit_quietly(App& app, Json payload) noexcept {
  try {
    app.emit(champ_select_update_event, std::move(payload));
  } catch (...) {
  }
}

}  // namespace

Json champ_select_snapshot_json(const ChampSelectSnapshot& snapshot) { return json::write_record(snapshot); }

void reset_champ_select_snapshot(ChampSelectSnapshot& snapshot) {
  ChampSelectSnapshot idle;
  idle.phase = std::move(snapshot.phase);
  snapshot = std::move(idle);
}

void publish_champ_select_snapshot(App& app, const ChampSelectSnapshot& previous, const ChampSelectSnapshot& current,
                                   ChampSelectGeneration generation) {
  // Most events change nothing the page sees: one comparison, nothing else.
  if (previous == current) return;
  Json payload = champ_select_snapshot_json(current);
  auto state = app.state().try_get<ChampSelectState>();
  if (!state) {
    emit_quietly(app, std::move(payload));
    return;
  }
  ChampSelectSnapshot copy = current;
  std::lock_guard lock(state->mutex_);
  if (state->generation_ != generation) return;
  std::swap(state->held_, copy);
  emit_quietly(app, std::move(payload));
}

void reset_champ_select_state(App& app) {
  auto state = app.state().try_get<ChampSelectState>();
  if (!state) return;
  ChampSelectSnapshot idle;
  std::lock_guard lock(state->mutex_);
  ++state->generation_.value;
  std::swap(state->held_, idle);
}

void announce_champ_select_reset(App& app) {
  Json payload = champ_select_snapshot_json(ChampSelectSnapshot{});
  auto state = app.state().try_get<ChampSelectState>();
  if (!state) {
    emit_quietly(app, std::move(payload));
    return;
  }
  ChampSelectSnapshot idle;
  std::lock_guard lock(state->mutex_);
  ++state->generation_.value;
  std::swap(state->held_, idle);
  emit_quietly(app, std::move(payload));
}

ChampSelectSnapshot get_champ_select_snapshot(const ChampSelectState& state) {
  std::lock_guard lock(state.mutex_);
  return state.held_;
}

ChampSelectGeneration champ_select_generation(App& app) {
  auto state = app.state().try_get<ChampSelectState>();
  if (!state) return {};
  std::lock_guard lock(state->mutex_);
  return state->generation_;
}

}  // namespace qm
