#pragma once
// Error and panic reports: "$exception" events through the analytics channel.
// Texts pass through `scrub_pii` before they leave.
#include <chrono>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "json/json.hpp"

namespace qm {

// The "type" of a panic report.
inline constexpr std::string_view panic_type = "BackendPanic";

Json exception_properties(std::string_view type, std::string_view value, bool handled, const Json& extra);

void report_error(std::string_view scope, std::string_view message);
// The callers decide what is not worth a report, by the failure's kind, not
// its text: "LCU not connected" (report_command_error), a stream the client
// closed or ended (the WebSocket supervisor).
void report_lcu_error(std::string_view scope, std::string_view message, bool connected);
void report_lcu_ws_error(std::string_view stage, std::string_view message);
template <class E>
void report_lcu_ws_display_error(std::string_view stage, const E& error) {
  report_lcu_ws_error(stage, std::string_view(error.what()));
}

// How long the panicking thread waits for its report to leave: a relay that
// never answers delays a panic by this much at most.
inline constexpr std::chrono::milliseconds panic_report_wait{1'000};

// Sends at once on a thread of its own and waits for it at most `wait`.
void report_panic(std::string_view message, std::optional<std::string_view> location, std::string_view backtrace,
                  std::chrono::milliseconds wait = panic_report_wait);

// The panic path of the back end: report (once the hook is installed), then
// print the panic to standard error as the previous hook would.
void panic_hook(std::string_view message, std::optional<std::string> location);

// Installs the hook: from here on panics are reported, task failures go
// through it, and std::terminate reports before it ends the program.
void install_panic_hook();

// A fatal failure: reported like any panic, then the program ends with 101.
[[noreturn]] void fatal(std::string_view message, std::source_location where = std::source_location::current());

// The current thread's backtrace as text, one frame a line.
std::string capture_backtrace();

std::string location_text(const std::source_location& where);

}  // namespace qm
