/*
 * Looks for a folder entry whose name starts with "renderD"; a missing or unreadable folder ends
 * the scan and counts as none.
 */
#include "platform/gtk/rendering.h"

#include <string>
#include <system_error>

namespace pelmora::platform::gtk {

bool has_render_node(const std::filesystem::path& dri) {
  std::error_code error;
  for (std::filesystem::directory_iterator entry(dri, error), end; !error && entry != end; entry.increment(error)) {
    if (entry->path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

}  // namespace pelmora::platform::gtk
