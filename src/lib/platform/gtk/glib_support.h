#pragma once
// Ownership of GLib objects and the hop to the main thread that every reply and channel message takes.
#include <functional>
#include <memory>
#include <string>

#include <glib-object.h>

namespace pelmora::platform::gtk {

struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes a new reference to `object`.
template <typename T>
GObjectPtr<T> retained(T* object) {
  return GObjectPtr<T>(static_cast<T*>(g_object_ref(object)));
}

// Runs `task` on the main thread after every task posted before it, from any thread.
void post_to_main(std::function<void()> task);

std::string percent_decoded(const std::string& text);

}  // namespace pelmora::platform::gtk
