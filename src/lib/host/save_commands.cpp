// The save dialog of the platform behind "plugin:save|…".
#include <cstdlib>

#include "host/start.h"
#include "plugins/save/save_plugin.h"

namespace pelmora::host {

using plugins::save::DialogAnswer;

std::unique_ptr<bridge::Plugin> make_save_commands(platform::Application& application, bool automation) {
  auto dialog = [&application, automation](const std::string& label, const std::string& file_name,
                                            std::function<void(DialogAnswer)> done) {
    if (automation) {
      // Nobody answers a dialog in a driven window; a test may stand in for the user's choice.
      const char* chosen = std::getenv("PELMORA_SAVE_PATH");
      if (chosen && *chosen) return done({DialogAnswer::Kind::chosen, chosen});
      return done({DialogAnswer::Kind::unavailable, {}});
    }
    const bool shown = application.choose_save_path(label, file_name, application.downloads_folder(),
                                                    [done](std::optional<std::filesystem::path> path) {
                                                      if (path) return done({DialogAnswer::Kind::chosen, *path});
                                                      done({DialogAnswer::Kind::cancelled, {}});
                                                    });
    if (!shown) done({DialogAnswer::Kind::unavailable, {}});
  };
  return std::make_unique<plugins::save::SavePlugin>(dialog, [&application] { return application.downloads_folder(); });
}

}  // namespace pelmora::host
