// The window tests' own plug-in, in development builds started with
// --test-hooks only: "plugin:test|emit {event, count}" pushes `count` events
// `{seq}` from a worker thread, then answers `count` from there, so a test
// sees the order of events and answers made off the main thread. Without the
// development switch this file compiles to nothing: the packaged program has
// no such plug-in, no grant for it and not its name.
#ifdef QM_DEVELOPMENT

#include <cstdint>
#include <thread>

#include "shell/gtk/access.hpp"
#include "shell/gtk/plugin.hpp"

namespace qm::desktop {

namespace {

class TestPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "test"; }

  bool handle(std::string_view command, const Json& args, Responder respond) override {
    if (command != "emit") return false;
    auto event = read_arg<std::string>(command, args, "event");
    auto count = read_arg<std::int32_t>(command, args, "count");
    std::thread([&app = host_->app(), event, count, respond] {
      for (std::int32_t i = 0; i < count; ++i) app.emit(event, Json{{"seq", i}});
      respond(Answer::success(count));
    }).detach();
    return true;
  }
};

}  // namespace

std::unique_ptr<Plugin> make_test_plugin(AccessRules& rules) {
  // The page may call it only where it exists: the grant is not in the
  // compiled-in rules.
  rules.grant("plugin:test|emit");
  return std::make_unique<TestPlugin>();
}

}  // namespace qm::desktop

#endif
