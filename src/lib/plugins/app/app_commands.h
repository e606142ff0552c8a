#pragma once
// The host's own command sets the page may call: "plugin:app|…" (what the program is) and
// "plugin:resources|close" (frees a resource the page held by number).
#include "bridge/plugin.h"
#include "plugins/common/resource_table.h"
#include "shell_context.h"

namespace pelmora::plugins::app {

class AppCommands final : public bridge::Plugin {
 public:
  // Without an identity, the host's configuration answers (see initialise).
  explicit AppCommands(const manifest::ProductIdentity* identity = nullptr) : identity_(identity) {}

  std::string_view name() const override { return "app"; }
  void initialise(bridge::PluginHost& host) override;
  bool handle(bridge::Request request, bridge::Reply& reply) override;

 private:
  const manifest::ProductIdentity* identity_;
};

class ResourceCommands final : public bridge::Plugin {
 public:
  explicit ResourceCommands(ResourceTable& resources = program_resources()) : resources_(resources) {}

  std::string_view name() const override { return "resources"; }
  bool handle(bridge::Request request, bridge::Reply& reply) override;

 private:
  ResourceTable& resources_;
};

}  // namespace pelmora::plugins::app
