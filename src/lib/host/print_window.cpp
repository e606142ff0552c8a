// The application's one command of its own: print the calling window's page.
#include "host/start.h"

namespace pelmora::host {

namespace {

// Paper sizes a page may ask for: from a small label up to a long till roll.
constexpr double kSmallestPageMm = 10;
constexpr double kLargestPageMm = 5000;

bool is_page_side(const bridge::Json& side) {
  if (!side.is_number()) return false;
  const double mm = side.get<double>();
  return mm >= kSmallestPageMm && mm <= kLargestPageMm;
}

}  // namespace

// Arguments: an optional "page" {"widthMm", "heightMm"}, the paper of this print (web engines ignore a
// page size set in CSS). Any other argument is ignored: the window is the one that sent the call.
std::variant<std::optional<platform::PrintPage>, std::string> requested_print_page(const bridge::Json& args) {
  if (!args.is_object() || !args.contains("page") || args["page"].is_null()) return std::optional<platform::PrintPage>{};
  const auto& page = args["page"];
  if (!page.is_object() || !is_page_side(page.value("widthMm", bridge::Json())) || !is_page_side(page.value("heightMm", bridge::Json()))) {
    return std::string("print_window: page must hold widthMm and heightMm between 10 and 5000");
  }
  return std::optional<platform::PrintPage>{platform::PrintPage{page["widthMm"].get<double>(), page["heightMm"].get<double>()}};
}

bridge::InvokeHandler make_invoke_handler(platform::Application& application) {
  return [&application](bridge::Request& request, bridge::Reply& reply) {
    if (request.command != "print_window") return false;
    auto page = requested_print_page(request.args);
    if (auto* refused = std::get_if<std::string>(&page)) {
      reply(bridge::Error{*refused});
      return true;
    }
    if (auto error = application.print(request.window_label, std::get<std::optional<platform::PrintPage>>(page))) {
      reply(bridge::Error{*error});
    } else {
      reply(bridge::Json(nullptr));
    }
    return true;
  };
}

}  // namespace pelmora::host
