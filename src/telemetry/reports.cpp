#include "telemetry/reports.hpp"

#include <execinfo.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <future>
#include <memory>
#include <thread>

#include "runtime/runtime.hpp"
#include "telemetry/scrub.hpp"
#include "telemetry/telemetry.hpp"

namespace qm {
namespace {

std::atomic<bool> hook_installed{false};
std::terminate_handler previous_terminate = nullptr;

void report(std::string_view type, std::string_view message, const Json& extra) {
  capture("$exception", exception_properties(type, scrub_pii(message), true, extra));
}

std::string thread_name() {
  char name[32] = {0};
  if (pthread_getname_np(pthread_self(), name, sizeof name) != 0 || !name[0]) return "<unnamed>";
  return name;
}

// What the run time's own handler prints for a panic.
void print_panic(std::string_view message, const std::optional<std::string>& location) {
  std::string line = "thread '" + thread_name() + "' panicked";
  if (location) line += " at " + *location;
  line += ":\n" + std::string(message) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

[[noreturn]] void on_terminate() {
  std::string message = "terminate called without an active exception";
  if (auto e = std::current_exception()) message = rt::describe_exception(e);
  panic_hook(message, std::nullopt);
  if (previous_terminate) previous_terminate();
  std::abort();
}

}  // namespace

Json exception_properties(std::string_view type, std::string_view value, bool handled, const Json& extra) {
  Json props = Json::object();
  if (extra.is_object()) {
    for (const auto& [k, v] : extra.items()) props[k] = v;
  }
  Json mechanism = Json::object();
  mechanism["handled"] = handled;
  mechanism["synthetic"] = false;
  Json ex = Json::object();
  ex["type"] = type;
  ex["value"] = value;
  ex["mechanism"] = std::move(mechanism);
  props["$exception_list"] = Json::array({std::move(ex)});
  return props;
}

void report_error(std::string_view scope, std::string_view message) {
  Json extra = Json::object();
  extra["scope"] = scope;
  report(scope, message, extra);
}

void report_lcu_error(std::string_view scope, std::string_view message, bool connected) {
  Json extra = Json::object();
  extra["scope"] = scope;
  extra["lcu_connected"] = connected;
  report(scope, message, extra);
}

void report_lcu_ws_error(std::string_view stage, std::string_view message) {
  Json extra = Json::object();
  extra["scope"] = "lcu_ws";
  extra["stage"] = stage;
  report("lcu_ws." + std::string(stage), message, extra);
}

void report_panic(std::string_view message, std::optional<std::string_view> location, std::string_view backtrace,
                  std::chrono::milliseconds wait) {
  try {
    Json extra = Json::object();
    extra["location"] = location ? Json(std::string(*location)) : Json(nullptr);
    extra["backtrace"] = scrub_pii(backtrace);
    auto event = build_event("$exception", exception_properties(panic_type, scrub_pii(message), false, extra));
    if (!event) return;
    auto done = std::make_shared<std::promise<void>>();
    auto fired = done->get_future();
    std::thread([event = std::move(*event), done]() mutable {
      try {
        send_event_now(event);
      } catch (...) {
      }
      done->set_value();
    }).detach();
    // A relay that never answers delays the panicking thread by `wait` at most.
    fired.wait_for(wait);
  } catch (...) {
    // The panic path must not fail further (a thread that cannot start drops the report).
  }
}

std::string capture_backtrace() {
  void* frames[64];
  int n = ::backtrace(frames, 64);
  std::string out;
  char** symbols = ::backtrace_symbols(frames, n);
  for (int i = 0; i < n; ++i) {
    // "/home/<user>/.../quillmere(+0x1a2b) [0x55...]": the folders of a module
    // say where the user keeps the program, which is nobody else's business.
    std::string_view frame = symbols ? symbols[i] : "?";
    const auto open = frame.find('(');
    const auto slash = frame.substr(0, open).rfind('/');
    if (slash != std::string_view::npos) frame.remove_prefix(slash + 1);
    out += std::to_string(i) + ": " + std::string(frame) + "\n";
  }
  std::free(symbols);
  return out;
}

std::string location_text(const std::source_location& where) {
  return std::string(where.file_name()) + ":" + std::to_string(where.line()) + ":" + std::to_string(where.column());
}

void panic_hook(std::string_view message, std::optional<std::string> location) {
  if (hook_installed) {
    report_panic(message, location ? std::optional<std::string_view>(*location) : std::nullopt, capture_backtrace());
  }
  print_panic(message, location);
}

void install_panic_hook() {
  if (hook_installed.exchange(true)) return;
  previous_terminate = std::set_terminate(on_terminate);
  rt::set_failure_reporter([](std::string_view scope, std::string_view what) {
    panic_hook(std::string(scope) + ": " + std::string(what), std::nullopt);
  });
}

void fatal(std::string_view message, std::source_location where) {
  panic_hook(message, location_text(where));
  std::_Exit(101);
}

}  // namespace qm
