#pragma once
// The named-command dispatcher between the page and the back end.
//
// Every command is one entry of the command table: a name and a body. A body
// collects its arguments through `Args` in the documented order (state
// objects by type, payload values by key); the first argument that cannot be
// collected ends the call with its message, before anything else happens.
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/result.hpp"
#include "dispatch/app.hpp"
#include "json/record.hpp"
#include "runtime/runtime.hpp"

namespace qm {

struct Answer {
  bool ok = true;
  Json value;         // when ok
  std::string error;  // when not ok: the text the page receives

  static Answer success(Json v) { return Answer{true, std::move(v), {}}; }
  static Answer failure(std::string e) { return Answer{false, nullptr, std::move(e)}; }
};

// Called exactly once per invocation, from any thread; the shell brings the
// answer to the page on its main thread.
using Responder = std::function<void(Answer)>;

struct Invocation {
  std::string name;
  Json args;  // a JSON object of named arguments
  Responder respond;
};

// An argument that could not be collected; its text goes to the page as is.
class ArgError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The one wording of an argument that could not be collected, for the
// commands and the window host's plug-ins alike.
std::string invalid_args(std::string_view command, std::string_view key, std::string_view cause);

// The member `key` of a call's arguments (a JSON object; anything else has no
// members): text (std::string), std::int32_t, std::int64_t, bool,
// std::optional of those, or a record. Keys match exactly; a missing optional
// member is empty, a missing required one or a value of the wrong kind throws
// its ArgError.
const Json* find_arg(const Json& args, std::string_view key);
template <class T>
T read_arg(std::string_view command, const Json& args, std::string_view key) {
  const Json* v = find_arg(args, key);
  if (v == nullptr) {
    if constexpr (json::detail::is_optional<T>::value) {
      return T{};
    } else {
      throw ArgError(invalid_args(command, key,
                                  "command " + std::string(command) + " missing required key " + std::string(key)));
    }
  }
  T out{};
  if (auto e = json::read_value(*v, out)) throw ArgError(invalid_args(command, key, *e));
  return out;
}

struct Command;

class Args {
 public:
  Args(App& app, std::string_view command, const Json& payload)
      : app_(app), command_(command), payload_(payload) {}
  // For the dispatcher: the body may read only the arguments its entry names.
  Args(App& app, const Command& command, const Json& payload);

  App& app() const { return app_; }
  std::string_view command() const { return command_; }

  // A shared state object; `param` names it in the error message.
  template <class T>
  std::shared_ptr<T> state(std::string_view param) const {
    auto v = app_.state().try_get<T>();
    if (!v) {
      throw ArgError("state not registered for parameter `" + std::string(param) + "` of command `" +
                     std::string(command_) + "`: no state object of that type is registered");
    }
    return v;
  }

  // A payload value, as `read_arg` reads it.
  template <class T>
  T get(std::string_view key) const {
    check_named(key);
    return read_arg<T>(command_, payload_, key);
  }

 private:
  // A key the entry does not name is a fault of the table: std::logic_error.
  void check_named(std::string_view key) const;

  App& app_;
  std::string_view command_;
  const Json& payload_;
  const std::vector<std::string>* named_ = nullptr;
};

using SyncBody = std::function<Json(Args&)>;
using AsyncBody = std::function<rt::Task<Result<Json>>(Args&)>;

struct Command {
  std::string name;
  // The payload arguments the body reads, by name: the page's command map
  // is checked against them (tests/dispatch/command_map_test.cpp).
  std::vector<std::string> args;
  SyncBody sync;    // runs at once on the calling thread
  AsyncBody async;  // runs as a task; exactly one of the two is set
};

class CommandTable {
 public:
  // A name of any length but none; an empty or repeated name is a fault of
  // the table itself and throws std::logic_error at start-up.
  // `args` names the payload arguments the body reads; none when left out.
  void add_sync(std::string name, SyncBody body);
  void add_sync(std::string name, std::vector<std::string> args, SyncBody body);
  void add_async(std::string name, AsyncBody body);
  void add_async(std::string name, std::vector<std::string> args, AsyncBody body);
  // Exact, case-sensitive.
  const Command* find(std::string_view name) const;
  std::size_t size() const;
  // Every entry, in no particular order.
  std::vector<const Command*> entries() const;

 private:
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };

  void add(Command c);
  // Node-based: a Command found stays where it is while a task runs it.
  std::unordered_map<std::string, Command, NameHash, std::equal_to<>> by_name_;
};

// Takes one invocation to `table`; false when the name is not a command (the
// shell then answers `command_not_found`). The hosts use the whole table
// through app/command_table.hpp.
bool invoke_handler(App& app, const CommandTable& table, Invocation invocation);

std::string command_not_found(std::string_view name);

// The text an asynchronous command answers when its body fails unexpectedly.
std::string command_failed_unexpectedly(std::string_view name);

}  // namespace qm
