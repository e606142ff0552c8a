// The application's one command of its own: print the calling window's page.
#include "host/start.h"

namespace pelmora::host {

bridge::InvokeHandler make_invoke_handler(platform::Application& application) {
  return [&application](bridge::Request& request, bridge::Reply& reply) {
    if (request.command != "print_window") return false;
    // Arguments are ignored: the window is the one that sent the call.
    if (auto error = application.print(request.window_label)) {
      reply(bridge::Error{*error});
    } else {
      reply(bridge::Json(nullptr));
    }
    return true;
  };
}

}  // namespace pelmora::host
