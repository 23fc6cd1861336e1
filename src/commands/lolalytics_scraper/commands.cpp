// The seven statistics commands: one table of name, path template and query
// pairs, and one body that every row shares.
#include <stdexcept>
#include <utility>
#include <vector>

#include "base/url.hpp"
#include "commands/lolalytics_scraper/lolalytics.hpp"
#include "dispatch/commands.hpp"

namespace qm {
namespace {

// One query pair of a row: the key sent and the argument (or request member)
// whose value it carries.
struct QueryParam {
  std::string_view key;
  std::string_view arg;
};

// The values a call gathered, by argument name; absent optionals are nullopt.
using Values = std::vector<std::pair<std::string_view, std::optional<std::string>>>;

struct StatsRoute;
using Collect = Values (*)(const Args&, const StatsRoute&);

struct StatsRoute {
  std::string_view command;
  // A "{}" for each segment in order, then one for the query string when the
  // row has query pairs.
  std::string_view path;
  std::vector<std::string_view> segments;
  std::vector<QueryParam> query;
  Collect collect;
};

// Payload arguments: the segments as required texts, then the query values
// as optional texts, in the row's order (the order the page's arguments are
// collected in).
Values from_payload(const Args& args, const StatsRoute& route) {
  Values values;
  for (auto name : route.segments) values.emplace_back(name, args.get<PathSegment>(name).text);
  for (const auto& q : route.query) values.emplace_back(q.arg, args.get<std::optional<std::string>>(q.arg));
  return values;
}

// One record in `request`; every member is a value by its own name.
template <class R>
Values from_request(const Args& args, const StatsRoute&) {
  R request = args.get<R>("request");
  Values values;
  std::apply([&](const auto&... f) { (values.emplace_back(f.name, request.*(f.member)), ...); },
             json::Record<R>::fields);
  return values;
}

const std::optional<std::string>& value_of(const Values& values, std::string_view name) {
  for (const auto& [n, v] : values) {
    if (n == name) return v;
  }
  throw std::logic_error("statistics route names an argument it does not collect");
}

std::size_t placeholders(std::string_view path) {
  std::size_t n = 0;
  for (auto at = path.find("{}"); at != std::string_view::npos; at = path.find("{}", at + 2)) ++n;
  return n;
}

std::string build_path(const StatsRoute& route, const Values& values) {
  std::vector<std::string> fill;
  for (auto name : route.segments) fill.push_back(encode_url_component(*value_of(values, name)));
  if (!route.query.empty()) {
    std::vector<QueryPair> pairs;
    for (const auto& q : route.query) pairs.push_back(QueryPair{q.key, value_of(values, q.arg)});
    fill.push_back(build_query_string(pairs));
  }
  std::string out;
  std::size_t from = 0;
  for (const auto& part : fill) {
    const auto at = route.path.find("{}", from);
    out += route.path.substr(from, at - from);
    out += part;
    from = at + 2;
  }
  out += route.path.substr(from);
  return out;
}

const std::vector<StatsRoute>& stats_routes() {
  static const auto* routes = new std::vector<StatsRoute>{
      {"lolalytics_get_tierlist", "/tierlist{}", {}, {{"tier", "tier"}, {"region", "region"}, {"lane", "lane"}},
       from_payload},
      {"lolalytics_list_champions", "/champions", {}, {}, from_payload},
      {"lolalytics_get_champion",
       "/champion/{}{}",
       {"slug"},
       {{"queue", "queue"}, {"tier", "tier"}, {"region", "region"}, {"lane", "lane"}},
       from_payload},
      {"lolalytics_get_champion_build",
       "/champion/{}/build{}",
       {"slug"},
       {{"tier", "tier"}, {"region", "region"}, {"lane", "lane"}},
       from_payload},
      {"lolalytics_get_opponent_build",
       "/champion/{}/vs/{}/build{}",
       {"slug", "opponent"},
       {{"tier", "tier"}, {"region", "region"}, {"lane", "lane"}, {"vslane", "opponentLane"}, {"patch", "patch"}},
       from_request<OpponentBuildRequest>},
      {"lolalytics_get_champion_synergy",
       "/champion/{}/synergy{}",
       {"slug"},
       {{"tier", "tier"}, {"region", "region"}, {"lane", "lane"}, {"patch", "patch"}},
       from_request<ChampionSynergyRequest>},
      {"lolalytics_get_champion_counters",
       "/champion/{}/counters{}",
       {"slug"},
       {{"tier", "tier"}, {"region", "region"}, {"lane", "lane"}},
       from_payload},
  };
  return *routes;
}

// What a row's collector reads: its segments and query values from the
// payload, or one record.
std::vector<std::string> named_args(const StatsRoute& route) {
  if (route.collect != from_payload) return {"request"};
  std::vector<std::string> names(route.segments.begin(), route.segments.end());
  for (const auto& q : route.query) names.emplace_back(q.arg);
  return names;
}

rt::Task<Result<Json>> run_route(const StatsRoute& route, Args& args) {
  // Collected in the documented order; the first that fails ends the call
  // before anything is sent.
  auto api_key = args.state<QuillmereApiKey>("apiKey");
  auto relay = args.state<StatsRelayAddress>("relay");
  auto http = args.state<net::HttpClient>("http");
  Values values = route.collect(args, route);
  std::string path = build_path(route, values);
  co_return co_await stats_get(*http, relay->base_url, api_key->key, std::string(route.command), std::move(path));
}

}  // namespace

void register_lolalytics_commands(CommandTable& table) {
  for (const auto& route : stats_routes()) {
    if (placeholders(route.path) != route.segments.size() + (route.query.empty() ? 0 : 1)) {
      throw std::logic_error("statistics route template does not match its arguments");
    }
    table.add_async(std::string(route.command), named_args(route),
                    [&route](Args& args) { return run_route(route, args); });
  }
}

}  // namespace qm
