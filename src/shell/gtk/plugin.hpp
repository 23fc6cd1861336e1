#pragma once
// Plug-ins of the desktop shell: named groups of "plugin:<name>|<command>"
// commands that the page calls through the access rules. They run on the main
// thread; an answer may come later, from any thread, through the responder.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "dispatch/app.hpp"
#include "dispatch/commands.hpp"

namespace qm::desktop {

struct ApplicationContext;
class AccessRules;

// What a plug-in may use of the shell.
class Host {
 public:
  virtual ~Host() = default;
  virtual App& app() = 0;
  virtual const ApplicationContext& context() const = 0;
  // Runs `f` on the main thread, after everything posted before it.
  virtual void post(std::function<void()> f) = 0;
  // Writes everything the plug-ins hold in memory (before the process ends).
  virtual void flush_plugins() = 0;
  // Ends the process with `code` once the plug-ins are flushed.
  [[noreturn]] virtual void exit_process(int code) = 0;
  // Starts a new instance of the program with the same arguments, then ends
  // this one. Answers an error when the new one cannot be started.
  virtual Status restart_process() = 0;
  // The program file as resolved at start; after an update replaced it, the
  // running image's own link names a deleted file.
  virtual const std::string& program_path() const = 0;
};

class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string_view name() const = 0;
  virtual void attach(Host& host) { host_ = &host; }
  // False when the plug-in has no such command.
  virtual bool handle(std::string_view command, const Json& args, Responder respond) = 0;
  // Writes pending state now; called on the main thread before the process ends.
  virtual void flush() {}
  // Script the shell runs in every page of the program, beside its bridge.
  virtual std::string_view page_script() const { return {}; }

 protected:
  Host* host_ = nullptr;
};

// One-shot timers on the main thread: GLib's main loop in the program, a
// clock of their own in the tests of a plug-in's rules about time.
class MainTimers {
 public:
  using Id = std::uint64_t;
  virtual ~MainTimers() = default;
  // Runs `fn` on the main thread once `after` has passed; never answers 0.
  virtual Id start(std::chrono::milliseconds after, std::function<void()> fn) = 0;
  // Drops a timer that has not run yet.
  virtual void cancel(Id id) = 0;
};
std::shared_ptr<MainTimers> main_loop_timers();

std::unique_ptr<Plugin> make_app_plugin();
// `timers` time the quiet-period writes.
std::unique_ptr<Plugin> make_store_plugin(std::shared_ptr<MainTimers> timers = main_loop_timers());
std::unique_ptr<Plugin> make_opener_plugin();
// Ends start-up with the settings message when `updater_pubkey` is set but is
// no minisign public key.
std::unique_ptr<Plugin> make_updater_plugin();
std::unique_ptr<Plugin> make_process_plugin();
// Development builds only (without the switch it is not compiled in): the
// window tests' plug-in "test"; `rules` gains the grant of its command.
std::unique_ptr<Plugin> make_test_plugin(AccessRules& rules);

}  // namespace qm::desktop
