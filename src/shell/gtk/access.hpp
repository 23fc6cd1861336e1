#pragma once
// The page's access rules: which "plugin:" commands the window "main" may
// call from the program's own pages. Fixed when the program is built
// (config/access.json); the back end's own commands are never looked up here.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "json/json.hpp"

namespace qm::desktop {

struct Caller {
  bool local = false;  // the calling page is served from app://localhost
  std::string window;  // the calling window's label
};

class AccessRules {
 public:
  // Reads the rules file; fails on any shape it does not expect.
  static Result<AccessRules> from_json(const Json& doc);

  // Nothing when the call may go through; else the text the page receives.
  std::optional<std::string> check(std::string_view command, const Caller& caller) const;

  // The opener's URL scope: "mailto:*", "https://*", ...
  bool opener_allows(std::string_view url) const;

  std::size_t size() const { return allowed_.size(); }

  // Allows one more full name ("plugin:test|emit"): a development build's
  // plug-in that the compiled-in rules do not know.
  void grant(std::string command) { allowed_.insert(std::move(command)); }

 private:
  std::set<std::string, std::less<>> allowed_;  // full names, "plugin:store|get"
  std::string window_;
  bool local_only_ = true;
  std::vector<std::string> opener_scope_;
};

std::string not_allowed_by_acl(std::string_view command);

}  // namespace qm::desktop
