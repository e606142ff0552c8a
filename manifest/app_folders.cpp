/*
 * Works out the six folder paths from the environment: an absolute XDG value wins, otherwise the
 * default is taken below HOME, or below "/" when HOME is unset or empty.
 */
#include "app_folders.h"

#include <cstdlib>
#include <string>

namespace pelmora::manifest {
namespace {

std::filesystem::path base_folder(const char* variable, const char* below_home) {
  const char* value = std::getenv(variable);
  // XDG says a relative value is invalid and must be ignored.
  if (value && *value && std::filesystem::path(value).is_absolute()) return value;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : "/") / below_home;
}

}  // namespace

AppFolders AppFolders::from_environment(std::string_view identifier) {
  const std::string name(identifier);
  AppFolders folders;
  folders.config = base_folder("XDG_CONFIG_HOME", ".config") / name;
  folders.data = base_folder("XDG_DATA_HOME", ".local/share") / name;
  // Copies data, so it must come after the line that sets it; log below depends on data in the
  // same way.
  folders.local_data = folders.data;
  folders.cache = base_folder("XDG_CACHE_HOME", ".cache") / name;
  folders.log = folders.data / "logs";
  const char* home = std::getenv("HOME");
  // A relative HOME is not accepted here and gives "/", just like a missing one.
  folders.home = home && *home && std::filesystem::path(home).is_absolute() ? home : "/";
  return folders;
}

}  // namespace pelmora::manifest
