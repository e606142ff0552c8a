/*
 * Collects tasks posted from any thread under one mutex and runs them in batches from an idle
 * source on GLib's default main context, with a percent decoder beside it that gives back
 * malformed text unchanged.
 */
#include "platform/gtk/glib_support.h"

#include <deque>
#include <mutex>

#include <glib.h>

namespace pelmora::platform::gtk {
namespace {

std::mutex queue_mutex;
std::deque<std::function<void()>> queue;
bool drain_scheduled = false;

gboolean drain(gpointer) {
  std::deque<std::function<void()>> tasks;
  {
    std::lock_guard lock(queue_mutex);
    // Taken out whole, so tasks run without the lock and can post more.
    tasks.swap(queue);
    drain_scheduled = false;
  }
  for (auto& task : tasks) task();
  return G_SOURCE_REMOVE;
}

}  // namespace

void post_to_main(std::function<void()> task) {
  std::lock_guard lock(queue_mutex);
  queue.push_back(std::move(task));
  if (!drain_scheduled) {
    drain_scheduled = true;
    g_idle_add_full(G_PRIORITY_DEFAULT, drain, nullptr, nullptr);
  }
}

std::string percent_decoded(const std::string& text) {
  char* decoded = g_uri_unescape_string(text.c_str(), nullptr);
  if (!decoded) return text;
  std::string result(decoded);
  g_free(decoded);
  return result;
}

}  // namespace pelmora::platform::gtk
