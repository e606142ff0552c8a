/*
 * Builds the folder set from three base directories, taken either from the environment or from a
 * test root. Both ways go through from_bases, so they share one layout.
 */
#include "plugins/common/app_folders.h"

#include <cstdlib>

namespace pelmora::plugins {
namespace {

namespace fs = std::filesystem;

fs::path home_folder() {
  const char* home = std::getenv("HOME");
  // An empty HOME counts as unset.
  return home && *home ? fs::path(home) : fs::path("/tmp");
}

// An XDG variable counts only when it holds an absolute path.
fs::path xdg_base(const char* variable, const char* fallback_under_home) {
  const char* value = std::getenv(variable);
  if (value && *value == '/') return fs::path(value);
  // With HOME=/home/u and no XDG_CONFIG_HOME, the config folder ends up as
  // /home/u/.config/com.pelmora.app.
  return home_folder() / fallback_under_home;
}

AppFolders from_bases(const fs::path& config, const fs::path& data, const fs::path& cache) {
  AppFolders folders;
  folders.config = config / kIdentifier;
  folders.data = data / kIdentifier;
  folders.local_data = folders.data;
  folders.cache = cache / kIdentifier;
  folders.log = folders.data / "logs";
  return folders;
}

}  // namespace

AppFolders AppFolders::from_environment() {
  return from_bases(xdg_base("XDG_CONFIG_HOME", ".config"), xdg_base("XDG_DATA_HOME", ".local/share"),
                    xdg_base("XDG_CACHE_HOME", ".cache"));
}

AppFolders AppFolders::under(const fs::path& root) {
  return from_bases(root / "config", root / "data", root / "cache");
}

// Matches the whole name with its dollar sign, so "$APPDATA/media" gives nothing; callers must
// split off the rest first.
std::optional<fs::path> AppFolders::folder_of(const std::string& variable) const {
  if (variable == "$APPCONFIG") return config;
  if (variable == "$APPDATA") return data;
  if (variable == "$APPLOCALDATA") return local_data;
  if (variable == "$APPCACHE") return cache;
  if (variable == "$APPLOG") return log;
  return std::nullopt;
}

}  // namespace pelmora::plugins
