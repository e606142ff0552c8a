#pragma once
// Turns the page's path arguments into full paths on disk, and refuses those outside the path scope.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "app_folders.h"
#include "permissions.h"

namespace pelmora::plugins::fs {

class PathScope {
 public:
  PathScope(const manifest::AppFolders& folders, const manifest::PermissionTable& permissions)
      : folders_(folders), permissions_(permissions) {}

  // `path` (text or "file://" address) joined to the folder of `base_dir` (a base-directory number, or null
  // for an absolute path), normalised with symlinks followed. Throws std::invalid_argument when the path is
  // malformed or the scope refuses it.
  std::filesystem::path resolve(const nlohmann::json& path, const nlohmann::json& base_dir) const;
  // For commands that act on a whole folder (recursive removal, renaming): every entry below `path` must be
  // in scope too, so a denied folder cannot be removed or moved away through an allowed parent.
  void check_whole_tree(const std::filesystem::path& path) const;

 private:
  std::filesystem::path base_folder(int base_dir) const;

  const manifest::AppFolders& folders_;
  const manifest::PermissionTable& permissions_;
};

// "%2F" → "/"; the `path` header of a raw-byte call arrives encoded.
std::string percent_decoded(const std::string& text);

}  // namespace pelmora::plugins::fs
