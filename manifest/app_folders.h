#pragma once
// The program's folders on this machine, named after the program's identifier under the XDG base folders.
#include <filesystem>
#include <string_view>

namespace pelmora::manifest {

struct AppFolders {
  std::filesystem::path config;      // "$APPCONFIG": $XDG_CONFIG_HOME/<identifier> (the database lives here)
  std::filesystem::path data;        // "$APPDATA": $XDG_DATA_HOME/<identifier> (media files; base directory 14)
  std::filesystem::path local_data;  // "$APPLOCALDATA": the same folder as data on Linux
  std::filesystem::path cache;       // "$APPCACHE": $XDG_CACHE_HOME/<identifier>
  std::filesystem::path log;         // "$APPLOG": "logs" under the data folder
  std::filesystem::path home;        // "$HOME": the user's home folder (where files the user saves may go)

  // The web view's own storage (local storage, IndexedDB, caches); the page may never touch it by path.
  std::filesystem::path web_view_data() const { return local_data / "EBWebView"; }

  // Reads XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and HOME, with the XDG defaults.
  static AppFolders from_environment(std::string_view identifier);
};

}  // namespace pelmora::manifest
