#pragma once
// "plugin:save|…": a file the user saves (a backup), written in parts to the place chosen in the save
// dialog, so the page never holds it whole.
//   begin {fileName}      → {rid, chosenBy: "dialog"|"downloads"}, or null when the user closed the dialog
//   write (raw body, header rid) appends a part; restart {rid} drops what was written
//   finish {rid, head}    → {path}: the file is `head` followed by the parts, under a name nothing holds yet
//   abort {rid}           leaves nothing behind
// The file takes the chosen name, or "-2", "-3" … before its extension when that name is taken: nothing is
// ever overwritten. The place must be allowed by the save scope of the permission table.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app_folders.h"
#include "bridge/plugin.h"
#include "permissions.h"
#include "plugins/common/resource_table.h"
#include "plugins/common/work_queue.h"

namespace pelmora::plugins::save {

struct DialogAnswer {
  enum class Kind { chosen, cancelled, unavailable };
  Kind kind = Kind::unavailable;
  std::filesystem::path path;  // the chosen file, when chosen
};

// Shows the save dialog over window `window_label` with `file_name` proposed, and calls `done` once, on the
// main thread, with the user's answer (or `unavailable` when no dialog can open).
using SaveDialog = std::function<void(const std::string& window_label, const std::string& file_name,
                                      std::function<void(DialogAnswer)> done)>;

// "name.json" → "name-2.json", "name-3.json" …: the first of these that does not exist yet, in `folder`.
// (Decided again when the file is made, which fails rather than overwrite.)
std::filesystem::path free_name(const std::filesystem::path& wanted, int tried);

class SavePlugin final : public bridge::Plugin {
 public:
  // `downloads` answers the folder used when no dialog can open. Without `folders`/`permissions`, the host's
  // are taken at initialise.
  SavePlugin(SaveDialog dialog, std::function<std::filesystem::path()> downloads,
             ResourceTable& resources = program_resources());
  // Tests: the folders and the table to check paths with, instead of the host's.
  void use_scope(manifest::AppFolders folders, manifest::PermissionTable permissions);

  std::string_view name() const override { return "save"; }
  void initialise(bridge::PluginHost& host) override;
  bool handle(bridge::Request request, bridge::Reply& reply) override;

 private:
  void begin(const bridge::Request& request, bridge::Reply reply);

  SaveDialog dialog_;
  std::function<std::filesystem::path()> downloads_;
  ResourceTable& resources_;
  std::optional<manifest::AppFolders> folders_;
  std::optional<manifest::PermissionTable> permissions_;
  WorkQueue queue_;  // file work off the main thread, in the order asked
};

}  // namespace pelmora::plugins::save
