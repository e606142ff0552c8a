#pragma once
// Which plugin commands the page may call, and which paths and addresses those commands may touch.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app_folders.h"

namespace pelmora::manifest {

// One grant of a command: only the program's own page, in windows whose label matches a pattern.
struct Grant {
  bool local_only = true;
  std::vector<std::string> windows{"*"};
};

struct ScopeList {
  std::vector<std::string> allow;
  std::vector<std::string> deny;
};

enum class Verdict { allowed, refused };

class PermissionTable {
 public:
  // The table built into the program.
  static PermissionTable built_in();

  // Whether `command` ("plugin:<set>|<name>") may run for a page in window `window_label`;
  // `from_local_page` is false for any page that is not the program's own.
  Verdict check(std::string_view command, std::string_view window_label, bool from_local_page) const;

  // The granted names, sorted.
  std::vector<std::string> command_names() const;

  // Patterns of the file-system plugin ("$APPDATA/**" …) and of the opener ("https://*" …).
  const ScopeList& fs_scope() const { return fs_; }
  const ScopeList& opener_scope() const { return opener_; }
  // Patterns of the files the user saves through the save dialog ("$HOME/**" …).
  const ScopeList& save_scope() const { return save_; }

  // A path the file-system plugin may use: made absolute and normalised first (".", "..", symlinks of the
  // existing part followed), then allowed by one pattern and denied by none.
  bool allows_path(const std::filesystem::path& path, const AppFolders& folders) const;
  // A path a file the user saves may be written to: normalised as above, allowed by one pattern of the save
  // scope and denied by none.
  bool allows_save_path(const std::filesystem::path& path, const AppFolders& folders) const;
  // An address the opener may open.
  bool allows_url(std::string_view url) const;

 private:
  std::vector<std::pair<std::string, std::vector<Grant>>> commands_;  // sorted by name
  ScopeList fs_;
  ScopeList opener_;
  ScopeList save_;
};

// "*" matches within one "/"-separated segment, "**" across segments; everything else is literal.
bool glob_matches(std::string_view pattern, std::string_view text);

// The refusal texts of the bridge.
std::string not_found_message(std::string_view command);
std::string not_allowed_message(std::string_view command);

}  // namespace pelmora::manifest
