#pragma once
// Routes every command of the bridge: plugin commands through the permission table to their plugin, bare
// commands to the application's invoke handler, everything else refused with the bridge's error texts.
#include <functional>
#include <memory>
#include <vector>

#include "bridge/command.h"
#include "bridge/plugin.h"
#include "permissions.h"

namespace pelmora::bridge {

// Handles the bare (application) commands; returns false, without replying, for a name it does not have.
using InvokeHandler = std::function<bool(Request&, Reply&)>;

class Router {
 public:
  Router(std::vector<std::unique_ptr<Plugin>> plugins, InvokeHandler invoke_handler,
         const manifest::PermissionTable& permissions);

  // Answers through `reply` exactly once.
  void dispatch(Request request, Reply reply) const;

  const std::vector<std::unique_ptr<Plugin>>& plugins() const { return plugins_; }

 private:
  Plugin* plugin_named(std::string_view name) const;

  std::vector<std::unique_ptr<Plugin>> plugins_;
  InvokeHandler invoke_handler_;
  const manifest::PermissionTable& permissions_;
};

}  // namespace pelmora::bridge
