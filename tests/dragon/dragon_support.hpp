#pragma once
// What the static-data tests share: running a task to its end, a folder that
// cannot be written (also for root), a state pointed at the simulated
// upstream, and the stdio host set up against it.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "commands/dragon/cache.hpp"
#include "json/json.hpp"
#include "runtime/runtime.hpp"
#include "support/peersim.hpp"
#include "support/process.hpp"

namespace qm::test {

namespace fs = std::filesystem;

// Runs a task on the run time and waits for its result.
template <class T>
T run_task(rt::Task<T> task) {
  std::promise<T> promise;
  auto future = promise.get_future();
  // The run time's hand-over needs a default value; Result has none.
  auto wrapped = [](rt::Task<T> t) -> rt::Task<std::optional<T>> { co_return std::optional<T>(co_await std::move(t)); };
  boost::asio::co_spawn(rt::Runtime::get().executor(), wrapped(std::move(task)),
                        [&promise](std::exception_ptr e, std::optional<T> value) {
                          if (e) {
                            promise.set_exception(e);
                          } else {
                            promise.set_value(std::move(*value));
                          }
                        });
  return future.get();
}

// Runs the tasks at once and waits for all of them.
template <class T>
std::vector<T> run_all(std::vector<rt::Task<T>> tasks) {
  std::vector<std::future<T>> futures;
  for (auto& t : tasks) {
    auto p = std::make_shared<std::promise<T>>();
    futures.push_back(p->get_future());
    auto wrapped = [](rt::Task<T> t) -> rt::Task<std::optional<T>> { co_return std::optional<T>(co_await std::move(t)); };
    boost::asio::co_spawn(rt::Runtime::get().executor(), wrapped(std::move(t)),
                          [p](std::exception_ptr e, std::optional<T> value) {
                            if (e) {
                              p->set_exception(e);
                            } else {
                              p->set_value(std::move(*value));
                            }
                          });
  }
  std::vector<T> out;
  for (auto& f : futures) out.push_back(f.get());
  return out;
}

inline std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_file(const fs::path& p, std::string_view bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// Names of the entries of a folder, sorted; empty when it does not exist.
inline std::vector<std::string> entries(const fs::path& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    out.push_back(it->path().filename().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Every file below `dir` whose name ends in ".tmp".
inline std::vector<fs::path> temp_files(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().ends_with(".tmp")) out.push_back(it->path());
  }
  return out;
}

// A folder in which nothing can be created, removed or renamed while this
// lives: its mode, and for root (whom modes do not stop) the immutable flag.
class Unwritable {
 public:
  explicit Unwritable(fs::path dir) : dir_(std::move(dir)) {
    ::chmod(dir_.c_str(), 0555);
    if (probe()) {
      int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      int flags = 0;
      if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags |= FS_IMMUTABLE_FL;
        immutable_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
      }
      if (fd >= 0) ::close(fd);
    }
    works_ = !probe();
  }
  ~Unwritable() { release(); }
  Unwritable(const Unwritable&) = delete;
  Unwritable& operator=(const Unwritable&) = delete;

  // False when this machine lets the folder be written anyway.
  bool works() const { return works_; }

  void release() {
    if (immutable_) {
      int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      int flags = 0;
      if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
      }
      if (fd >= 0) ::close(fd);
      immutable_ = false;
    }
    ::chmod(dir_.c_str(), 0755);
  }

 private:
  bool probe() const {
    const fs::path p = dir_ / ".probe";
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(p.c_str());
    return true;
  }

  fs::path dir_;
  bool immutable_ = false;
  bool works_ = false;
};

#define QM_SKIP_UNLESS_UNWRITABLE(u) \
  if (!(u).works()) GTEST_SKIP() << "this machine cannot make a folder unwritable"

// The three static-data hosts of the simulator, and nothing else.
inline std::vector<std::string> dragon_peers(std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {"--peer", "ddragon", "--peer", "cdragon", "--peer", "riot_docs", "--quiet"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

inline dragon::Upstreams upstreams_of(const Peersim& sim) {
  return dragon::Upstreams{sim.url("ddragon"), sim.url("cdragon"), sim.url("riot_docs") + "/docs/lol/queues.json"};
}

// A settable clock for freshness tests.
struct FakeClock {
  std::shared_ptr<std::chrono::steady_clock::time_point> now =
      std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
  dragon::Clock clock() const {
    return [now = now] { return *now; };
  }
  void advance(std::chrono::steady_clock::duration d) { *now += d; }
};

// A state over `cache_dir` whose client trusts the simulator's CA. The
// stall limit is short so that a hanging peer costs a test one second.
inline std::shared_ptr<dragon::DragonCacheState> make_state(const Peersim& sim, const fs::path& cache_dir,
                                                            std::optional<std::string> version = std::nullopt,
                                                            dragon::Clock clock = {}) {
  net::ClientOptions o;
  o.extra_ca_pem = sim.ca_pem();
  o.stall_timeout = std::chrono::seconds(1);
  return std::make_shared<dragon::DragonCacheState>(cache_dir, std::move(version), net::HttpClient(o),
                                                    upstreams_of(sim), std::move(clock));
}

// Requests of a peer whose path starts with `prefix`.
inline std::size_t count_requests(const Peersim& sim, std::string_view peer, std::string_view prefix = "/") {
  std::size_t n = 0;
  for (const auto& r : sim.requests(peer)) {
    if (r["path"].get<std::string>().rfind(prefix, 0) == 0) ++n;
  }
  return n;
}

// The stdio host against the simulated hosts, with its own data folder.
class Headless {
 public:
  // `settings` members are laid over the addresses of the simulator.
  explicit Headless(const Peersim& sim, Json settings = Json::object(), const fs::path* data_home = nullptr) {
    Json s = Json::object();
    s["ddragon_base_url"] = sim.url("ddragon");
    s["cdragon_base_url"] = sim.url("cdragon");
    s["queues_url"] = sim.url("riot_docs") + "/docs/lol/queues.json";
    s["extra_ca_certificate"] = sim.ca_pem();
    for (auto& [k, v] : settings.items()) s[k] = v;
    write_file(dir_.path() / "settings.json", json::dump(s));
    home_ = data_home ? *data_home : dir_.path() / "data";
    fs::create_directories(home_);
    start();
  }

  // The data folder's "dragon_cache".
  fs::path cache_dir() const { return home_ / "com.varnel.quillmere" / "dragon_cache"; }

  // Sends one command and waits for its answer; console lines seen on the
  // way are kept.
  Json call(const std::string& cmd, Json args = Json::object()) {
    auto answers = calls({{cmd, std::move(args)}});
    return answers.empty() ? Json() : answers[0];
  }

  // Sends every command at once, then collects the answers in request order.
  std::vector<Json> calls(const std::vector<std::pair<std::string, Json>>& requests) {
    std::vector<long> ids;
    std::string batch;
    for (const auto& [cmd, args] : requests) {
      Json req = {{"id", next_id_}, {"cmd", cmd}, {"args", args}};
      ids.push_back(next_id_++);
      batch += json::dump(req) + "\n";
    }
    child_->write(batch);
    return collect(ids);
  }

  // Sends one command without waiting; `collect` takes its answer later.
  long send(const std::string& cmd, Json args = Json::object()) {
    Json req = {{"id", next_id_}, {"cmd", cmd}, {"args", std::move(args)}};
    child_->write_line(json::dump(req));
    return next_id_++;
  }

  // The answers to the given ids, in that order. Answers to other ids that
  // come meanwhile are kept for their own collect.
  std::vector<Json> collect(const std::vector<long>& ids) {
    auto all_in = [&] {
      return std::all_of(ids.begin(), ids.end(), [&](long id) { return answers_.count(id) > 0; });
    };
    while (!all_in()) {
      auto line = child_->read_line(wait_limit);
      if (!line) break;
      if (!line->empty() && (*line)[0] == '{') {
        auto j = json::parse(*line);
        if (j && j->contains("id") && (*j)["id"].is_number_integer()) {
          answers_[(*j)["id"].get<long>()] = *j;
          continue;
        }
      }
      lines_.push_back(*line);
    }
    std::vector<Json> out;
    for (long id : ids) {
      auto it = answers_.find(id);
      out.push_back(it != answers_.end() ? it->second : Json());
      if (it != answers_.end()) answers_.erase(it);
    }
    return out;
  }

  // Console lines on standard output so far (answers left out).
  const std::vector<std::string>& lines() const { return lines_; }
  std::size_t count_lines(std::string_view text) const {
    return static_cast<std::size_t>(std::count(lines_.begin(), lines_.end(), text));
  }
  std::string stderr_text() { return child_->stderr_text(); }

  // Ends the process and starts a new one over the same data folder.
  void restart() {
    stop();
    lines_.clear();
    answers_.clear();
    start();
  }

  int stop() {
    child_->close_stdin();
    while (auto line = child_->read_line(wait_limit)) lines_.push_back(*line);
    auto code = child_->wait(wait_limit);
    return code.value_or(-1);
  }

 private:
  void start() {
    child_ = std::make_unique<Child>(
        std::vector<std::string>{QM_HEADLESS_BIN},
        std::map<std::string, std::string>{{"XDG_DATA_HOME", home_.string()},
                                           {"QUILLMERE_SETTINGS", (dir_.path() / "settings.json").string()}});
  }

  TempDir dir_;
  fs::path home_;
  std::unique_ptr<Child> child_;
  long next_id_ = 1;
  std::vector<std::string> lines_;
  std::map<long, Json> answers_;  // read, not yet collected
};

inline bool ok(const Json& answer) { return answer.is_object() && answer.value("ok", false); }
inline std::string error_of(const Json& answer) {
  return answer.is_object() && answer.contains("error") ? answer["error"].get<std::string>() : std::string("<no error>");
}

// The analytics relay of the simulator as a headless host's report target,
// and the statistics relay of settled_reports' marker.
inline Json analytics_settings(const Peersim& sim) {
  return Json{{"analytics_host", sim.url("analytics")},
              {"analytics_project_key", "phc_quillmere_test"},
              {"stats_relay_base_url", sim.url("analytics")},
              {"relay_api_key", std::string(64, 'a')}};
}

struct Report {
  std::string scope;
  std::string message;
};

// The error reports the analytics relay has received, oldest first.
inline std::vector<Report> reports(const Peersim& sim) {
  std::vector<Report> out;
  for (const auto& r : sim.requests("analytics")) {
    auto body = json::parse(r.value("body", ""));
    if (!body || !body->is_object() || (*body).value("event", "") != "$exception") continue;
    const Json& p = (*body)["properties"];
    out.push_back(Report{p.value("scope", ""), p["$exception_list"][0].value("value", "")});
  }
  return out;
}

// The reports `h` has made so far (with `scope`, or all when it is empty),
// once a marker report made last has arrived: reports leave one by one in
// the order they were made, so every earlier one has arrived too. The
// marker, left out of the answer, is no static-data call, so it does not
// depend on what a test did to the hosts: the statistics of a champion,
// asked of a relay that has none (analytics_settings points the statistics
// relay at the analytics peer).
inline std::vector<Report> settled_reports(const Peersim& sim, Headless& h, std::string_view scope = {}) {
  static int markers = 0;
  const std::string slug = "marker-" + std::to_string(++markers);
  const std::string text = "Quillmere API /champion/" + slug + " ";
  Json a = h.call("lolalytics_get_champion", {{"slug", slug}});
  EXPECT_EQ(error_of(a).rfind(text, 0), 0u) << "the marker call: " << error_of(a);
  std::vector<Report> all;
  if (!wait_until([&] {
        all = reports(sim);
        return !all.empty() && all.back().scope == "lolalytics_get_champion" && all.back().message.rfind(text, 0) == 0;
      })) {
    ADD_FAILURE() << "the marker report did not arrive";
  } else {
    all.pop_back();
  }
  std::vector<Report> found;
  for (auto& r : all) {
    if (scope.empty() || r.scope == scope) found.push_back(r);
  }
  return found;
}

// Waits until a report with `scope` whose message starts with `start` has
// arrived, whatever else arrives beside it.
inline bool wait_for_report_starting(const Peersim& sim, std::string_view scope, const std::string& start) {
  return wait_until([&] {
    for (auto& r : reports(sim)) {
      if (r.scope == scope && r.message.rfind(start, 0) == 0) return true;
    }
    return false;
  });
}


}  // namespace qm::test
