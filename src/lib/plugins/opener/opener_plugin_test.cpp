#include "plugins/opener/opener_plugin.h"

#include <gtest/gtest.h>

#include "permissions.h"
#include "plugins/common/test_call.h"

namespace pelmora::plugins::opener {
namespace {

using testing::call;
using testing::shown;

TEST(OpenerPluginTest, OpensOnlyWebMailAndPhoneAddressesWithoutAShell) {
  const auto permissions = manifest::PermissionTable::built_in();
  std::vector<std::vector<std::string>> launched;
  OpenerPlugin plugin([&](const std::vector<std::string>& arguments) { launched.push_back(arguments); },
                      [&](const std::string& url) { return permissions.allows_url(url); });
  struct Case {
    const char* url;
    bool opens;
  };
  const Case cases[] = {
      {"https://pelmora.app/download?x=1&y=$(reboot)", true},
      {"http://example.com", true},
      {"mailto:shop@example.com", true},
      {"tel:+982100000000", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"-e https://x", false},
      {"ftp://example.com", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    launched.clear();
    const std::string answer = shown(call(plugin, "plugin:opener|open_url", {{"url", c.url}}));
    if (c.opens) {
      EXPECT_EQ(answer, "null");
      ASSERT_EQ(launched.size(), 1u);
      EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", c.url})) << "one argument, as given";
    } else {
      EXPECT_EQ(answer, std::string("error: Not allowed to open url ") + c.url);
      EXPECT_TRUE(launched.empty());
    }
  }
}

}  // namespace
}  // namespace pelmora::plugins::opener
