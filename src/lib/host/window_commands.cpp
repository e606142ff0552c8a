// The window queries of the bridge ("plugin:window|title", "plugin:window|inner_size" …).
#include <map>

#include "host/start.h"

namespace pelmora::host {
namespace {

using platform::WindowState;

bridge::Json size(int width, int height) { return {{"width", width}, {"height", height}}; }
bridge::Json position(int x, int y) { return {{"x", x}, {"y", y}}; }

// Maps the command's part after the "|" to a function that turns a window state into the JSON
// answer. The table is built on the first call and shared afterwards; its keys view string
// literals, so they stay valid. A new query needs only a new row.
const std::map<std::string_view, bridge::Json (*)(const WindowState&)>& queries() {
  static const std::map<std::string_view, bridge::Json (*)(const WindowState&)> table{
      {"title", [](const WindowState& s) { return bridge::Json(s.title); }},
      {"inner_size", [](const WindowState& s) { return size(s.inner_width, s.inner_height); }},
      {"outer_size", [](const WindowState& s) { return size(s.outer_width, s.outer_height); }},
      {"inner_position", [](const WindowState& s) { return position(s.inner_x, s.inner_y); }},
      {"outer_position", [](const WindowState& s) { return position(s.outer_x, s.outer_y); }},
      {"scale_factor", [](const WindowState& s) { return bridge::Json(s.scale_factor); }},
      {"is_visible", [](const WindowState& s) { return bridge::Json(s.visible); }},
      {"is_focused", [](const WindowState& s) { return bridge::Json(s.focused); }},
      {"is_maximized", [](const WindowState& s) { return bridge::Json(s.maximized); }},
      {"is_minimized", [](const WindowState& s) { return bridge::Json(s.minimized); }},
      {"is_fullscreen", [](const WindowState& s) { return bridge::Json(s.fullscreen); }},
      {"is_resizable", [](const WindowState& s) { return bridge::Json(s.resizable); }},
      {"is_decorated", [](const WindowState& s) { return bridge::Json(s.decorated); }},
      {"is_closable", [](const WindowState& s) { return bridge::Json(s.closable); }},
  };
  return table;
}

// Answers questions about a window from a state fetched anew for each call, so nothing is cached
// between queries.
class WindowCommands final : public bridge::Plugin {
 public:
  explicit WindowCommands(platform::Application& app) : app_(app) {}
  std::string_view name() const override { return "window"; }

  bool handle(bridge::Request request, bridge::Reply& reply) override {
    auto query = queries().find(bridge::command_of(request.command));
    // Returns before any reply, as an unknown command must leave `reply` unused for the router's
    // "not found".
    if (query == queries().end()) return false;
    // A string "label" picks the window; otherwise the calling window is meant. With {"label": 5}
    // the number is ignored and the caller's own label is used, whereas an unknown string label is
    // not replaced and ends in the error below.
    const auto label = request.args.is_object() && request.args.contains("label") && request.args["label"].is_string()
                           ? request.args["label"].get<std::string>()
                           : request.window_label;
    auto state = app_.window_state(label);
    if (!state) {
      reply(bridge::Error{"window not found"});
    } else {
      reply(query->second(*state));
    }
    return true;
  }

 private:
  // Borrowed: the application must outlive this plugin, which is why `run` resets the router
  // first.
  platform::Application& app_;
};

}  // namespace

std::unique_ptr<bridge::Plugin> make_window_commands(platform::Application& app) {
  return std::make_unique<WindowCommands>(app);
}

}  // namespace pelmora::host
