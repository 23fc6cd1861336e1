#include "dispatch/commands.hpp"

#include <boost/asio/co_spawn.hpp>

namespace qm {

std::string invalid_args(std::string_view command, std::string_view key, std::string_view cause) {
  std::string text = "invalid args `";
  text += key;
  text += "` for command `";
  text += command;
  text += "`: ";
  text += cause;
  return text;
}

const Json* find_arg(const Json& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(std::string(key));
  return it == args.end() ? nullptr : &*it;
}

void CommandTable::add(Command c) {
  if (c.name.empty() || by_name_.contains(c.name)) {
    // A programming error in the table itself: caught by the tests.
    throw std::logic_error("bad command table entry");
  }
  std::string name = c.name;
  by_name_.emplace(std::move(name), std::move(c));
}

Args::Args(App& app, const Command& command, const Json& payload)
    : app_(app), command_(command.name), payload_(payload), named_(&command.args) {}

void Args::check_named(std::string_view key) const {
  if (named_ == nullptr) return;
  for (const auto& name : *named_) {
    if (name == key) return;
  }
  throw std::logic_error("command " + std::string(command_) + " reads the argument " + std::string(key) +
                         ", which its table entry does not name");
}

void CommandTable::add_sync(std::string name, SyncBody body) { add_sync(std::move(name), {}, std::move(body)); }
void CommandTable::add_sync(std::string name, std::vector<std::string> args, SyncBody body) {
  add(Command{std::move(name), std::move(args), std::move(body), {}});
}
void CommandTable::add_async(std::string name, AsyncBody body) { add_async(std::move(name), {}, std::move(body)); }
void CommandTable::add_async(std::string name, std::vector<std::string> args, AsyncBody body) {
  add(Command{std::move(name), std::move(args), {}, std::move(body)});
}

const Command* CommandTable::find(std::string_view name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : &it->second;
}

std::size_t CommandTable::size() const { return by_name_.size(); }

std::vector<const Command*> CommandTable::entries() const {
  std::vector<const Command*> out;
  out.reserve(by_name_.size());
  for (const auto& [name, command] : by_name_) out.push_back(&command);
  return out;
}

std::string command_not_found(std::string_view name) { return "Command " + std::string(name) + " not found"; }

std::string command_failed_unexpectedly(std::string_view name) {
  return "Command " + std::string(name) + " failed unexpectedly";
}

namespace {

rt::Task<void> run_async(App& app, const Command& cmd, Invocation inv) {
  Answer answer;
  try {
    Args args(app, cmd, inv.args);
    Result<Json> r = co_await cmd.async(args);
    answer = r ? Answer::success(std::move(r).value()) : Answer::failure(std::move(r).take_error().message);
  } catch (const ArgError& e) {
    answer = Answer::failure(e.what());
  } catch (...) {
    rt::report_task_failure(cmd.name, rt::describe_exception(std::current_exception()));
    answer = Answer::failure(command_failed_unexpectedly(cmd.name));
  }
  inv.respond(std::move(answer));
}

}  // namespace


bool invoke_handler(App& app, const CommandTable& table, Invocation inv) {
  const Command* cmd = table.find(inv.name);
  if (!cmd) return false;
  if (cmd->sync) {
    Answer answer;
    try {
      Args args(app, *cmd, inv.args);
      answer = Answer::success(cmd->sync(args));
    } catch (const ArgError& e) {
      answer = Answer::failure(e.what());
    } catch (...) {
      rt::report_task_failure(cmd->name, rt::describe_exception(std::current_exception()));
      answer = Answer::failure(command_failed_unexpectedly(cmd->name));
    }
    inv.respond(std::move(answer));
    return true;
  }
  // The task owns the invocation; the table outlives every task.
  rt::Runtime::get().spawn(run_async(app, *cmd, std::move(inv)), cmd->name);
  return true;
}

}  // namespace qm
