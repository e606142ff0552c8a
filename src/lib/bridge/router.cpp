/*
 * Sends each request to the plugin named in its command, or to the invoke handler for a bare name,
 * and answers with an error when nobody takes it. Permission is checked before the plugin is
 * looked up, so an ungranted command reads as not allowed even if no such plugin exists.
 */
#include "bridge/router.h"

namespace pelmora::bridge {

Router::Router(std::vector<std::unique_ptr<Plugin>> plugins, InvokeHandler invoke_handler,
               const manifest::PermissionTable& permissions)
    : plugins_(std::move(plugins)), invoke_handler_(std::move(invoke_handler)), permissions_(permissions) {}

Plugin* Router::plugin_named(std::string_view name) const {
  for (const auto& plugin : plugins_) {
    if (plugin->name() == name) return plugin.get();
  }
  return nullptr;
}

void Router::dispatch(Request request, Reply reply) const {
  // Copied because the request is moved into the plugin, while the error text still needs the name
  // afterwards.
  const std::string name = request.command;
  const bool from_local_page = request.origin == kPageOrigin;
  if (name.starts_with("plugin:")) {
    if (permissions_.check(name, request.window_label, from_local_page) != manifest::Verdict::allowed) {
      return reply(Error{manifest::not_allowed_message(name)});
    }
    const std::string_view rest = std::string_view(name).substr(7);
    Plugin* plugin = plugin_named(rest.substr(0, rest.find('|')));
    if (plugin && plugin->handle(std::move(request), reply)) return;
    return reply(Error{manifest::not_found_message(name)});
  }
  // A page that is not the program's own gets no command at all.
  if (!from_local_page) return reply(Error{manifest::not_allowed_message(name)});
  if (invoke_handler_ && invoke_handler_(request, reply)) return;
  reply(Error{manifest::not_found_message(name)});
}

}  // namespace pelmora::bridge
