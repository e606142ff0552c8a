#pragma once
#include <webkit2/webkit2.h>

namespace pelmora::platform::gtk {

// For the start benchmark: once the first page's content has been painted, prints
// "first-paint <microseconds since the epoch>" on the standard output.
void report_first_paint(WebKitUserContentManager* content);

}  // namespace pelmora::platform::gtk
