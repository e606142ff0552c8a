/*
 * Checks has_render_node against a made-up device folder with plain empty files, as only the entry
 * names matter to it.
 */
#include "platform/gtk/rendering.h"

#include <fstream>

#include <gtest/gtest.h>

namespace pelmora::platform::gtk {
namespace {

class RenderNode : public ::testing::Test {
 protected:
  void SetUp() override {
    dri_ = std::filesystem::temp_directory_path() / ("pelmora-dri-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run may have left; the folder itself stays absent until the first
    // touch.
    std::filesystem::remove_all(dri_);
  }
  void TearDown() override { std::filesystem::remove_all(dri_); }
  void touch(const char* name) {
    std::filesystem::create_directories(dri_);
    std::ofstream(dri_ / name) << "";
  }
  std::filesystem::path dri_;
};

TEST_F(RenderNode, FoundAmongTheCards) {
  touch("card0");
  touch("renderD128");
  EXPECT_TRUE(has_render_node(dri_));
}

TEST_F(RenderNode, NoneWithoutTheFolderOrWithCardsOnly) {
  // No touch has run yet, so this call meets a missing folder.
  EXPECT_FALSE(has_render_node(dri_));
  touch("card0");
  EXPECT_FALSE(has_render_node(dri_));
}

}  // namespace
}  // namespace pelmora::platform::gtk
