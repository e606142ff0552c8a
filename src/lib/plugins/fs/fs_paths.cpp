/*
 * Turns a JSON path argument and a base-directory number into one absolute, normalised path, or
 * throws. Relative text is joined to its base folder, symlinks are followed, and only then is the
 * permission table asked, so the path that was checked is the path handed back. A second check
 * puts the same question to the entries below a resolved folder. The scope holds its folders and
 * permissions by reference, so both must outlive it.
 */
#include "plugins/fs/fs_paths.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace pelmora::plugins::fs {
namespace {

namespace stdfs = std::filesystem;

stdfs::path home() {
  const char* value = std::getenv("HOME");
  return value && *value ? stdfs::path(value) : stdfs::path("/");
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string percent_decoded(const std::string& text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '%' without two hex digits after it is kept as it stands, so "100%" and "%zz" come out
    // unchanged. For "%2F" the digits give 2 * 16 + 15 = 47, which is '/'.
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      decoded.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      decoded.push_back(text[i]);
    }
  }
  return decoded;
}

// The page's base-directory numbers; only the application folders pass the scope, the others are named so
// that a refusal says which path was refused.
stdfs::path PathScope::base_folder(int base_dir) const {
  switch (base_dir) {
    case 2:
      return home() / ".cache";
    case 3:
      return home() / ".config";
    case 4:
    case 5:
      return home() / ".local/share";
    case 6:
      return home() / "Documents";
    case 7:
      return home() / "Downloads";
    case 12:
      return stdfs::temp_directory_path();
    case 13:
      return folders_.config;
    case 14:
      return folders_.data;
    case 15:
      return folders_.local_data;
    case 16:
      return folders_.cache;
    case 17:
      return folders_.log;
    case 21:
      return home();
    default:
      throw std::invalid_argument("unknown base directory " + std::to_string(base_dir));
  }
}

stdfs::path PathScope::resolve(const nlohmann::json& path, const nlohmann::json& base_dir) const {
  if (!path.is_string() || path.get_ref<const std::string&>().empty()) {
    throw std::invalid_argument("missing path");
  }
  std::string text = path.get<std::string>();
  if (text.find('\0') != std::string::npos) throw std::invalid_argument("invalid path");
  if (text.starts_with("file://")) text = percent_decoded(text.substr(7));

  stdfs::path full(text);
  // An absolute path skips this step, so a base directory given with it has no effect.
  if (full.is_relative()) {
    if (!base_dir.is_number_integer()) throw std::invalid_argument("path must be absolute: " + text);
    full = base_folder(base_dir.get<int>()) / full;
  }
  std::error_code error;
  // weakly_canonical resolves the part of the path that exists and appends the rest, so a file
  // that is still to be created can be checked too.
  stdfs::path normal = stdfs::weakly_canonical(full, error);
  if (error) normal = full.lexically_normal();
  if (!permissions_.allows_path(normal, folders_)) {
    throw std::invalid_argument("forbidden path: " + full.string());
  }
  return normal;
}

void PathScope::check_whole_tree(const stdfs::path& path) const {
  std::error_code error;
  // symlink_status looks at a link itself, and the walk does not descend into linked folders, so a
  // link in the tree is judged by its own path.
  if (!stdfs::is_directory(stdfs::symlink_status(path, error))) return;
  for (auto entry = stdfs::recursive_directory_iterator(path, error);
       !error && entry != stdfs::recursive_directory_iterator(); entry.increment(error)) {
    if (!permissions_.allows_path(entry->path(), folders_)) {
      throw std::invalid_argument("forbidden path: " + entry->path().string());
    }
  }
}

}  // namespace pelmora::plugins::fs
