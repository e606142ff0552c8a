#pragma once
// The program's own folders, derived from the XDG base directories and the identifier.
#include <filesystem>
#include <optional>
#include <string>

namespace pelmora::plugins {

inline constexpr const char* kIdentifier = "com.pelmora.app";

struct AppFolders {
  std::filesystem::path config;      // $APPCONFIG: the database lives here
  std::filesystem::path data;        // $APPDATA: base directory 14, media files
  std::filesystem::path local_data;  // $APPLOCALDATA: same folder as data on Linux
  std::filesystem::path cache;       // $APPCACHE
  std::filesystem::path log;         // $APPLOG: "logs" under the data folder

  // Reads XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and HOME as the XDG rules say.
  static AppFolders from_environment();
  // All five folders under one root, for tests.
  static AppFolders under(const std::filesystem::path& root);

  // The folder a variable such as "$APPDATA" names, or nothing for an unknown variable.
  std::optional<std::filesystem::path> folder_of(const std::string& variable) const;
};

}  // namespace pelmora::plugins
