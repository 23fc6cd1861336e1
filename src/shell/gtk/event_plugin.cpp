#include "shell/gtk/event_plugin.hpp"

namespace qm::desktop {

bool EventPlugin::handle(std::string_view command, const Json& args, Responder respond) {
  if (command == "listen" || command == "unlisten") {
    auto event = read_arg<std::string>(command, args, "event");
    if (command == "listen") {
      listened_.insert(event);
    } else {
      listened_.erase(event);
    }
    respond(Answer::success(nullptr));
    return true;
  }
  if (command == "emit" || command == "emit_to") {
    auto event = read_arg<std::string>(command, args, "event");
    Json payload = read_arg<std::optional<Json>>(command, args, "payload").value_or(nullptr);
    host_->app().emit(event, std::move(payload));
    respond(Answer::success(nullptr));
    return true;
  }
  return false;
}

}  // namespace qm::desktop
