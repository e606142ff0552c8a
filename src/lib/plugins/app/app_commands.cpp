/*
 * Answers the page's questions about the program from its identity, and closes numbered resources.
 * Both handlers return false, without replying, for a command they do not know; otherwise they
 * reply once and return true.
 */
#include "plugins/app/app_commands.h"

namespace pelmora::plugins::app {

using bridge::Json;

void AppCommands::initialise(bridge::PluginHost& host) {
  // An identity given to the constructor wins over the host's.
  if (!identity_) identity_ = &host.context().identity;
}

bool AppCommands::handle(bridge::Request request, bridge::Reply& reply) {
  const std::string_view command = bridge::command_of(request.command);
  if (!identity_) {
    reply(bridge::Error{"the application's configuration is not ready"});
    return true;
  }
  if (command == "version" || command == "shell_version") {
    reply(Json(identity_->version));
  } else if (command == "name") {
    reply(Json(identity_->product_name));
  } else if (command == "identifier") {
    reply(Json(identity_->identifier));
  } else if (command == "bundle_type") {
    reply(Json(nullptr));  // run from a build, not from an installer package
  } else if (command == "supports_multiple_windows") {
    reply(Json(false));  // the program has one window
  } else if (command == "register_listener" || command == "remove_listener") {
    reply(Json(nullptr));  // no application events on the desktop (those are mobile back-button events)
  } else {
    return false;
  }
  return true;
}

bool ResourceCommands::handle(bridge::Request request, bridge::Reply& reply) {
  if (bridge::command_of(request.command) != "close") return false;
  // Arguments that are no object, or lack "rid", give null, which the next check rejects.
  const Json rid = request.args.is_object() ? request.args.value("rid", Json()) : Json();
  // The range is checked before the narrowing: 4294967297 would otherwise become 1 and close
  // another resource. Closing the same id twice is an error the second time.
  if (!rid.is_number_unsigned() || rid.get<std::uint64_t>() > UINT32_MAX ||
      !resources_.close(rid.get<std::uint32_t>())) {
    reply(bridge::Error{"resource id " + rid.dump() + " is invalid"});
  } else {
    reply(Json(nullptr));
  }
  return true;
}

}  // namespace pelmora::plugins::app
