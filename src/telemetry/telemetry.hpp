#pragma once
// The back end's analytics channel: a bounded queue of events sent one at a
// time by a worker thread, and only while the user allows it and the page has
// given its install id.
#include <optional>
#include <string>
#include <string_view>

#include "json/json.hpp"

namespace qm {

class CommandTable;

struct AnalyticsEvent {
  std::string name;
  std::string distinct_id;
  Json properties = Json::object();
  std::string uuid;  // version 7, hyphenated
};

inline constexpr std::size_t telemetry_queue_capacity = 128;
// The fixed "source" of back-end events; the page's own carry "desktop.frontend".
inline constexpr std::string_view telemetry_source = "desktop.backend";

// Called once by start-up. Without a project key the channel stays off.
void init_telemetry(std::string project_key, std::string host);

std::optional<AnalyticsEvent> build_event(std::string_view name, const Json& properties);

// Queues one event, or drops it; never blocks, never fails.
void capture(std::string_view name, const Json& properties);

void set_telemetry_enabled(bool enabled);
void set_install_id(std::string id);

// Sends `event` now on the calling thread through the analytics client
// (panic reports bypass the queue). False when the channel is off.
bool send_event_now(const AnalyticsEvent& event);

// True when the channel is on and an event would be sent now.
bool telemetry_allows_sending();

// True when no event waits in the queue and the worker is not on one:
// everything captured so far has been sent or dropped.
bool telemetry_idle();

// The request body of one event, members in the relay's order.
std::string analytics_request_body(std::string_view project_key, const AnalyticsEvent& event);

// A new RFC 9562 version-7 UUID.
std::string new_uuid_v7();

// The real platform, for the "os" and "os_arch" properties.
std::string_view platform_os();
std::string_view platform_arch();

// The page's telemetry switches and its analytics configuration.
void register_shell_commands(CommandTable& table);

}  // namespace qm
