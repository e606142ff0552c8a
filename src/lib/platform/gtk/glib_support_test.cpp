/*
 * Checks that tasks posted from several threads at once all run on the main thread in each
 * sender's order, and that percent escapes in command names are decoded.
 */
#include "platform/gtk/glib_support.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <vector>

namespace pelmora::platform::gtk {
namespace {

// Replies and channel messages reach the main thread in the order each thread sent them, and all of them.
TEST(MainThreadQueue, RunsEveryTaskOnTheMainThreadInTheOrderEachThreadPostedIt) {
  constexpr int kThreads = 4, kTasks = 500;
  const auto main_thread = std::this_thread::get_id();
  std::map<int, std::vector<int>> seen;
  int ran = 0;
  bool all_on_main = true;
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);

  std::vector<std::thread> senders;
  for (int sender = 0; sender < kThreads; ++sender) {
    senders.emplace_back([&, sender] {
      for (int task = 0; task < kTasks; ++task) {
        post_to_main([&, sender, task] {
          all_on_main = all_on_main && std::this_thread::get_id() == main_thread;
          seen[sender].push_back(task);
          // The counter and the map have no lock because the tasks are meant to run one by one on
          // the main thread; the 2000th (4 * 500) ends the loop.
          if (++ran == kThreads * kTasks) g_main_loop_quit(loop);
        });
      }
    });
  }
  g_main_loop_run(loop);
  for (auto& sender : senders) sender.join();
  g_main_loop_unref(loop);

  EXPECT_TRUE(all_on_main);
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(kThreads));
  for (const auto& [sender, tasks] : seen) {
    ASSERT_EQ(tasks.size(), static_cast<std::size_t>(kTasks));
    // Comparing value with index catches a swapped or repeated task, which the size check alone
    // would miss.
    for (int task = 0; task < kTasks; ++task) EXPECT_EQ(tasks[task], task) << "thread " << sender;
  }
}

TEST(PercentDecoding, DecodesCommandNames) {
  EXPECT_EQ(percent_decoded("plugin%3Asql%7Cselect"), "plugin:sql|select");
  EXPECT_EQ(percent_decoded("print_window"), "print_window");
  // An escaped blank at the end stays: decoding does not trim.
  EXPECT_EQ(percent_decoded("print_window%20"), "print_window ");
}

}  // namespace
}  // namespace pelmora::platform::gtk
