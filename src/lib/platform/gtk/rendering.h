#pragma once
// How the web view draws on this machine.
#include <filesystem>

namespace pelmora::platform::gtk {

// Whether the machine has a graphics device to composite on (a DRM render node in `dri`). Without one
// WebKit composites through a software GL rasteriser, which costs far more than drawing the page directly.
bool has_render_node(const std::filesystem::path& dri = "/dev/dri");

}  // namespace pelmora::platform::gtk
