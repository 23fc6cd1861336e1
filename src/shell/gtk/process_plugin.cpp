// Process control: "restart" (granted to the page) and "exit" (offered, but
// the access rules refuse it). Both write the stores first.
#include "shell/gtk/plugin.hpp"

namespace qm::desktop {

namespace {

class ProcessPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "process"; }

  bool handle(std::string_view command, const Json& args, Responder respond) override {
    if (command == "restart") {
      // Only comes back when the new process could not be started.
      auto st = host_->restart_process();
      respond(Answer::failure(st ? std::string("failed to restart") : st.error()));
      return true;
    }
    if (command == "exit") {
      auto code = read_arg<std::optional<std::int32_t>>(command, args, "code").value_or(0);
      host_->exit_process(code);
    }
    return false;
  }
};

}  // namespace

std::unique_ptr<Plugin> make_process_plugin() { return std::make_unique<ProcessPlugin>(); }

}  // namespace qm::desktop
