#include "platform/gtk/schemes.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/gtk/glib_support.h"

namespace pelmora::platform::gtk {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Answer {
  guint status = 200;
  std::string content_type;
  bridge::Bytes body;
  Headers headers;
};

void finish(WebKitURISchemeRequest* request, Answer answer) {
  const auto size = static_cast<gint64>(answer.body.size());
  GBytes* body = g_bytes_new(answer.body.data(), answer.body.size());
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(body));
  g_bytes_unref(body);
  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), size));
  webkit_uri_scheme_response_set_status(response.get(), answer.status, nullptr);
  if (!answer.content_type.empty()) {
    webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
  }
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : answer.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

Answer json_answer(guint status, const bridge::Json& value) {
  const std::string text = value.dump(-1, ' ', true);
  return {status, "application/json", bridge::Bytes(text.begin(), text.end()), {}};
}

// ---- the page ----

void serve_page(WebKitURISchemeRequest* request, const manifest::AssetTable& assets) {
  GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED_PATH, nullptr);
  const bool own_host = uri && g_strcmp0(g_uri_get_host(uri), "app") == 0;
  const std::string path = uri ? g_uri_get_path(uri) : "";
  if (uri) g_uri_unref(uri);
  auto asset = own_host ? assets.serve(path) : std::nullopt;
  if (!asset) {
    const std::string text = "not found";
    return finish(request, {404, "text/plain; charset=utf-8", bridge::Bytes(text.begin(), text.end()), {}});
  }
  finish(request, {200, asset->content_type, std::move(asset->bytes), {{"Cache-Control", "no-cache"}}});
}

// ---- the bridge ----

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::map<std::string, std::string> request_headers(WebKitURISchemeRequest* request) {
  std::map<std::string, std::string> headers;
  if (SoupMessageHeaders* soup = webkit_uri_scheme_request_get_http_headers(request)) {
    soup_message_headers_foreach(
        soup,
        [](const char* name, const char* value, gpointer out) {
          (*static_cast<std::map<std::string, std::string>*>(out))[lower(name)] = value;
        },
        &headers);
  }
  return headers;
}

bridge::Bytes request_body(WebKitURISchemeRequest* request) {
  bridge::Bytes body;
  GObjectPtr<GInputStream> stream(webkit_uri_scheme_request_get_http_body(request));
  if (!stream) return body;
  std::uint8_t chunk[64 * 1024];
  for (;;) {
    gssize read = g_input_stream_read(stream.get(), chunk, sizeof chunk, nullptr, nullptr);
    if (read <= 0) break;
    body.insert(body.end(), chunk, chunk + read);
  }
  return body;
}

std::string origin_of(const char* address) {
  if (!address) return "";
  GUri* uri = g_uri_parse(address, G_URI_FLAGS_NONE, nullptr);
  if (!uri) return "";
  std::string origin = std::string(g_uri_get_scheme(uri)) + "://" + (g_uri_get_host(uri) ? g_uri_get_host(uri) : "");
  if (g_uri_get_port(uri) > 0) origin += ":" + std::to_string(g_uri_get_port(uri));
  g_uri_unref(uri);
  return origin;
}

// The caller's origin: what the request says and what the web view shows must both be the page's own.
std::string calling_origin(WebKitURISchemeRequest* request, const std::map<std::string, std::string>& headers) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  const std::string shown = origin_of(view ? webkit_web_view_get_uri(view) : nullptr);
  auto header = headers.find("origin");
  if (header != headers.end() && header->second != shown) return header->second;
  return shown;
}

Headers cors_headers(const std::string& origin) {
  if (origin != bridge::kPageOrigin) return {};
  return {{"Access-Control-Allow-Origin", origin}, {"Vary", "Origin"}};
}

// Finishes the request once; a reply that is dropped unanswered still ends the page's call.
class PendingReply {
 public:
  PendingReply(WebKitURISchemeRequest* request, Headers headers)
      : request_(retained(request)), headers_(std::move(headers)) {}
  ~PendingReply() {
    if (!answered_) answer(Answer{json_answer(500, "the command ended without an answer")});
  }

  void respond(bridge::Response response) {
    if (answered_.exchange(true)) return;
    Answer answer_to_send;
    if (auto* value = std::get_if<bridge::Json>(&response)) {
      answer_to_send = json_answer(200, *value);
    } else if (auto* bytes = std::get_if<bridge::Bytes>(&response)) {
      answer_to_send = {200, "application/octet-stream", std::move(*bytes), {}};
    } else {
      answer_to_send = json_answer(400, std::get<bridge::Error>(response).message);
    }
    answer(std::move(answer_to_send));
  }

 private:
  void answer(Answer reply) {
    answered_ = true;
    reply.headers.insert(reply.headers.end(), headers_.begin(), headers_.end());
    auto request = std::shared_ptr<WebKitURISchemeRequest>(request_.release(), GObjectUnref{});
    post_to_main([request, reply = std::move(reply)]() mutable { finish(request.get(), std::move(reply)); });
  }

  GObjectPtr<WebKitURISchemeRequest> request_;
  Headers headers_;
  std::atomic<bool> answered_{false};
};

void serve_bridge(WebKitURISchemeRequest* request, const BridgeEndpoint& endpoint) {
  const auto headers = request_headers(request);
  const std::string origin = calling_origin(request, headers);
  Headers cors = cors_headers(origin);
  const char* method = webkit_uri_scheme_request_get_http_method(request);

  if (g_strcmp0(method, "OPTIONS") == 0) {
    auto asked = headers.find("access-control-request-headers");
    if (!cors.empty()) {
      cors.emplace_back("Access-Control-Allow-Methods", "POST");
      if (asked != headers.end()) cors.emplace_back("Access-Control-Allow-Headers", asked->second);
      cors.emplace_back("Access-Control-Max-Age", "600");
    }
    return finish(request, {204, "", {}, cors});
  }
  if (g_strcmp0(method, "POST") != 0) {
    Answer refusal = json_answer(405, "the bridge takes POST requests only");
    refusal.headers = cors;
    return finish(request, std::move(refusal));
  }

  bridge::Request call;
  std::string path = webkit_uri_scheme_request_get_path(request);
  call.command = percent_decoded(path.starts_with('/') ? path.substr(1) : path);
  call.origin = origin;
  call.headers = headers;
  call.window_label = endpoint.window_label(webkit_uri_scheme_request_get_web_view(request));
  bridge::Bytes body = request_body(request);
  const auto type = headers.find("content-type");
  if (type != headers.end() && type->second.starts_with("application/json")) {
    call.args = body.empty() ? bridge::Json::object() : bridge::Json::parse(body, nullptr, false);
    if (call.args.is_discarded()) {
      Answer refusal = json_answer(400, "the command's arguments are not valid JSON");
      refusal.headers = cors;
      return finish(request, std::move(refusal));
    }
  } else {
    call.body = std::move(body);
  }

  auto pending = std::make_shared<PendingReply>(request, std::move(cors));
  endpoint.dispatch(std::move(call), [pending](bridge::Response response) { pending->respond(std::move(response)); });
}

}  // namespace

std::string page_address(const std::string& page) {
  return std::string(bridge::kPageOrigin) + "/" + page;
}

void register_schemes(WebKitWebContext* context, const manifest::AssetTable& assets, BridgeEndpoint bridge) {
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (const char* scheme : {bridge::kPageScheme, bridge::kBridgeScheme}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }
  webkit_web_context_register_uri_scheme(
      context, bridge::kPageScheme,
      [](WebKitURISchemeRequest* request, gpointer table) {
        serve_page(request, *static_cast<const manifest::AssetTable*>(table));
      },
      const_cast<manifest::AssetTable*>(&assets), nullptr);
  webkit_web_context_register_uri_scheme(
      context, bridge::kBridgeScheme,
      [](WebKitURISchemeRequest* request, gpointer endpoint) {
        serve_bridge(request, *static_cast<const BridgeEndpoint*>(endpoint));
      },
      new BridgeEndpoint(std::move(bridge)), [](gpointer endpoint) { delete static_cast<BridgeEndpoint*>(endpoint); });
}

}  // namespace pelmora::platform::gtk
