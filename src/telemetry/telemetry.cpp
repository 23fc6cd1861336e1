#include "telemetry/telemetry.hpp"

#include <openssl/rand.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>

#include "dispatch/commands.hpp"
#include "net/http.hpp"
#include "settings/settings.hpp"

namespace qm {
namespace {

class AnalyticsClient {
 public:
  AnalyticsClient(std::string key, std::string host) : key_(std::move(key)) {
    while (!host.empty() && host.back() == '/') host.pop_back();
    endpoint_ = host + "/i/v0/e/";
    net::ClientOptions o;
    o.extra_ca_pem = settings().extra_ca_certificate;
    // The analytics relay gets 30 seconds per event, then the event is dropped.
    o.total_timeout = std::chrono::seconds(30);
    http_ = std::make_unique<net::HttpClient>(o);
  }

  void send(const AnalyticsEvent& e) const {
    net::Request r;
    r.method = "POST";
    r.url = endpoint_;
    r.headers = {{"Content-Type", "application/json"}};
    r.body = analytics_request_body(key_, e);
    (void)http_->send_blocking(std::move(r));  // the answer is not examined
  }

 private:
  std::string key_;
  std::string endpoint_;
  std::unique_ptr<net::HttpClient> http_;
};

// The bounded queue between `capture` and the worker.
class EventQueue {
 public:
  bool try_push(AnalyticsEvent e) {
    std::lock_guard lock(mutex_);
    if (items_.size() >= telemetry_queue_capacity) return false;
    items_.push_back(std::move(e));
    cv_.notify_one();
    return true;
  }
  // The next event; the worker calls it once it is done with the last one.
  AnalyticsEvent pop() {
    std::unique_lock lock(mutex_);
    on_one_ = false;
    cv_.wait(lock, [&] { return !items_.empty(); });
    AnalyticsEvent e = std::move(items_.front());
    items_.pop_front();
    on_one_ = true;
    return e;
  }
  bool idle() {
    std::lock_guard lock(mutex_);
    return items_.empty() && !on_one_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<AnalyticsEvent> items_;
  bool on_one_ = false;  // the worker holds an event it has not finished with
};

struct TelemetryState {
  std::shared_mutex lock;
  std::shared_ptr<EventQueue> event_sender;
  std::string install_id;
  std::shared_ptr<AnalyticsClient> analytics_client;
  bool sending_enabled = true;
};

// Set once by init_telemetry and never freed: the worker and panic reports
// may still use it while the process ends.
std::atomic<TelemetryState*> state_ptr{nullptr};
std::mutex init_mutex;

TelemetryState* state() { return state_ptr.load(std::memory_order_acquire); }

void telemetry_worker_loop(std::shared_ptr<EventQueue> queue, std::shared_ptr<AnalyticsClient> client) {
  for (;;) {
    AnalyticsEvent e = queue->pop();
    // Consent and the id are checked again here: an event queued before the
    // user said no, or before the id was cleared, must not leave afterwards.
    if (!telemetry_allows_sending()) continue;
    try {
      client->send(e);
    } catch (...) {
      // A failed send is dropped; the worker goes on with the next event.
    }
  }
}

}  // namespace

void init_telemetry(std::string project_key, std::string host) {
  if (project_key.empty() || host.empty()) return;  // the channel stays off
  std::lock_guard guard(init_mutex);
  if (state()) return;
  auto* s = new TelemetryState();
  s->analytics_client = std::make_shared<AnalyticsClient>(std::move(project_key), std::move(host));
  s->event_sender = std::make_shared<EventQueue>();
  std::thread(telemetry_worker_loop, s->event_sender, s->analytics_client).detach();
  state_ptr.store(s, std::memory_order_release);
}

std::optional<AnalyticsEvent> build_event(std::string_view name, const Json& properties) {
  TelemetryState* s = state();
  if (!s) return std::nullopt;
  AnalyticsEvent e;
  {
    std::shared_lock lock(s->lock);
    if (!s->sending_enabled || s->install_id.empty()) return std::nullopt;
    e.distinct_id = s->install_id;
  }
  e.name = std::string(name);
  e.uuid = new_uuid_v7();
  if (properties.is_object()) {
    for (const auto& [k, v] : properties.items()) e.properties[k] = v;
  }
  e.properties["source"] = telemetry_source;
  e.properties["app_version"] = QM_APP_VERSION;
  e.properties["os"] = platform_os();
  e.properties["os_arch"] = platform_arch();
  return e;
}

void capture(std::string_view name, const Json& properties) {
  try {
    auto e = build_event(name, properties);
    if (!e) return;
    TelemetryState* s = state();
    std::shared_ptr<EventQueue> q;
    {
      std::shared_lock lock(s->lock);
      q = s->event_sender;
    }
    if (q) (void)q->try_push(std::move(*e));
  } catch (...) {
    // Reporting never fails towards its caller.
  }
}

void set_telemetry_enabled(bool enabled) {
  if (TelemetryState* s = state()) {
    std::unique_lock lock(s->lock);
    s->sending_enabled = enabled;
  }
}

void set_install_id(std::string id) {
  if (TelemetryState* s = state()) {
    std::unique_lock lock(s->lock);
    s->install_id = std::move(id);
  }
}

bool telemetry_allows_sending() {
  TelemetryState* s = state();
  if (!s) return false;
  std::shared_lock lock(s->lock);
  return s->sending_enabled && !s->install_id.empty();
}

bool telemetry_idle() {
  TelemetryState* s = state();
  if (!s) return true;
  std::shared_ptr<EventQueue> q;
  {
    std::shared_lock lock(s->lock);
    q = s->event_sender;
  }
  return !q || q->idle();
}

bool send_event_now(const AnalyticsEvent& event) {
  TelemetryState* s = state();
  if (!s) return false;
  std::shared_ptr<AnalyticsClient> client;
  {
    std::shared_lock lock(s->lock);
    client = s->analytics_client;
  }
  if (!client) return false;
  client->send(event);
  return true;
}

std::string analytics_request_body(std::string_view project_key, const AnalyticsEvent& e) {
  Json body = Json::object();
  body["api_key"] = project_key;
  body["uuid"] = e.uuid;
  body["event"] = e.name;
  body["$distinct_id"] = e.distinct_id;
  body["properties"] = e.properties;
  body["timestamp"] = nullptr;
  return json::dump(body);
}

std::string new_uuid_v7() {
  unsigned char b[16];
  if (RAND_bytes(b, sizeof b) != 1) {
    // The system random source failed; a time-only id is still unique enough
    // for a report, and reporting must not fail.
    for (auto& c : b) c = 0;
  }
  const auto ms = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
  for (int i = 0; i < 6; ++i) b[i] = static_cast<unsigned char>(ms >> (40 - 8 * i));
  b[6] = static_cast<unsigned char>(0x70 | (b[6] & 0x0F));
  b[8] = static_cast<unsigned char>(0x80 | (b[8] & 0x3F));
  char out[37];
  std::snprintf(out, sizeof out, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return out;
}

std::string_view platform_os() {
#if defined(_WIN32)
  return "windows";
#elif defined(__APPLE__)
  return "macos";
#else
  return "linux";
#endif
}

std::string_view platform_arch() {
#if defined(__x86_64__) || defined(_M_X64)
  return "x86_64";
#elif defined(__aarch64__)
  return "aarch64";
#elif defined(__i386__)
  return "x86";
#elif defined(__arm__)
  return "arm";
#else
  return "unknown";
#endif
}

namespace {
// The page sends its debug setting; nothing in the back end reads it.
std::atomic<bool> debug_lcu{false};
}  // namespace

void register_shell_commands(CommandTable& t) {
  t.add_sync("telemetry_set_enabled", {"enabled"}, [](Args& a) -> Json {
    set_telemetry_enabled(a.get<bool>("enabled"));
    return nullptr;
  });
  t.add_sync("telemetry_set_install_id", {"id"}, [](Args& a) -> Json {
    set_install_id(a.get<std::string>("id"));
    return nullptr;
  });
  // The page's own analytics client sends to the same relay under the same
  // project. Both are public by nature (the page sends them with every event
  // and the security policy names the relay), so this is the one exception to
  // keeping addresses from the page; the relay keys never leave the back end.
  t.add_sync("telemetry_get_page_config", [](Args&) -> Json {
    const Settings& s = settings();
    if (s.analytics_host.empty() || s.analytics_project_key.empty()) return nullptr;
    return Json{{"host", s.analytics_host}, {"projectKey", s.analytics_project_key}};
  });
  t.add_sync("debug_set_channel", {"channel", "enabled"}, [](Args& a) -> Json {
    auto channel = a.get<std::string>("channel");
    auto enabled = a.get<bool>("enabled");
    if (channel == "lcu") debug_lcu = enabled;
    return nullptr;
  });
}

}  // namespace qm
