#include "plugins/process/process_plugin.h"

#include <gtest/gtest.h>

#include "plugins/app/app_commands.h"
#include "plugins/common/program_path.h"
#include "plugins/common/test_call.h"

namespace pelmora::plugins {
namespace {

using testing::call;
using testing::shown;

TEST(ProcessPluginTest, RestartStartsTheProgramAgainAndExitEndsItWithTheCode) {
  int restarts = 0;
  std::vector<int> exits;
  process::ProcessPlugin plugin([&] { ++restarts; }, [&](int code) { exits.push_back(code); });
  EXPECT_EQ(shown(call(plugin, "plugin:process|restart")), "null");
  EXPECT_EQ(restarts, 1);
  EXPECT_EQ(shown(call(plugin, "plugin:process|exit", {{"code", 3}})), "null");
  EXPECT_EQ(shown(call(plugin, "plugin:process|exit")), "null");
  EXPECT_EQ(exits, (std::vector<int>{3, 0}));

  process::ProcessPlugin failing([] { throw std::runtime_error("failed to restart /x: Permission denied"); });
  EXPECT_EQ(shown(call(failing, "plugin:process|restart")), "error: failed to restart /x: Permission denied");
}

TEST(ProcessPluginTest, TheProgramIsFoundUnderItsOwnName) {
  EXPECT_EQ(program_start().file.filename(), "pelmora_tests");
  EXPECT_FALSE(program_start().arguments.empty());
}

TEST(AppCommandsTest, AnswerFromTheConfiguration) {
  const manifest::ProductIdentity identity{"Pelmora", "1.1.10", "com.pelmora.app"};
  app::AppCommands commands(&identity);
  EXPECT_EQ(shown(call(commands, "plugin:app|version")), "\"1.1.10\"");
  EXPECT_EQ(shown(call(commands, "plugin:app|name")), "\"Pelmora\"");
  EXPECT_EQ(shown(call(commands, "plugin:app|identifier")), "\"com.pelmora.app\"");
  EXPECT_EQ(shown(call(commands, "plugin:app|size")), "error: not found");
}

TEST(AppCommandsTest, ClosingAResourceFreesItOnce) {
  struct Held : Resource {};
  ResourceTable resources;
  const auto rid = resources.add(std::make_shared<Held>());
  app::ResourceCommands commands(resources);
  EXPECT_EQ(shown(call(commands, "plugin:resources|close", {{"rid", rid}})), "null");
  EXPECT_EQ(resources.get<Held>(rid), nullptr);
  EXPECT_EQ(shown(call(commands, "plugin:resources|close", {{"rid", rid}})),
            "error: resource id " + std::to_string(rid) + " is invalid");
}

}  // namespace
}  // namespace pelmora::plugins
