/*
 * Decides which commands, files and addresses the page may use. Commands are looked up by full
 * name in a sorted list and then checked against the grants for window and origin. Paths are made
 * absolute and normalised, then compared with allow and deny patterns whose folder variables are
 * filled in at each check. Addresses go through the same matcher with looser stars. In every case
 * the answer is no unless something allows it, and a deny pattern beats any allow pattern.
 */
#include "permissions.h"

#include <algorithm>
#include <array>
#include <system_error>

namespace pelmora::manifest {
namespace {

// One row of the grant list; set and command are later joined into a name such as
// "plugin:fs|open".
struct CommandSet {
  std::string_view set;
  std::vector<std::string_view> commands;
};

// The one capability the program grants its page, resolved to command names.
const std::array<CommandSet, 15>& granted_sets() {
  // The array size is part of the type, so a new set also needs the number raised here and in the
  // return type. A command left out of this list is refused by check().
  static const std::array<CommandSet, 15> sets{{
      {"app",
       {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "supports_multiple_windows",
        "shell_version", "version"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"fs",
       {"copy_file", "create", "exists", "fstat", "ftruncate", "lstat", "mkdir", "open", "read", "read_dir",
        "read_file", "read_text_file", "read_text_file_lines", "read_text_file_lines_next", "remove", "rename",
        "seek", "stat", "truncate", "unwatch", "watch", "write", "write_file", "write_text_file"}},
      {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"menu",
       {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup", "prepend",
        "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
        "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text",
        "text"}},
      {"opener", {"open_url", "reveal_item_in_dir"}},
      {"path",
       {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
      {"process", {"exit", "restart"}},
      {"resources", {"close"}},
      {"save", {"abort", "begin", "finish", "restart", "write"}},
      {"sql", {"close", "execute", "execute_batch", "load", "select"}},
      {"tray",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
        "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
      {"updater", {"check", "download", "download_and_install", "install"}},
      {"webview", {"get_all_webviews", "internal_toggle_devtools", "print", "webview_position", "webview_size"}},
      {"window",
       {"activity_name", "available_monitors", "current_monitor", "cursor_position", "get_all_windows",
        "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable",
        "is_decorated", "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized",
        "is_minimizable", "is_minimized", "is_resizable", "is_visible", "monitor_from_point", "outer_position",
        "outer_size", "primary_monitor", "scale_factor", "scene_identifier", "theme", "title"}},
  }};
  return sets;
}

ScopeList built_in_fs_scope() {
  ScopeList scope;
  for (std::string_view folder : {"$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE", "$APPLOG"}) {
    // Three patterns per folder: the folder itself, its direct entries, and everything at any
    // depth.
    for (std::string_view below : {"", "/*", "/**"}) scope.allow.push_back(std::string(folder) + std::string(below));
  }
  // Needed because the web view's storage lies inside a folder allowed above. Patterns are
  // expanded to real paths before matching, so the denial also holds when the path was reached
  // through "$APPDATA" and both name the same folder.
  scope.deny.push_back("$APPLOCALDATA/EBWebView/**");
  return scope;
}

// Files the user saves: anywhere in the home folder and on mounted drives, but never into the program's own
// folders (the database), the hidden folders of the home (other programs' settings and keys) or the system.
ScopeList built_in_save_scope() {
  ScopeList scope;
  for (std::string_view root : {"$HOME", "/media", "/mnt", "/run/media"}) scope.allow.push_back(std::string(root) + "/**");
  for (std::string_view folder : {"$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE", "$APPLOG"}) {
    scope.deny.push_back(std::string(folder) + "/**");
  }
  // Two patterns are needed as a single "*" stops at "/": this one covers "~/.profile" and the
  // next one "~/.ssh/id". Only names directly in the home folder count, so "docs/.draft" is not
  // denied by them.
  scope.deny.push_back("$HOME/.*");
  scope.deny.push_back("$HOME/.*/**");
  return scope;
}

// `any_star` lets a single "*" cross "/" as well (addresses are matched that way).
bool match(std::string_view pattern, std::string_view text, bool any_star) {
  // Walks both texts from the left and recurses on the remainder. An empty pattern matches only an
  // empty text, so a match must cover the whole text and not just a prefix.
  if (pattern.empty()) return text.empty();
  if (pattern.front() != '*') {
    return !text.empty() && text.front() == pattern.front() && match(pattern.substr(1), text.substr(1), any_star);
  }
  const bool across = any_star || pattern.starts_with("**");
  const std::string_view rest = pattern.substr(pattern.starts_with("**") ? 2 : 1);
  for (std::size_t taken = 0;; ++taken) {
    if (match(rest, text.substr(taken), any_star)) return true;
    if (taken == text.size() || (!across && text[taken] == '/')) return false;
  }
}

std::filesystem::path normalised(const std::filesystem::path& path) {
  std::error_code error;
  // Resolves symbolic links and ".." in the part that exists and keeps the rest, so files not yet
  // created can be checked as well. Without this "/home/u/docs/../.ssh/id" would slip past the
  // pattern for hidden folders. If the file system reports an error, only the text is tidied.
  auto result = std::filesystem::weakly_canonical(path, error);
  return error ? path.lexically_normal() : result;
}

// "$APPDATA/**" → "/home/u/.local/share/com.pelmora.app/**", with the folder itself normalised too.
std::string expand(std::string_view pattern, const AppFolders& folders) {
  // No variable name is the beginning of another, so the order of this list has no effect on the
  // result.
  const std::pair<std::string_view, const std::filesystem::path*> variables[] = {
      {"$APPCONFIG", &folders.config}, {"$APPLOCALDATA", &folders.local_data}, {"$APPDATA", &folders.data},
      {"$APPCACHE", &folders.cache},   {"$APPLOG", &folders.log},               {"$HOME", &folders.home}};
  for (const auto& [name, folder] : variables) {
    if (pattern.starts_with(name)) {
      // A folder that is not known matches nothing (never the whole disk).
      if (folder->empty()) return std::string();
      // The folder is normalised like the path being checked; otherwise a home folder behind a
      // symbolic link would never match its own files.
      return normalised(*folder).string() + std::string(pattern.substr(name.size()));
    }
  }
  return std::string(pattern);
}

}  // namespace

bool glob_matches(std::string_view pattern, std::string_view text) { return match(pattern, text, false); }

std::string not_found_message(std::string_view command) {
  return "Command " + std::string(command) + " not found";
}

std::string not_allowed_message(std::string_view command) {
  return "Command " + std::string(command) + " not allowed by ACL";
}

PermissionTable PermissionTable::built_in() {
  PermissionTable table;
  // Every command gets a single default-made Grant, so they all share the same window and origin
  // conditions.
  for (const auto& [set, commands] : granted_sets()) {
    for (auto command : commands) {
      table.commands_.emplace_back("plugin:" + std::string(set) + "|" + std::string(command), std::vector<Grant>{{}});
    }
  }
  // check() searches this list by halves, so it must be sorted by full name before the table is
  // handed out.
  std::sort(table.commands_.begin(), table.commands_.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  table.fs_ = built_in_fs_scope();
  table.opener_.allow = {"mailto:*", "tel:*", "http://*", "https://*"};
  table.save_ = built_in_save_scope();
  return table;
}

Verdict PermissionTable::check(std::string_view command, std::string_view window_label,
                               bool from_local_page) const {
  auto found = std::lower_bound(commands_.begin(), commands_.end(), command,
                                [](const auto& entry, std::string_view name) { return entry.first < name; });
  // An unknown command gets the same verdict as a forbidden one; the difference has to be found
  // out elsewhere, for example through command_names().
  if (found == commands_.end() || found->first != command) return Verdict::refused;
  for (const Grant& grant : found->second) {
    // One fitting grant is enough: a grant for local pages is passed over for other pages, and a
    // later grant may still allow the command.
    if (grant.local_only && !from_local_page) continue;
    for (const auto& window : grant.windows) {
      // Window labels are patterns too, so one grant can cover several windows.
      if (glob_matches(window, window_label)) return Verdict::allowed;
    }
  }
  return Verdict::refused;
}

std::vector<std::string> PermissionTable::command_names() const {
  std::vector<std::string> names;
  for (const auto& entry : commands_) names.push_back(entry.first);
  return names;
}

namespace {

bool scope_allows(const ScopeList& scope, const std::filesystem::path& path, const AppFolders& folders) {
  // A relative path would depend on the working directory, so it is refused before any pattern is
  // tried.
  if (!path.is_absolute()) return false;
  const std::string full = normalised(path).string();
  auto allowed = [&](const std::string& pattern) {
    const std::string expanded = expand(pattern, folders);
    // An empty expansion stands for an unknown folder and has to be skipped in both lists.
    return !expanded.empty() && glob_matches(expanded, full);
  };
  // "<folder>/**" denies the folder itself as well, so its listing stays out of reach too.
  auto denied = [&](const std::string& pattern) {
    const std::string expanded = expand(pattern, folders);
    return !expanded.empty() && (glob_matches(expanded, full) || glob_matches(expanded, full + "/"));
  };
  // An empty allow list refuses every path, since any_of over nothing is false.
  return std::any_of(scope.allow.begin(), scope.allow.end(), allowed) &&
         std::none_of(scope.deny.begin(), scope.deny.end(), denied);
}

}  // namespace

bool PermissionTable::allows_path(const std::filesystem::path& path, const AppFolders& folders) const {
  return scope_allows(fs_, path, folders);
}

// Uses the separate list for saved files: a file in the data folder passes allows_path() but is
// denied here.
bool PermissionTable::allows_save_path(const std::filesystem::path& path, const AppFolders& folders) const {
  return scope_allows(save_, path, folders);
}

bool PermissionTable::allows_url(std::string_view url) const {
  return std::any_of(opener_.allow.begin(), opener_.allow.end(),
                     [&](const std::string& pattern) { return match(pattern, url, true); }) &&
         std::none_of(opener_.deny.begin(), opener_.deny.end(),
                      [&](const std::string& pattern) { return match(pattern, url, true); });
}

}  // namespace pelmora::manifest
