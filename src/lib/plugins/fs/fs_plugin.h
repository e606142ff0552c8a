#pragma once
// "plugin:fs|…": files in the program's own folders, every path checked against the path scope.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "bridge/plugin.h"
#include "plugins/common/resource_table.h"
#include "plugins/common/work_queue.h"
#include "plugins/fs/fs_paths.h"

namespace pelmora::plugins::fs {

class FsPlugin final : public bridge::Plugin {
 public:
  // Without a scope, the host's folders and permission table are used (see initialise).
  explicit FsPlugin(ResourceTable& resources = program_resources(), std::optional<PathScope> scope = {});

  std::string_view name() const override { return "fs"; }
  void initialise(bridge::PluginHost& host) override;
  bool handle(bridge::Request request, bridge::Reply& reply) override;

 private:
  using Command = std::function<bridge::Response(const bridge::Request&)>;
  std::map<std::string, Command, std::less<>> commands();

  ResourceTable& resources_;
  std::optional<PathScope> scope_;
  std::map<std::string, Command, std::less<>> commands_;
  WorkQueue queue_;  // file work runs off the main thread, in the order asked
};

}  // namespace pelmora::plugins::fs
