#pragma once
// One `quillmere-headless` process for the player-data tests: settings that
// point it at the simulated peers, one call at a time, and the reports that
// reached the simulated analytics relay.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "json/json.hpp"
#include "support/peersim.hpp"
#include "support/process.hpp"
#include "support/wait.hpp"

namespace qm::riot_test {

using test::Child;
using test::Peersim;
using test::TempDir;

// The relay key the simulated relay is started with in these tests.
inline const std::string relay_key = "5eed" + std::string(56, 'a') + "c0de";

struct Reply {
  bool ok = false;
  Json value;         // when ok
  std::string error;  // when not
};

class Session {
 public:
  // `settings` are the members of the settings file; `install_id` lets the
  // analytics channel send (empty: it stays silent).
  explicit Session(const Json& settings, const std::string& install_id = "install-riot-tests") {
    std::ofstream(dir_.path() / "settings.json") << json::dump(settings);
    child_ = std::make_unique<Child>(std::vector<std::string>{QM_HEADLESS_BIN},
                                     std::map<std::string, std::string>{
                                         {"QUILLMERE_SETTINGS", (dir_.path() / "settings.json").string()},
                                         {"XDG_DATA_HOME", dir_.path().string()},
                                     });
    if (!install_id.empty()) call("telemetry_set_install_id", {{"id", install_id}});
  }

  ~Session() {
    child_->close_stdin();
    child_->wait(test::wait_limit);
  }

  Reply call(const std::string& cmd, const Json& args) {
    const int id = ++next_id_;
    Json request = Json::object();
    request["id"] = id;
    request["cmd"] = cmd;
    request["args"] = args;
    child_->write_line(json::dump(request));
    while (auto line = child_->read_line(test::wait_limit)) {
      out_ += *line + "\n";
      if (line->empty() || (*line)[0] != '{') continue;
      auto answer = json::parse(*line);
      if (!answer || !answer->contains("id") || (*answer)["id"] != id) continue;
      Reply r;
      r.ok = (*answer)["ok"] == true;
      if (r.ok) {
        r.value = (*answer)["value"];
      } else {
        r.error = (*answer)["error"].get<std::string>();
      }
      return r;
    }
    ADD_FAILURE() << cmd << ": no answer";
    return Reply{};
  }

  // Everything the process wrote so far, both streams.
  std::string console() { return out_ + child_->stderr_text(); }

 private:
  TempDir dir_;
  std::unique_ptr<Child> child_;
  int next_id_ = 0;
  std::string out_;
};

// The settings of a program that talks to the simulated peers of `sim`.
inline Json peer_settings(const Peersim& sim, bool with_relay = true) {
  Json s = Json::object();
  if (with_relay) {
    s["riot_relay_base_url"] = sim.url("riot_relay");
    s["relay_api_key"] = relay_key;
  }
  s["analytics_host"] = sim.url("analytics");
  s["analytics_project_key"] = "phc_riot_tests";
  s["extra_ca_certificate"] = sim.ca_pem();
  return s;
}

struct Report {
  std::string scope;
  std::string message;
  Json properties;
  bool operator==(const Report& o) const { return scope == o.scope && message == o.message; }
};

inline std::ostream& operator<<(std::ostream& os, const Report& r) {
  return os << "{" << r.scope << ": " << r.message << "}";
}

// The "$exception" reports the analytics relay received, oldest first.
inline std::vector<Report> reports(const Peersim& sim) {
  std::vector<Report> out;
  for (const auto& r : sim.requests("analytics")) {
    auto body = json::parse(r.value("body", ""));
    if (!body || (*body).value("event", "") != "$exception") continue;
    const Json& props = (*body)["properties"];
    out.push_back(Report{props.value("scope", ""), props["$exception_list"][0].value("value", ""), props});
  }
  return out;
}

// A failing call whose report is recognised: it closes a series of calls.
struct Marker {
  Json rule;  // answers the marker's request once (null: it fails without one)
  std::string cmd;
  Json args;
  std::string scope;
  std::string prefix;  // of the reported message
};

inline Marker relay_marker() {
  return Marker{{{"peer", "riot_relay"}, {"path", "/v1/league/entries/by-puuid/EUW1/marker"}, {"status", 599}},
                "api_get_ranked_entries_by_puuid",
                {{"region", "EUW1"}, {"puuid", "marker"}},
                "api_get_ranked_entries_by_puuid",
                "proxy error (599)"};
}

// A marker that passes no relay: the game version, asked of a host that has
// none. The program's settings point `ddragon_base_url` at the analytics
// peer (version_marker_host), which has no such route.
inline std::string version_marker_host(const Peersim& sim) { return sim.url("analytics"); }
inline Marker version_marker() {
  return Marker{nullptr, "dd_get_version", Json::object(), "dd_get_version", ""};
}

// The reports of the calls made so far. Reports leave one by one in the order
// they were made, so once a marker report made last has arrived every
// earlier one has too; the marker is left out of the answer.
inline std::vector<Report> settled_reports(Peersim& sim, Session& s, const Marker& marker = relay_marker()) {
  if (!marker.rule.is_null()) {
    Json rule = marker.rule;
    rule["times"] = 1;
    sim.script(rule);
  }
  s.call(marker.cmd, marker.args);
  auto is_marker = [&](const Report& r) { return r.scope == marker.scope && r.message.rfind(marker.prefix, 0) == 0; };
  std::vector<Report> got;
  if (!test::wait_until([&] {
        got = reports(sim);
        return !got.empty() && is_marker(got.back());
      })) {
    ADD_FAILURE() << "the marker report did not arrive";
    return got;
  }
  got.pop_back();
  return got;
}

// The request targets the relay received, oldest first.
inline std::vector<std::string> relay_targets(const Peersim& sim) {
  std::vector<std::string> out;
  for (const auto& r : sim.requests("riot_relay")) out.push_back(r["path"].get<std::string>());
  return out;
}

}  // namespace qm::riot_test
