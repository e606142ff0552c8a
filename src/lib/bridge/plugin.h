#pragma once
// A plugin of the host: owns the commands "plugin:<name>|<command>" of the bridge.
#include <string>
#include <string_view>

#include "bridge/command.h"

namespace pelmora::manifest {
struct ShellContext;
struct AppFolders;
}

namespace pelmora::bridge {

// What the host lends a plugin when the application is built.
class PluginHost {
 public:
  virtual ~PluginHost() = default;
  // The configuration built at start (identity, version, updater settings, folders, permission scopes).
  virtual const manifest::ShellContext& context() const = 0;
  // The program's folders ("$APPCONFIG", "$APPDATA" …); check paths with context().permissions.allows_path.
  virtual const manifest::AppFolders& folders() const = 0;
  // Channel messages ("__CHANNEL__:<id>" arguments) to the page, in order, from any thread.
  virtual ChannelSink& channels() = 0;
  // A script run at the start of every page the window loads (the opener's link interception).
  virtual void add_page_script(std::string script) = 0;
  // Ends the event loop; the process then exits with `code`. Callable from any thread.
  virtual void request_exit(int code) = 0;
};

class Plugin {
 public:
  virtual ~Plugin() = default;
  // "sql", "fs", "opener", "updater", "process", or a core set such as "app".
  virtual std::string_view name() const = 0;
  // Called once on the main thread, in registration order, before the window opens. Throwing fails the start.
  virtual void initialise(PluginHost& /*host*/) {}
  // Runs `request` (request.command is the full "plugin:<name>|<command>"; see command_of). Answers through
  // `reply` exactly once, on any thread, and returns true; returns false without calling `reply` for a
  // command this plugin does not have (the bridge then answers "Command … not found").
  // Called on the main thread: long work belongs on a worker thread.
  virtual bool handle(Request request, Reply& reply) = 0;
};

// The part of "plugin:<name>|<command>" after the "|"; empty when there is none.
inline std::string_view command_of(std::string_view full_name) {
  auto bar = full_name.find('|');
  return bar == std::string_view::npos ? std::string_view{} : full_name.substr(bar + 1);
}

}  // namespace pelmora::bridge
