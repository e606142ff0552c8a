/*
 * Checks the built-in permission table against lists of literal cases: which commands are granted,
 * which paths the file-system and save scopes take, which addresses the opener takes, and how glob
 * patterns match. One constant table serves all the tests. The path tests add a fixture that
 * builds a real folder tree under the temporary directory, because symlinks can only be followed
 * on disk. The case loops use EXPECT, so a failing row is reported with its input and the
 * remaining rows still run.
 */
#include "permissions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace pelmora::manifest {
namespace {

const PermissionTable table = PermissionTable::built_in();

TEST(PermissionTable, GrantsExactlyTheListedCommandsSorted) {
  const auto names = table.command_names();
  EXPECT_EQ(names.size(), 135u);  // the granted set, plus the SQL batch command of the record store
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  // adjacent_find compares neighbours only, so it proves there are no duplicates just because the
  // names are sorted, which the line before checks.
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

TEST(PermissionTable, DecidesCommandsByNameWindowAndOrigin) {
  struct Case {
    const char* command;
    const char* window;
    bool local;
    Verdict expected;
  };
  // Names must match exactly: "LOAD" and "load " with a trailing space are refused although "load"
  // is granted. The rows for "plugin:save|begin" and "plugin:sql|load" appear with both origins,
  // so only the origin can explain the different verdicts.
  const Case cases[] = {
      {"plugin:sql|load", "main", true, Verdict::allowed},
      {"plugin:sql|execute", "main", true, Verdict::allowed},
      {"plugin:sql|execute_batch", "main", true, Verdict::allowed},
      {"plugin:fs|write_file", "main", true, Verdict::allowed},
      {"plugin:fs|read_text_file_lines_next", "main", true, Verdict::allowed},
      {"plugin:opener|open_url", "main", true, Verdict::allowed},
      {"plugin:updater|download_and_install", "main", true, Verdict::allowed},
      {"plugin:process|restart", "main", true, Verdict::allowed},
      {"plugin:app|version", "any-other-window", true, Verdict::allowed},
      {"plugin:window|internal_toggle_maximize", "main", true, Verdict::allowed},
      {"plugin:tray|new", "main", true, Verdict::allowed},
      {"plugin:save|begin", "main", true, Verdict::allowed},
      {"plugin:save|write", "main", true, Verdict::allowed},
      {"plugin:save|begin", "main", false, Verdict::refused},
      {"plugin:save|overwrite", "main", true, Verdict::refused},
      {"plugin:fs|size", "main", true, Verdict::refused},
      {"plugin:window|close", "main", true, Verdict::refused},
      {"plugin:window|set_size", "main", true, Verdict::refused},
      {"plugin:webview|create_webview_window", "main", true, Verdict::refused},
      {"plugin:shell|execute", "main", true, Verdict::refused},
      {"plugin:sql|LOAD", "main", true, Verdict::refused},
      {"plugin:sql|load ", "main", true, Verdict::refused},
      {"plugin:sql|load", "main", false, Verdict::refused},  // a remote page gets nothing
      {"print_window", "main", true, Verdict::refused},      // bare commands are not in the table
  };
  for (const auto& c : cases) {
    EXPECT_EQ(table.check(c.command, c.window, c.local), c.expected) << c.command << " from " << c.window;
  }
}

TEST(PermissionTable, RefusalTexts) {
  EXPECT_EQ(not_allowed_message("plugin:fs|size"), "Command plugin:fs|size not allowed by ACL");
  EXPECT_EQ(not_found_message("no_such"), "Command no_such not found");
}

TEST(Glob, StarStaysInOneSegmentAndDoubleStarCrosses) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  };
  const Case cases[] = {
      {"/a/*", "/a/b", true},        {"/a/*", "/a/b/c", false},    {"/a/*", "/a", false},
      {"/a/**", "/a/b/c/d", true},   {"/a/**", "/a/", true},       {"/a/**", "/ab/c", false},
      {"/a", "/a", true},            {"/a", "/a/b", false},        {"/a/*.png", "/a/x.png", true},
      {"/a/*.png", "/a/x/y.png", false}, {"/a/**/z", "/a/b/c/z", true}, {"*", "main", true},
      {"*", "", true},               {"ma*", "main", true},        {"ma*", "window", false},
  };
  for (const auto& c : cases) EXPECT_EQ(glob_matches(c.pattern, c.text), c.matches) << c.pattern << " ~ " << c.text;
}

class PathScope : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name keeps the trees of the fixture's tests apart. The seed can be the same in
    // two runs, so whatever an earlier run left at this path is removed before the tree is built.
    root_ = std::filesystem::temp_directory_path() /
            ("pelmora-scope-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    folders_.config = root_ / "config/com.pelmora.app";
    // Both data folders are the same directory here, and home is left unset; the save test fills
    // it in itself.
    folders_.data = folders_.local_data = root_ / "data/com.pelmora.app";
    folders_.cache = root_ / "cache/com.pelmora.app";
    folders_.log = folders_.data / "logs";
    std::filesystem::create_directories(folders_.data / "media");
    std::filesystem::create_directories(folders_.web_view_data() / "storage");
    std::filesystem::create_directories(root_ / "Documents");
    // A real file outside the program's folders, the target that the ".." and symlink cases try to
    // reach.
    std::ofstream(root_ / "Documents/secret.txt") << "x";
  }
  // remove_all deletes a symlink itself and does not follow it, so the links made inside the tree
  // need no special handling.
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::filesystem::path root_;
  AppFolders folders_;
};

TEST_F(PathScope, AllowsTheProgramFoldersAndDeniesTheWebViewData) {
  struct Case {
    std::filesystem::path path;
    bool allowed;
  };
  // The ".." rows begin with an allowed folder as text and only leave it once normalised: from
  // data/com.pelmora.app/media, three steps up lead to root_, so the last of them ends at
  // root_/Documents/secret.txt.
  const Case cases[] = {
      {folders_.data, true},
      {folders_.data / "media", true},
      {folders_.data / "media/media_1700000000000_abc123.webp", true},
      {folders_.data / "media/a/b/c/deep.jpg", true},
      {folders_.config / "pelmora.db", true},
      {folders_.cache / "x", true},
      {folders_.log / "today.log", true},
      {folders_.web_view_data(), false},
      {folders_.web_view_data() / "storage/localstorage.sqlite3", false},
      {folders_.data / "media/../EBWebView/storage", false},
      {folders_.data / "media/../../../Documents/secret.txt", false},
      {root_ / "Documents/secret.txt", false},
      {"/etc/passwd", false},
      {"media/x.webp", false},  // relative paths are resolved by the caller first
  };
  for (const auto& c : cases) EXPECT_EQ(table.allows_path(c.path, folders_), c.allowed) << c.path;
}

TEST_F(PathScope, FollowsSymlinksBeforeDeciding) {
  // Both links sit in the allowed media folder, so a decision on the unresolved text would accept
  // the paths below. Followed, one leads to Documents, which no pattern allows, and the other into
  // the denied web view data.
  std::filesystem::create_directory_symlink(root_ / "Documents", folders_.data / "media/escape");
  std::filesystem::create_directory_symlink(folders_.web_view_data(), folders_.data / "media/webview");
  EXPECT_FALSE(table.allows_path(folders_.data / "media/escape/secret.txt", folders_));
  EXPECT_FALSE(table.allows_path(folders_.data / "media/webview/storage", folders_));
}

TEST_F(PathScope, SavesIntoTheHomeAndDrivesButNeverIntoProgramHiddenOrSystemFolders) {
  // Makes the temporary tree the user's home, so that paths below it can match the "$HOME"
  // patterns.
  folders_.home = root_;
  struct Case {
    std::filesystem::path path;
    bool allowed;
  };
  // Where the temporary directory is /tmp, root_ lies below it, yet "/tmp/backup.json" is refused:
  // the rows under root_ pass because it is the home folder. The autostart row normalises to
  // root_/.config/autostart/x.json and so counts as hidden.
  const Case cases[] = {
      {root_ / "Documents/backup.json", true},
      {root_ / "Downloads/backup.json", true},
      {root_ / "backup.json", true},
      {"/media/usb/backup.json", true},
      {"/run/media/shop/USB/backup.json", true},
      {folders_.config / "pelmora.db", false},
      {folders_.data / "media/backup.json", false},
      {root_ / ".ssh/authorized_keys", false},
      {root_ / ".bashrc", false},
      {root_ / "Documents/../.config/autostart/x.json", false},
      {"/etc/cron.d/backup.json", false},
      {"/tmp/backup.json", false},
      {"backup.json", false},
  };
  for (const auto& c : cases) EXPECT_EQ(table.allows_save_path(c.path, folders_), c.allowed) << c.path;
  // Without a known home folder, nothing under it is allowed (never the whole disk).
  folders_.home.clear();
  // This path is the first allowed row above, so the emptied home is the only thing that changes
  // the verdict.
  EXPECT_FALSE(table.allows_save_path(root_ / "Documents/backup.json", folders_));
}

TEST(OpenerScope, OpensOnlyWebMailAndTelephoneAddresses) {
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://pelmora.app/help?x=1#y", true}, {"http://example.com/a/b", true}, {"mailto:shop@example.com", true},
      {"tel:+982112345678", true},              {"file:///etc/passwd", false},     {"javascript:alert(1)", false},
      {"ftp://example.com", false},             {"HTTPS://example.com", false},    {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(table.allows_url(c.url), c.allowed) << c.url;
}

}  // namespace
}  // namespace pelmora::manifest
