#pragma once
// The event plug-in: which of the back end's events the page listens to
// (only those reach it), and events the page sends itself.
#include <memory>
#include <set>
#include <string>

#include "shell/gtk/plugin.hpp"

namespace qm::desktop {

class EventPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "event"; }
  bool handle(std::string_view command, const Json& args, Responder respond) override;

  bool listening(std::string_view event) const { return listened_.find(event) != listened_.end(); }
  // A new document has no listeners yet.
  void page_committed() { listened_.clear(); }

 private:
  std::set<std::string, std::less<>> listened_;
};

}  // namespace qm::desktop
