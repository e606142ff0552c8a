#include "plugins/save/save_plugin.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "plugins/common/test_call.h"

namespace pelmora::plugins::save {
namespace {

using bridge::Json;
using testing::call;
using testing::shown;
namespace stdfs = std::filesystem;

std::string text_of(const stdfs::path& path) {
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

class SavePluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = stdfs::temp_directory_path() / ("pelmora-save-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    stdfs::remove_all(home_);
    stdfs::create_directories(home_ / "Documents");
    folders_.home = home_;
    folders_.config = home_ / ".config/com.pelmora.app";
    folders_.data = folders_.local_data = home_ / ".local/share/com.pelmora.app";
    folders_.cache = home_ / ".cache/com.pelmora.app";
    folders_.log = folders_.data / "logs";
    stdfs::create_directories(folders_.config);
    plugin_ = std::make_unique<SavePlugin>(
        [this](const std::string& label, const std::string& name, std::function<void(DialogAnswer)> done) {
          asked_.push_back(label + ":" + name);
          done(answer_);
        },
        [this] { return home_ / "Downloads"; }, resources_);
    plugin_->use_scope(folders_, manifest::PermissionTable::built_in());
  }
  void TearDown() override {
    plugin_.reset();
    stdfs::remove_all(home_);
  }

  bridge::Response begin(const std::string& file_name = "pelmora_backup_shop_2026-12-18.json") {
    return call(*plugin_, "plugin:save|begin", {{"fileName", file_name}});
  }
  std::uint32_t rid_of(const bridge::Response& answer) {
    const auto* json = std::get_if<Json>(&answer);
    if (!json || !json->is_object()) throw std::runtime_error("no file: " + shown(answer));
    return (*json)["rid"].get<std::uint32_t>();
  }
  bridge::Response write(std::uint32_t rid, const std::string& text) {
    bridge::Request request;
    request.command = "plugin:save|write";
    request.body.assign(text.begin(), text.end());
    request.headers = {{"rid", std::to_string(rid)}};
    return call(*plugin_, std::move(request));
  }
  // A whole save: begin, the parts, finish with the head; answers the file's path (or the error).
  std::string save(const std::vector<std::string>& parts, const std::string& head,
                   const std::string& file_name = "pelmora_backup_shop_2026-12-18.json") {
    const auto rid = rid_of(begin(file_name));
    for (const auto& part : parts) EXPECT_EQ(shown(write(rid, part)), "null");
    auto done = call(*plugin_, "plugin:save|finish", {{"rid", rid}, {"head", head}});
    if (auto* json = std::get_if<Json>(&done)) return (*json)["path"].get<std::string>();
    return shown(done);
  }
  // Files in the folder, hidden part files included.
  std::vector<std::string> names_in(const stdfs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : stdfs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  stdfs::path home_;
  manifest::AppFolders folders_;
  ResourceTable resources_;
  DialogAnswer answer_;
  std::vector<std::string> asked_;
  std::unique_ptr<SavePlugin> plugin_;
};

TEST_F(SavePluginTest, WritesThePartsAfterTheHeadToTheChosenPlace) {
  answer_ = {DialogAnswer::Kind::chosen, home_ / "Documents/shop.json"};
  const auto path = save({"\"a\": [1,", " 2],\n", " \"b\": []\n}"}, "{\n");
  EXPECT_EQ(path, (home_ / "Documents/shop.json").string());
  EXPECT_EQ(text_of(path), "{\n\"a\": [1, 2],\n \"b\": []\n}");
  EXPECT_EQ(asked_, std::vector<std::string>{"main:pelmora_backup_shop_2026-12-18.json"});
  EXPECT_EQ(names_in(home_ / "Documents"), std::vector<std::string>{"shop.json"});  // no part file left
}

TEST_F(SavePluginTest, NeverOverwritesAFileOfTheSameNameButCountsOn) {
  answer_ = {DialogAnswer::Kind::chosen, home_ / "Documents/shop.json"};
  std::ofstream(home_ / "Documents/shop.json") << "yesterday";
  EXPECT_EQ(save({"1}"}, "{"), (home_ / "Documents/shop-2.json").string());
  EXPECT_EQ(save({"2}"}, "{"), (home_ / "Documents/shop-3.json").string());
  EXPECT_EQ(text_of(home_ / "Documents/shop.json"), "yesterday");
  EXPECT_EQ(text_of(home_ / "Documents/shop-3.json"), "{2}");
  // A link placed at the next name is not written through either.
  stdfs::create_symlink(home_ / "Documents/shop.json", home_ / "Documents/shop-4.json");
  EXPECT_EQ(save({"3}"}, "{"), (home_ / "Documents/shop-5.json").string());
  EXPECT_EQ(text_of(home_ / "Documents/shop.json"), "yesterday");
}

TEST_F(SavePluginTest, SavesAWorkbookAsAWorkbookAndNeverOverAnEarlierOne) {
  answer_ = {DialogAnswer::Kind::chosen, home_ / "Documents/orders"};  // typed without ".xlsx"
  EXPECT_EQ(save({"PK1"}, "", "pelmora_orders_2026-12-18.xlsx"), (home_ / "Documents/orders.xlsx").string());
  EXPECT_EQ(save({"PK2"}, "", "pelmora_orders_2026-12-18.xlsx"), (home_ / "Documents/orders-2.xlsx").string());
  EXPECT_EQ(text_of(home_ / "Documents/orders.xlsx"), "PK1");
  EXPECT_EQ(text_of(home_ / "Documents/orders-2.xlsx"), "PK2");
}

TEST_F(SavePluginTest, GoesToTheDownloadsFolderOnlyWhenNoDialogCanOpen) {
  answer_ = {DialogAnswer::Kind::unavailable, {}};
  const auto first = begin();
  EXPECT_NE(shown(first).find("\"chosenBy\":\"downloads\""), std::string::npos) << shown(first);
  call(*plugin_, "plugin:save|abort", {{"rid", rid_of(first)}});
  const auto path = save({"}"}, "{");
  EXPECT_EQ(path, (home_ / "Downloads/pelmora_backup_shop_2026-12-18.json").string());  // the folder is made
  EXPECT_EQ(save({"}"}, "{"), (home_ / "Downloads/pelmora_backup_shop_2026-12-18-2.json").string());

  answer_ = {DialogAnswer::Kind::cancelled, {}};
  EXPECT_EQ(shown(begin()), "null");  // the user closed the dialog: nothing to write into
}

TEST_F(SavePluginTest, RefusesPlacesAndNamesThePermissionTableDoesNotAllow) {
  struct Case {
    stdfs::path chosen;
    const char* file_name;
  };
  const Case cases[] = {
      {folders_.config / "pelmora.json", "x.json"},  // the program's own folder, beside its database
      {home_ / ".ssh/authorized_keys.json", "x.json"},
      {home_ / ".bashrc", "x.json"},
      {"/etc/pelmora.json", "x.json"},
      {home_ / "Documents/../.config/autostart/evil.json", "x.json"},
      {"relative/place.json", "x.json"},
  };
  for (const auto& c : cases) {
    answer_ = {DialogAnswer::Kind::chosen, c.chosen};
    const auto answer = begin(c.file_name);
    const auto* refused = std::get_if<bridge::Error>(&answer);
    ASSERT_NE(refused, nullptr) << c.chosen;
    EXPECT_EQ(refused->kind, "place") << c.chosen;  // the page words it as a place not allowed
  }
  answer_ = {DialogAnswer::Kind::chosen, home_ / "Documents/shop.json"};
  for (const char* name : {"../x.json", "x.txt", ".json", "a/b.json", "", "x.xlsx.sh", "../x.xlsx"}) {
    EXPECT_EQ(shown(begin(name)).rfind("error: ", 0), 0u) << name;
  }
  EXPECT_TRUE(names_in(folders_.config).empty());
  EXPECT_FALSE(stdfs::exists(home_ / ".ssh"));
}

TEST_F(SavePluginTest, RestartAndAbortLeaveOnlyWhatWasMeant) {
  answer_ = {DialogAnswer::Kind::chosen, home_ / "Documents/shop"};  // typed without ".json"
  auto rid = rid_of(begin());
  write(rid, "from the service, cut short");
  EXPECT_EQ(shown(call(*plugin_, "plugin:save|restart", {{"rid", rid}})), "null");
  write(rid, "from the device}");
  call(*plugin_, "plugin:save|finish", {{"rid", rid}, {"head", "{"}});
  EXPECT_EQ(text_of(home_ / "Documents/shop.json"), "{from the device}");

  rid = rid_of(begin());
  write(rid, "half");
  EXPECT_EQ(shown(call(*plugin_, "plugin:save|abort", {{"rid", rid}})), "null");
  EXPECT_EQ(names_in(home_ / "Documents"), std::vector<std::string>{"shop.json"});
  EXPECT_EQ(shown(write(rid, "more")), "error: no file being saved under this id");
}

}  // namespace
}  // namespace pelmora::plugins::save
