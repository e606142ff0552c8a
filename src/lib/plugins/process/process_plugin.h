#pragma once
// "plugin:process|…": restart the program (after an update) or end it.
#include <functional>

#include "bridge/plugin.h"

namespace pelmora::plugins::process {

// Replaces the running program with a fresh start of its file; returns only when that failed.
using Restarter = std::function<void()>;
using Exiter = std::function<void(int code)>;

class ProcessPlugin final : public bridge::Plugin {
 public:
  // Without an exiter, the host's event loop is asked to end (see initialise).
  explicit ProcessPlugin(Restarter restart = {}, Exiter exit = {});

  std::string_view name() const override { return "process"; }
  void initialise(bridge::PluginHost& host) override;
  bool handle(bridge::Request request, bridge::Reply& reply) override;

 private:
  Restarter restart_;
  Exiter exit_;
};

// Executes the program file (the new one after an update) with the arguments it was started with.
void restart_program();

}  // namespace pelmora::plugins::process
