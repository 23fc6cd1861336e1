// The page's command map (web/src/bridge/commands.ts) against the program's
// command table, both ways, with the names of every command's arguments: a
// command renamed, dropped or given another argument on one side only is a
// call that fails at run time, so it fails here first. The page's side comes
// from web/scripts/command-map.mjs, which reads the map with the TypeScript
// checker. The program's side is each entry's list of argument names; a body
// that reads a name its list leaves out fails its call (commands_test), but a
// name listed and no longer read is not caught here.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "app/command_table.hpp"
#include "json/json.hpp"
#include "support/process.hpp"

namespace qm {
namespace {

// Commands of the table that the page does not call, each with the reason.
const std::map<std::string, std::string> not_called_by_the_page = {};

// Names the page's window may send that are not commands of the table, each
// with the reason: neither side may list them.
const std::map<std::string, std::string> outside_the_table = {
    {"plugin:test|emit", "a plug-in that only development builds register, for the window tests' event bursts"},
};

using Map = std::map<std::string, std::vector<std::string>>;

Map page_map() {
  test::Child node({QM_NODE, std::string(QM_WEB_DIR) + "/scripts/command-map.mjs"});
  auto line = node.read_line();
  auto code = node.wait();
  if (!line || code != 0) {
    ADD_FAILURE() << "web/scripts/command-map.mjs failed: " << node.stderr_text();
    return {};
  }
  auto doc = json::parse(*line);
  if (!doc) {
    ADD_FAILURE() << "web/scripts/command-map.mjs printed no JSON: " << *line;
    return {};
  }
  Map out;
  for (const auto& [name, args] : doc->items()) out[name] = args.get<std::vector<std::string>>();
  return out;
}

Map program_map() {
  Map out;
  for (const Command* c : command_table().entries()) {
    auto args = c->args;
    std::sort(args.begin(), args.end());
    out[c->name] = args;
  }
  return out;
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return "(" + out + ")";
}

TEST(CommandMap, ThePageAndTheProgramNameTheSameCommandsAndArguments) {
  const Map page = page_map();
  const Map program = program_map();
  ASSERT_FALSE(page.empty());
  for (const auto& [name, args] : page) {
    auto it = program.find(name);
    if (it == program.end()) {
      ADD_FAILURE() << "the page's map has " << name << ", the program's command table does not";
      continue;
    }
    EXPECT_EQ(args, it->second) << name << ": the page sends " << joined(args) << ", the program reads "
                                << joined(it->second);
  }
  for (const auto& [name, args] : program) {
    if (page.contains(name) || not_called_by_the_page.contains(name)) continue;
    ADD_FAILURE() << "the program's command table has " << name << joined(args)
                  << ", the page's map does not (a command the page does not call is listed with its reason)";
  }
  for (const auto& [name, why] : not_called_by_the_page) {
    EXPECT_TRUE(program.contains(name)) << name
                                        << " is listed as not called by the page, but the table has no such command";
    EXPECT_FALSE(page.contains(name)) << name << " is listed as not called by the page, but the page's map has it";
  }
  for (const auto& [name, why] : outside_the_table) {
    EXPECT_FALSE(program.contains(name)) << name << " (" << why << ") is in the command table";
    EXPECT_FALSE(page.contains(name)) << name << " (" << why << ") is in the page's map";
  }
}

}  // namespace
}  // namespace qm
