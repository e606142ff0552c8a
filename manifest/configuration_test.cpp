/*
 * Builds the shell configuration and checks the values that come out. Some tests use the built-in
 * settings as they are, others replace single fields of them, so that a failure points at the
 * field that was changed. The policy text and the version type are also tested on their own,
 * including input that must be refused. Some results depend on the build settings the tests were
 * compiled with.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "shell_context.h"

namespace pelmora::manifest {
namespace {

// The context stores the address of its table, so this one lives for the whole run instead of
// being a temporary.
const AssetTable no_assets({}, {});

TEST(Configuration, HoldsTheProgramsIdentityWindowAndPackage) {
  const ShellContext context = build_shell_configuration(no_assets);
  EXPECT_EQ(context.identity.product_name, "Pelmora");
  EXPECT_EQ(context.identity.version, "1.1.10");
  EXPECT_EQ(context.identity.identifier, "com.pelmora.app");

  ASSERT_EQ(context.windows.size(), 1u);
  const WindowConfig& window = context.windows.front();
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.url, "index.html");
  EXPECT_EQ(window.title, "PELMORA (پلمورا) - مدیریت پوشاک و انبارداری");
  EXPECT_EQ(window.width, 1280);
  EXPECT_EQ(window.height, 800);
  EXPECT_TRUE(window.center);
  // The builder sets none of these flags, so this and the next line pin down the defaults of
  // WindowConfig.
  EXPECT_TRUE(window.resizable && window.decorations && window.visible && window.closable);
  EXPECT_FALSE(window.fullscreen || window.maximized || window.always_on_top || window.devtools);

  EXPECT_EQ(context.sources.page_folder, "../dist");
  EXPECT_EQ(context.icons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                                     "icons/icon.icns", "icons/icon.ico"}));

  EXPECT_EQ(context.package.name, "Pelmora");
  EXPECT_EQ(context.package.version.to_string(), "1.1.10");
  EXPECT_EQ(context.package.package_name, "pelmora");
  // The zero-width non-joiner is written as an escape here because it cannot be seen in the text;
  // without it the comparison fails.
  EXPECT_EQ(context.package.description, "PELMORA (پلمورا) - نرم\u200cافزار مدیریت پوشاک و انبارداری");
  EXPECT_EQ(context.assets, &no_assets);
}

TEST(Configuration, NamesIconsThatExist) {
  for (const auto& icon : build_shell_configuration(no_assets).icons) {
    // The icon names are relative, so they are resolved against the manifest folder and not the
    // working directory.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(PELMORA_MANIFEST_DIR) / icon)) << icon;
  }
}

TEST(Configuration, TakesTheUpdaterSettingsFromTheBuild) {
  BuildSettings settings = BuildSettings::built_in();
  settings.update_endpoints = {"https://a.example/latest.json", "https://a.example/desktop/latest.json",
                               "https://b.example/latest.json"};
  settings.update_pubkey = "cHVibGljIGtleQ==";
  settings.authors = "The makers";
  const ShellContext context = build_shell_configuration(no_assets, settings);
  EXPECT_EQ(context.updater.endpoints, settings.update_endpoints);
  EXPECT_EQ(context.package.authors, "The makers");
  const auto& updater = context.plugin_settings.at("updater");
  // The JSON copy is compared with the settings too, since it is filled separately from
  // context.updater.
  EXPECT_EQ(updater.at("endpoints"), nlohmann::json(settings.update_endpoints));
  EXPECT_EQ(updater.at("pubkey"), "cHVibGljIGtleQ==");
  EXPECT_EQ(updater.at("windows"), (nlohmann::json{{"installMode", "passive"}}));
  // Exactly the three entries checked above; a further key in the plugin settings would fail here.
  EXPECT_EQ(updater.size(), 3u);
}

TEST(Configuration, PolicyAllowsOwnScriptsAndOnlyTheConfiguredConnections) {
  // An empty table with two made-up hashes is enough, because the policy reads only the hash list.
  const AssetTable assets({}, {"'sha256-AAA='", "'sha256-BBB='"});
  struct Case {
    const char* name;
    std::vector<std::string> addresses;
    const char* connect;
  };
  const Case cases[] = {
      {"nothing configured", {}, "'self' pelmora-ipc://localhost"},
      {"origins of the cloud, gateway and feedback addresses, each once",
       {"https://cloud.example", "https://gw.example:8443/api/", "https://cloud.example/items/feedbacks"},
       "'self' pelmora-ipc://localhost https://cloud.example https://gw.example:8443"},
      {"anything that is no address is left out",
       {"not an address", "https://a.example; script-src *", "https://b.example/x y", "http://127.0.0.1:8055"},
       "'self' pelmora-ipc://localhost http://127.0.0.1:8055"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(content_security_policy(assets, c.addresses),
              std::string("script-src 'self' 'sha256-AAA=' 'sha256-BBB='; connect-src ") + c.connect +
                  "; object-src 'none'; frame-src 'none'; base-uri 'none'");
  }
  BuildSettings settings = BuildSettings::built_in();
  // The trailing slash is not part of the origin, so both sides give the same policy. This also
  // shows that the builder passes the configured addresses on.
  settings.connect_addresses = {"https://cloud.example/"};
  EXPECT_EQ(build_shell_configuration(assets, settings).sources.content_security_policy,
            content_security_policy(assets, {"https://cloud.example"}));
}

TEST(Configuration, BuiltInUpdateAddressesAreThreeInOrder) {
  const auto endpoints = BuildSettings::built_in().update_endpoints;
  // Must stop the test on a wrong count, as the lines below index up to endpoints[2].
  ASSERT_EQ(endpoints.size(), 3u);
  EXPECT_TRUE(endpoints[0].ends_with("/latest.json"));
  EXPECT_TRUE(endpoints[1].ends_with("/desktop/latest.json"));
  EXPECT_TRUE(endpoints[2].ends_with("/latest.json"));
}

TEST(Configuration, StopsOnAMalformedVersionOrDevelopmentAddress) {
  // Too few or too many numbers, a "v" prefix, a leading zero, a letter and an empty text each
  // have to be refused.
  for (const char* version : {"1.1", "1.1.10.1", "v1.1.10", "01.1.10", "1.1.x", ""}) {
    BuildSettings settings = BuildSettings::built_in();
    settings.version = version;
    EXPECT_THROW(build_shell_configuration(no_assets, settings), std::runtime_error) << version;
  }
  // Starts again from the built-in settings, whose version is valid, so the exception can only
  // come from the address.
  BuildSettings settings = BuildSettings::built_in();
  settings.dev_url = "not an address";
  EXPECT_THROW(build_shell_configuration(no_assets, settings), std::runtime_error);
}

TEST(SemanticVersion, ParsesAndOrdersAsSemverDoes) {
  const char* ascending[] = {"1.0.0-alpha",      "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                             "1.0.0-beta.2",     "1.0.0-beta.11", "1.0.0-rc.1",       "1.0.0",
                             "1.1.9",            "1.1.10",        "2.0.0"};
  // Comparing neighbours is enough for an ascending list. "beta.2" before "beta.11" shows that
  // numeric parts compare as numbers, since as text "11" would come first, and "rc.1" before
  // "1.0.0" that a pre-release is lower than its release.
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    auto lower = SemanticVersion::parse(ascending[i]), higher = SemanticVersion::parse(ascending[i + 1]);
    ASSERT_TRUE(lower && higher) << ascending[i];
    EXPECT_LT(*lower, *higher) << ascending[i] << " < " << ascending[i + 1];
  }
  // Build metadata has no effect on equality, yet the next line shows that to_string() keeps it.
  EXPECT_EQ(*SemanticVersion::parse("1.1.10+build.7"), *SemanticVersion::parse("1.1.10"));
  EXPECT_EQ(SemanticVersion::parse("1.1.10-rc.1+b")->to_string(), "1.1.10-rc.1+b");
  // The last text has a major number of twenty nines, above the largest 64-bit value of about 1.8
  // * 10^19, so it must be refused and not wrap round.
  for (const char* bad : {"1.0.0-01", "1.0.0-", "1.0.0+", "1..0", "-1.0.0", "99999999999999999999.0.0"}) {
    EXPECT_FALSE(SemanticVersion::parse(bad)) << bad;
  }
}

}  // namespace
}  // namespace pelmora::manifest
