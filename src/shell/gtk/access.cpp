#include "shell/gtk/access.hpp"

#include <algorithm>

namespace qm::desktop {

std::string not_allowed_by_acl(std::string_view command) {
  return "Command " + std::string(command) + " not allowed by ACL";
}

Result<AccessRules> AccessRules::from_json(const Json& doc) {
  AccessRules r;
  if (!doc.is_object()) return err("access rules: not an object");
  auto w = doc.find("window");
  auto cmds = doc.find("commands");
  auto scope = doc.find("openerScope");
  if (w == doc.end() || !w->is_string()) return err("access rules: `window` must be a string");
  if (cmds == doc.end() || !cmds->is_object()) return err("access rules: `commands` must be an object");
  if (scope == doc.end() || !scope->is_array()) return err("access rules: `openerScope` must be an array");
  r.window_ = w->get<std::string>();
  if (auto l = doc.find("local"); l != doc.end()) {
    if (!l->is_boolean()) return err("access rules: `local` must be a boolean");
    r.local_only_ = l->get<bool>();
  }
  for (const auto& [plugin, list] : cmds->items()) {
    if (!list.is_array()) return err("access rules: commands of a plug-in must be an array");
    for (const auto& c : list) {
      if (!c.is_string()) return err("access rules: a command must be a string");
      r.allowed_.insert("plugin:" + plugin + "|" + c.get<std::string>());
    }
  }
  for (const auto& s : *scope) {
    if (!s.is_string()) return err("access rules: a URL pattern must be a string");
    r.opener_scope_.push_back(s.get<std::string>());
  }
  return r;
}

std::optional<std::string> AccessRules::check(std::string_view command, const Caller& caller) const {
  const bool granted = allowed_.find(command) != allowed_.end();
  if (!granted || (local_only_ && !caller.local) || caller.window != window_) return not_allowed_by_acl(command);
  return std::nullopt;
}

bool AccessRules::opener_allows(std::string_view url) const {
  // Patterns are "<prefix>*": a scheme, and for http(s) the "//" after it.
  std::string lower(url);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const auto& p : opener_scope_) {
    std::string_view prefix = p;
    if (!prefix.empty() && prefix.back() == '*') prefix.remove_suffix(1);
    if (lower.size() > prefix.size() && std::string_view(lower).substr(0, prefix.size()) == prefix) return true;
  }
  return false;
}

}  // namespace qm::desktop
