/*
 * Sends commands through a real Router and checks who answers them and with which text. The router
 * is built from one small plugin, the built-in permission table and an invoke handler that records
 * the names it receives. A test makes a request with `call`, passes it to the fixture's
 * `dispatch`, then looks at the response or at the recorded names.
 */
#include "bridge/router.h"

#include <gtest/gtest.h>

namespace pelmora::bridge {
namespace {

// Answers "plugin:sql|select" with the command it was given; knows no other command.
class EchoPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "sql"; }
  bool handle(Request request, Reply& reply) override {
    if (command_of(request.command) != "select") return false;
    reply(Json{{"ran", request.command}, {"args", request.args}});
    return true;
  }
};

Request call(std::string command, std::string origin = kPageOrigin) {
  Request request;
  request.command = std::move(command);
  request.origin = std::move(origin);
  return request;
}

class RouterTest : public ::testing::Test {
 protected:
  // The lambda writes to locals of this function, so the router has to answer before its dispatch
  // returns. A missing or second reply fails the count; a missing one still yields an error
  // response, so the calling test can go on.
  Response dispatch(Request request) {
    std::optional<Response> answer;
    int replies = 0;
    router_.dispatch(std::move(request), [&](Response response) {
      answer = std::move(response);
      ++replies;
    });
    EXPECT_EQ(replies, 1);
    return answer.value_or(Error{"no answer"});
  }
  static std::string error_of(const Response& response) {
    auto* error = std::get_if<Error>(&response);
    return error ? error->message : "<answered>";
  }

  // The router keeps a reference to the table and its handler writes to `invoked_`, so both are
  // declared first and outlive it.
  manifest::PermissionTable table_ = manifest::PermissionTable::built_in();
  std::vector<std::string> invoked_;
  Router router_{[] {
                   std::vector<std::unique_ptr<Plugin>> plugins;
                   plugins.push_back(std::make_unique<EchoPlugin>());
                   return plugins;
                 }(),
                 [this](Request& request, Reply& reply) {
                   // Recorded before the name is checked, so names the handler turns down show up
                   // too.
                   invoked_.push_back(request.command);
                   if (request.command != "print_window") return false;
                   reply(Json(nullptr));
                   return true;
                 },
                 table_};
};

TEST_F(RouterTest, RunsAGrantedCommandOnItsPlugin) {
  Request request = call("plugin:sql|select");
  request.args = {{"db", "sqlite:pelmora.db"}};
  const Response response = dispatch(std::move(request));
  ASSERT_TRUE(std::holds_alternative<Json>(response));
  EXPECT_EQ(std::get<Json>(response)["ran"], "plugin:sql|select");
  EXPECT_EQ(std::get<Json>(response)["args"]["db"], "sqlite:pelmora.db");
}

TEST_F(RouterTest, RefusesWithTheBridgesTexts) {
  // A refusal by permission says "not allowed by ACL"; a name that no plugin or handler takes says
  // "not found". Names are matched exactly and echoed unchanged, hence the two spaces after
  // "print_window" in the last text.
  const std::pair<const char*, const char*> cases[] = {
      {"plugin:fs|size", "Command plugin:fs|size not allowed by ACL"},
      {"plugin:nothing|at_all", "Command plugin:nothing|at_all not allowed by ACL"},
      {"plugin:sql|load", "Command plugin:sql|load not found"},  // granted, but the plugin has no such command
      {"plugin:tray|new", "Command plugin:tray|new not found"},  // granted, but no tray is registered
      {"no_such_command", "Command no_such_command not found"},
      {"Print_window", "Command Print_window not found"},
      {"print_window ", "Command print_window  not found"},
  };
  for (const auto& [command, text] : cases) EXPECT_EQ(error_of(dispatch(call(command))), text) << command;
}

TEST_F(RouterTest, SendsBareCommandsToTheInvokeHandlerOnly) {
  EXPECT_TRUE(std::holds_alternative<Json>(dispatch(call("print_window"))));
  dispatch(call("plugin:sql|select"));
  dispatch(call("plugin:fs|size"));
  EXPECT_EQ(invoked_, std::vector<std::string>{"print_window"});
}

TEST_F(RouterTest, GivesAPageFromElsewhereNothing) {
  for (const char* origin : {"https://example.com", "http://127.0.0.1:4173", "null", ""}) {
    EXPECT_EQ(error_of(dispatch(call("plugin:sql|select", origin))),
              "Command plugin:sql|select not allowed by ACL");
    EXPECT_EQ(error_of(dispatch(call("print_window", origin))), "Command print_window not allowed by ACL");
  }
  // The refusal has to come before the handler runs, or print_window would have been recorded
  // here.
  EXPECT_TRUE(invoked_.empty());
}

}  // namespace
}  // namespace pelmora::bridge
