/*
 * Runs the plugin's commands against a temporary folder tree and checks both the replies and what
 * is left on disk. The fixture builds the application folders, a web view folder and a private
 * document outside them, then gives the plugin a scope over those folders with the built-in
 * permissions. One test covers raw-byte writes, one the refusals and one the remaining commands,
 * where later steps depend on the files that earlier steps left behind.
 */
#include "plugins/fs/fs_plugin.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "plugins/common/test_call.h"

namespace pelmora::plugins::fs {
namespace {

using bridge::Json;
using testing::call;
using testing::shown;
namespace stdfs = std::filesystem;

// The plugin's scope refers to folders_ and permissions_ and the plugin refers to resources_, so
// plugin_ is declared last and is destroyed before them.
class FsPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep parallel runs apart. Leftovers of an earlier run with the
    // same name are removed before the tree is built.
    root_ = stdfs::temp_directory_path() / ("pelmora-fs-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    stdfs::remove_all(root_);
    folders_.config = root_ / "config/com.pelmora.app";
    // Base directories 14 and 15 therefore lead to the same folder in these tests.
    folders_.data = folders_.local_data = root_ / "data/com.pelmora.app";
    folders_.cache = root_ / "cache/com.pelmora.app";
    folders_.log = folders_.data / "logs";
    stdfs::create_directories(folders_.data / "EBWebView/Default");
    stdfs::create_directories(root_ / "home/Documents");
    std::ofstream(root_ / "home/Documents/letter.txt") << "private";
    std::ofstream(folders_.data / "EBWebView/Default/local-storage") << "web view's own";
    plugin_ = std::make_unique<FsPlugin>(resources_, PathScope(folders_, permissions_));
  }
  void TearDown() override {
    // The plugin goes first, so that it is gone before its files are deleted.
    plugin_.reset();
    stdfs::remove_all(root_);
  }

  // Imitates a raw-byte call: the content is the body, while the path and options travel as
  // headers. The path must already be percent-encoded.
  bridge::Response write(const std::string& encoded_path, const std::string& text) {
    bridge::Request request;
    request.command = "plugin:fs|write_file";
    request.args = Json::object();
    request.body.assign(text.begin(), text.end());
    request.headers = {{"path", encoded_path}, {"options", R"({"baseDir":14})"}};
    return call(*plugin_, std::move(request));
  }
  // Gives the file's bytes on success and the printed reply otherwise, so one string comparison
  // serves for both contents and errors.
  std::string read(const Json& path, Json options = {{"baseDir", 14}}) {
    auto answer = call(*plugin_, "plugin:fs|read_file", {{"path", path}, {"options", options}});
    if (auto* bytes = std::get_if<bridge::Bytes>(&answer)) return std::string(bytes->begin(), bytes->end());
    return shown(answer);
  }

  stdfs::path root_;
  manifest::AppFolders folders_;
  manifest::PermissionTable permissions_ = manifest::PermissionTable::built_in();
  ResourceTable resources_;
  std::unique_ptr<FsPlugin> plugin_;
};

TEST_F(FsPluginTest, MediaFilesAreWrittenAndReadAtAnyDepth) {
  EXPECT_EQ(shown(call(*plugin_, "plugin:fs|exists", {{"path", "media"}, {"options", {{"baseDir", 14}}}})), "false");
  EXPECT_EQ(shown(call(*plugin_, "plugin:fs|mkdir",
                       {{"path", "media/2026/12"}, {"options", {{"baseDir", 14}, {"recursive", true}}}})),
            "null");
  EXPECT_EQ(shown(call(*plugin_, "plugin:fs|exists", {{"path", "media"}, {"options", {{"baseDir", 14}}}})), "true");
  for (const char* name : {"media/media_1766000000000_a1b2c3.webp", "media/2026/12/photo one.jpg"}) {
    SCOPED_TRACE(name);
    std::string encoded = name;
    // Each replacement removes one slash and adds none, so the loop ends once all are encoded. The
    // next loop does the same for spaces.
    for (std::string::size_type at; (at = encoded.find('/')) != std::string::npos;) encoded.replace(at, 1, "%2F");
    for (std::string::size_type at; (at = encoded.find(' ')) != std::string::npos;) encoded.replace(at, 1, "%20");
    // The explicit length of 9 (4 + 1 + 4) keeps the zero byte and what follows it, showing that
    // binary content survives the round trip.
    EXPECT_EQ(shown(write(encoded, std::string("RIFF\0WEBP", 9))), "null");
    EXPECT_EQ(read(name), std::string("RIFF\0WEBP", 9));
  }
  // Looks at the disk directly: the name must hold a real space and real folders, not the encoded
  // text.
  EXPECT_TRUE(stdfs::exists(folders_.data / "media/2026/12/photo one.jpg"));
  // An absolute path needs no base directory, hence the empty options. rfind with position 0
  // matches only at the start, so a result of 0 means the reply begins with that text.
  EXPECT_EQ(read((folders_.config / "missing.txt").string(), Json::object()).rfind("error: failed to read", 0), 0u)
      << "a missing file inside the scope fails with the system's reason";
}

TEST_F(FsPluginTest, PathsOutsideTheScopeAreRefused) {
  stdfs::create_directories(folders_.data / "media");
  // Both links sit in an allowed folder and point to a real file or folder outside it, so they are
  // refused only if links are followed before the scope is checked.
  stdfs::create_directory_symlink(root_ / "home/Documents", folders_.data / "media/documents");
  stdfs::create_symlink(root_ / "home/Documents/letter.txt", folders_.data / "media/media_1_abcdef.jpg");
  struct Case {
    const char* name;
    Json path;
    Json options;
  };
  // The first path climbs from data/com.pelmora.app/media to data/x. The second climbs one level
  // further, to root_, and reaches the letter that SetUp wrote, so its refusal cannot be mistaken
  // for a missing file.
  const Case cases[] = {
      {"climbing out with ..", "media/../../x", {{"baseDir", 14}}},
      {"climbing out to a file that exists", "media/../../../home/Documents/letter.txt", {{"baseDir", 14}}},
      {"the web view's data folder", "EBWebView/Default/local-storage", {{"baseDir", 15}}},
      {"the web view's data folder itself", "EBWebView", {{"baseDir", 14}}},
      {"a symlinked folder pointing out", "media/documents/letter.txt", {{"baseDir", 14}}},
      {"a symlinked file pointing out", "media/media_1_abcdef.jpg", {{"baseDir", 14}}},
      {"a file in the user's documents", (root_ / "home/Documents/letter.txt").string(), Json::object()},
      {"a file address in the user's documents", "file://" + (root_ / "home/Documents/letter.txt").string(),
       Json::object()},
      {"a relative path without a base folder", "media/x.webp", Json::object()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the "error: " prefix is compared because the reasons differ: the last case fails for
    // want of a base folder, before the scope is asked.
    EXPECT_EQ(read(c.path, c.options).rfind("error: ", 0), 0u);
    // exists must fail as well, not answer true or false, or it would reveal which files lie
    // outside the scope.
    EXPECT_EQ(shown(call(*plugin_, "plugin:fs|exists", {{"path", c.path}, {"options", c.options}})).rfind("error: ", 0),
              0u);
  }
  // Two levels up from data/com.pelmora.app is root_, which is where the next line looks for the
  // file.
  EXPECT_EQ(shown(write("..%2F..%2Fescaped.txt", "x")).rfind("error: forbidden path", 0), 0u);
  EXPECT_FALSE(stdfs::exists(root_ / "escaped.txt"));
  EXPECT_EQ(shown(write("EBWebView%2FDefault%2Flocal-storage", "overwritten")).rfind("error: forbidden path", 0), 0u);
  EXPECT_EQ(read((folders_.data / "EBWebView/Default/local-storage").string(), Json::object()).rfind("error: ", 0), 0u);
  // Nor through a parent folder that the scope allows.
  EXPECT_EQ(
      shown(call(*plugin_, "plugin:fs|remove", {{"path", "."}, {"options", {{"baseDir", 14}, {"recursive", true}}}}))
          .rfind("error: forbidden path", 0),
      0u);
  // Both paths are absolute, so no options are sent. The target does not exist yet, and the
  // refusal comes from the web view folder found below the source.
  EXPECT_EQ(shown(call(*plugin_, "plugin:fs|rename",
                       {{"oldPath", folders_.data.string()}, {"newPath", (folders_.cache / "moved").string()}}))
                .rfind("error: forbidden path", 0),
            0u);
  // Read without the plugin, this shows that the refused write, removal and rename left the file
  // in place and unchanged.
  std::ifstream kept(folders_.data / "EBWebView/Default/local-storage");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "web view's own");
}

TEST_F(FsPluginTest, TheOtherFileCommandsWorkInsideTheScope) {
  const Json data14 = {{"baseDir", 14}};
  const auto run = [&](const std::string& command, Json args) {
    return shown(call(*plugin_, "plugin:fs|" + command, std::move(args)));
  };
  EXPECT_EQ(run("mkdir", {{"path", "notes"}, {"options", data14}}), "null");
  EXPECT_EQ(run("write_text_file", {{"path", "notes/a.txt"}, {"data", "سلام"}, {"options", data14}}), "null");
  EXPECT_EQ(run("read_text_file", {{"path", "notes/a.txt"}, {"options", data14}}), "\"سلام\"");
  EXPECT_EQ(run("copy_file", {{"fromPath", "notes/a.txt"},
                              {"toPath", "notes/b.txt"},
                              {"options", {{"fromPathBaseDir", 14}, {"toPathBaseDir", 14}}}}),
            "null");
  // Empty text is refused even with a base directory; "." is how a call names the base folder
  // itself.
  EXPECT_EQ(run("mkdir", {{"path", ""}, {"options", {{"baseDir", 13}, {"recursive", true}}}}), "error: missing path");
  // SetUp does not create the config folder, and the rename below needs it as its destination.
  EXPECT_EQ(run("mkdir", {{"path", "."}, {"options", {{"baseDir", 13}, {"recursive", true}}}}), "null");
  EXPECT_EQ(run("rename", {{"oldPath", "notes/b.txt"},
                           {"newPath", "c.txt"},
                           {"options", {{"oldPathBaseDir", 14}, {"newPathBaseDir", 13}}}}),
            "null");
  EXPECT_TRUE(stdfs::exists(folders_.config / "c.txt"));
  // b.txt has been moved away, so one entry is left. The JSON library sorts object keys, which
  // makes the exact text comparable.
  EXPECT_EQ(run("read_dir", {{"path", "notes"}, {"options", data14}}),
            R"([{"isDirectory":false,"isFile":true,"isSymlink":false,"name":"a.txt"}])");
  const Json info = Json::parse(run("stat", {{"path", "notes/a.txt"}, {"options", data14}}));
  // Four Arabic letters take two bytes each in UTF-8, so the size is 8; cutting the file to 2
  // bytes below leaves exactly the first letter.
  EXPECT_EQ(info["size"], 8);
  EXPECT_EQ(info["isFile"], true);
  EXPECT_EQ(run("truncate", {{"path", "notes/a.txt"}, {"len", 2}, {"options", data14}}), "null");
  EXPECT_EQ(run("read_text_file", {{"path", "notes/a.txt"}, {"options", data14}}), "\"س\"");

  const std::string rid = run("open", {{"path", "notes/a.txt"}, {"options", {{"baseDir", 14}, {"append", true}}}});
  // The data is a list of byte values this time: 0x6c is 'l' and 0x21 is '!'. Appended to the 2
  // bytes left, they make the size of 4 expected next.
  EXPECT_EQ(run("write", {{"rid", std::stoul(rid)}, {"data", {0x6c, 0x21}}}), "2");
  EXPECT_EQ(run("fstat", {{"rid", std::stoul(rid)}}).find(R"("size":4)") != std::string::npos, true);
  EXPECT_TRUE(resources_.close(static_cast<std::uint32_t>(std::stoul(rid))));
  EXPECT_EQ(run("read_text_file", {{"path", "notes/a.txt"}, {"options", data14}}), "\"سl!\"");

  // A read takes what is left of the file, whatever length is asked.
  const std::string reader = run("open", {{"path", "notes/a.txt"}, {"options", {{"baseDir", 14}, {"read", true}}}});
  const auto read_rid = std::stoul(reader);
  // The order matters, as the reads share one file position. The first takes 2 of the 4 bytes, the
  // huge length is cut to the 2 that remain, a negative length reads nothing, and the last read is
  // already at the end.
  const struct {
    Json length;
    const char* answer;
  } reads[] = {{2, "bytes: 2"}, {Json(1ull << 60), "bytes: 2"}, {Json(-1), "bytes: 0"}, {1000, "bytes: 0"}};
  for (const auto& read : reads) {
    SCOPED_TRACE(read.length.dump());
    EXPECT_EQ(run("read", {{"rid", read_rid}, {"len", read.length}}), read.answer);
  }
  EXPECT_TRUE(resources_.close(static_cast<std::uint32_t>(read_rid)));

  EXPECT_EQ(run("remove", {{"path", "notes"}, {"options", data14}}).rfind("error: failed to remove", 0), 0u)
      << "a folder with files goes only when asked to go recursively";
  EXPECT_EQ(run("remove", {{"path", "notes"}, {"options", {{"baseDir", 14}, {"recursive", true}}}}), "null");
  EXPECT_FALSE(stdfs::exists(folders_.data / "notes"));
  // The reply carries the bare command name, without the "plugin:fs|" prefix.
  EXPECT_EQ(run("watch", {{"paths", {"notes"}}}), "error: watch is not supported by this program");
}

}  // namespace
}  // namespace pelmora::plugins::fs
