// Argument collection and dispatch, on a table of test commands so that every
// argument kind is covered whatever commands the program has today.
#include "dispatch/commands.hpp"

#include <gtest/gtest.h>

#include <future>

#include "support/test_app.hpp"

namespace qm {
namespace {

struct Marker {
  int value = 7;
};

CommandTable& table() {
  static CommandTable t = [] {
    CommandTable t;
    t.add_sync("test_sync_i32_cmd", {"n"}, [](Args& a) -> Json { return a.get<std::int32_t>("n"); });
    t.add_sync("test_two_keys_cmd", {"first", "second"}, [](Args& a) -> Json {
      auto first = a.get<std::string>("first");
      auto second = a.get<bool>("second");
      return first + (second ? "+" : "-");
    });
    t.add_async("test_async_opt_cmd", {"queue"}, [](Args& a) -> rt::Task<Result<Json>> {
      auto q = a.get<std::optional<std::int32_t>>("queue");
      co_return Json(q ? Json(*q) : Json("absent"));
    });
    t.add_async("test_async_state_cmd", {"n"}, [](Args& a) -> rt::Task<Result<Json>> {
      auto m = a.state<Marker>("state");
      auto n = a.get<std::int64_t>("n");
      co_return Json(m->value + n);
    });
    t.add_async("test_async_fail_cmd", [](Args&) -> rt::Task<Result<Json>> { co_return err("it failed"); });
    t.add_async("test_async_throw_cmd", [](Args&) -> rt::Task<Result<Json>> {
      throw std::runtime_error("boom");
      co_return Json();
    });
    t.add_async("test_async_throw_int_cmd", [](Args&) -> rt::Task<Result<Json>> {
      throw 42;
      co_return Json();
    });
    t.add_sync("test_sync_throw_cmd", [](Args&) -> Json { throw std::logic_error("sync boom"); });
    t.add_async("test_unnamed_arg_cmd", {"n"}, [](Args& a) -> rt::Task<Result<Json>> {
      auto n = a.get<std::int32_t>("n");
      auto m = a.get<std::int32_t>("m");
      co_return Json(n + m);
    });
    return t;
  }();
  return t;
}

Answer call(App& app, const std::string& name, Json args) {
  std::promise<Answer> p;
  auto f = p.get_future();
  bool handled = invoke_handler(app, table(), Invocation{name, std::move(args), [&p](Answer a) { p.set_value(std::move(a)); }});
  if (!handled) return Answer::failure(command_not_found(name));
  return f.get();
}

TEST(Dispatcher, ReadsIntegersStrictly) {
  test::TestApp app;
  struct Case {
    const char* args;
    bool ok;
    const char* error;
  };
  const std::string wrap = "invalid args `n` for command `test_sync_i32_cmd`: ";
  const Case cases[] = {
      {R"({"n":103})", true, ""},
      {R"({"n":-2147483648})", true, ""},
      {R"({"n":1.5})", false, "expected a signed 32-bit integer, found a number with a fraction or exponent"},
      {R"({"n":1.0})", false, "expected a signed 32-bit integer, found a number with a fraction or exponent"},
      {R"({"n":1e2})", false, "expected a signed 32-bit integer, found a number with a fraction or exponent"},
      {R"({"n":4294967296})", false, "expected a signed 32-bit integer, found an integer out of range"},
      {R"({"n":null})", false, "expected a signed 32-bit integer, found null"},
      {R"({"N":1})", false, "command test_sync_i32_cmd missing required key n"},
  };
  for (const auto& c : cases) {
    auto a = call(app, "test_sync_i32_cmd", *json::parse(c.args));
    EXPECT_EQ(a.ok, c.ok) << c.args;
    if (!c.ok) {
      EXPECT_EQ(a.error, wrap + c.error) << c.args;
    }
  }
}

TEST(Dispatcher, CollectsInOrderAndStopsAtTheFirstProblem) {
  test::TestApp app;
  auto a = call(app, "test_two_keys_cmd", Json::object());
  EXPECT_EQ(a.error, "invalid args `first` for command `test_two_keys_cmd`: command test_two_keys_cmd missing required key first");
  a = call(app, "test_two_keys_cmd", *json::parse(R"({"first":"x","second":"yes"})"));
  EXPECT_EQ(a.error, "invalid args `second` for command `test_two_keys_cmd`: expected a boolean, found a string");
  a = call(app, "test_two_keys_cmd", *json::parse(R"({"first":"","second":true,"extra":1})"));
  EXPECT_EQ(a.value, "+");
}

TEST(Dispatcher, OptionalArgumentMissingOrNullIsAbsent) {
  test::TestApp app;
  EXPECT_EQ(call(app, "test_async_opt_cmd", Json::object()).value, "absent");
  EXPECT_EQ(call(app, "test_async_opt_cmd", *json::parse(R"({"queue":null})")).value, "absent");
  EXPECT_EQ(call(app, "test_async_opt_cmd", *json::parse(R"({"queue":420})")).value, 420);
  EXPECT_FALSE(call(app, "test_async_opt_cmd", *json::parse(R"({"queue":"420"})")).ok);
}

TEST(Dispatcher, StateObjectsComeFromTheRegistry) {
  test::TestApp app;
  auto a = call(app, "test_async_state_cmd", *json::parse(R"({"n":1})"));
  EXPECT_EQ(a.error,
            "state not registered for parameter `state` of command `test_async_state_cmd`: no state object of that "
            "type is registered");
  app.state().manage(std::make_shared<Marker>());
  EXPECT_FALSE(app.state().manage(std::make_shared<Marker>(Marker{9})));  // the first one stays
  EXPECT_EQ(call(app, "test_async_state_cmd", *json::parse(R"({"n":1})")).value, 8);
}

TEST(Dispatcher, AsyncFailuresAnswerAndTheProgramGoesOn) {
  test::TestApp app;
  std::mutex mutex;
  std::vector<std::string> reports;
  rt::set_failure_reporter([&](std::string_view scope, std::string_view what) {
    std::lock_guard lock(mutex);
    reports.push_back(std::string(scope) + ": " + std::string(what));
  });
  EXPECT_EQ(call(app, "test_async_fail_cmd", Json::object()).error, "it failed");
  struct Case {
    const char* cmd;
    const char* report;
  };
  const Case unexpected[] = {
      {"test_async_throw_cmd", "test_async_throw_cmd: boom"},
      {"test_async_throw_int_cmd", "test_async_throw_int_cmd: <non-string panic payload>"},
      {"test_sync_throw_cmd", "test_sync_throw_cmd: sync boom"},
  };
  for (const auto& c : unexpected) {
    EXPECT_EQ(call(app, c.cmd, Json::object()).error, "Command " + std::string(c.cmd) + " failed unexpectedly");
  }
  EXPECT_EQ(call(app, "test_async_opt_cmd", Json::object()).value, "absent");
  rt::set_failure_reporter(nullptr);
  // A plain failure is the body's answer, not a report.
  std::vector<std::string> expected;
  for (const auto& c : unexpected) expected.push_back(c.report);
  EXPECT_EQ(reports, expected);
}

// The page's command map is checked against the names an entry gives, so a
// body may not read one it leaves out.
TEST(Dispatcher, ABodyReadingAnArgumentItsEntryDoesNotNameFails) {
  test::TestApp app;
  std::vector<std::string> reports;
  rt::set_failure_reporter([&](std::string_view scope, std::string_view what) {
    reports.push_back(std::string(scope) + ": " + std::string(what));
  });
  EXPECT_EQ(call(app, "test_unnamed_arg_cmd", *json::parse(R"({"n":1,"m":2})")).error,
            "Command test_unnamed_arg_cmd failed unexpectedly");
  rt::set_failure_reporter(nullptr);
  EXPECT_EQ(reports, std::vector<std::string>{"test_unnamed_arg_cmd: command test_unnamed_arg_cmd reads the "
                                              "argument m, which its table entry does not name"});
}

TEST(Dispatcher, ManyIdenticalAsyncCallsEachGetTheirAnswer) {
  test::TestApp app;
  std::vector<std::future<Answer>> answers;
  std::vector<std::promise<Answer>> promises(64);
  for (auto& p : promises) {
    answers.push_back(p.get_future());
    ASSERT_TRUE(invoke_handler(app, table(), Invocation{"test_async_opt_cmd", *json::parse(R"({"queue":1})"),
                                                        [&p](Answer a) { p.set_value(std::move(a)); }}));
  }
  for (auto& f : answers) EXPECT_EQ(f.get().value, 1);
}

TEST(CommandTable, SelectsByExactName) {
  EXPECT_NE(table().find("test_sync_i32_cmd"), nullptr);
  for (const char* name : {"TEST_SYNC_I32_CMD", "test_sync_i32_cmd ", "test_sync_i32", "short", ""}) {
    EXPECT_EQ(table().find(name), nullptr) << name;
  }
  EXPECT_EQ(table().find(std::string(33, 'x')), nullptr);
}

TEST(CommandTable, TakesANameOfAnyLengthAndRefusesAnEmptyOrRepeatedOne) {
  test::TestApp app;
  CommandTable t;
  const std::string names[] = {"x", "dd_get_item", "dd_get_items", std::string(31, 'a'), std::string(80, 'b')};
  for (const auto& name : names) t.add_sync(name, [name](Args&) -> Json { return name; });
  for (const auto& name : names) {
    // Found, and answered at the first call.
    std::promise<Answer> p;
    ASSERT_TRUE(invoke_handler(app, t, Invocation{name, Json::object(), [&p](Answer a) { p.set_value(std::move(a)); }}))
        << name;
    EXPECT_EQ(p.get_future().get().value, name);
  }
  EXPECT_EQ(t.find("dd_get_ite"), nullptr);
  EXPECT_THROW(t.add_sync("", [](Args&) -> Json { return nullptr; }), std::logic_error);
  EXPECT_THROW(t.add_sync("dd_get_item", [](Args&) -> Json { return nullptr; }), std::logic_error);
  EXPECT_EQ(t.size(), std::size(names));
}

}  // namespace
}  // namespace qm
