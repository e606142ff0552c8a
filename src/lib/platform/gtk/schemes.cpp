/*
 * Answers the web view's requests on two schemes: one sends embedded assets, the other carries the
 * page's commands to the router. serve_page looks a path up and finishes the request at once. A
 * command becomes an IncomingCall in serve, take_in reads and parses its body, and hand_over
 * either finishes a refused one or dispatches it together with a PendingReply. Bodies may be read
 * on the one reader thread, but dispatching and finishing happen on the main thread.
 */
#include "platform/gtk/schemes.h"

#include <libsoup/soup.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/gtk/glib_support.h"

namespace pelmora::platform::gtk {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

// An empty content_type means that finish sets none, as for the 204 that answers an OPTIONS
// request.
struct Answer {
  guint status = 200;
  std::string content_type;
  bridge::Bytes body;
  Headers headers;
};

// Past this size a freed answer leaves whole pages behind in the allocator: they go back to the system.
constexpr std::size_t kLargeAnswer = 1024 * 1024;

// The body is handed to WebKit without a copy and freed when WebKit has read it.
GBytes* bytes_of(bridge::Bytes body) {
  // The GBytes points into this vector's storage, so the vector must live on the heap until the
  // last reference calls the function below.
  auto* held = new bridge::Bytes(std::move(body));
  return g_bytes_new_with_free_func(held->data(), held->size(), [](gpointer data) {
    auto* freed = static_cast<bridge::Bytes*>(data);
    // Must be read before the delete. Capacity counts, not size, because that is the memory given
    // back: 10 bytes in a 2 MiB buffer are a large answer.
    const bool large = freed->capacity() >= kLargeAnswer;
    delete freed;
    if (large) malloc_trim(0);
  }, held);
}

void finish(WebKitURISchemeRequest* request, Answer answer) {
  // Taken before the next line moves the body away.
  const auto size = static_cast<gint64>(answer.body.size());
  GBytes* body = bytes_of(std::move(answer.body));
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(body));
  // The stream holds its own reference, so the body lives on until the stream is gone.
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

struct PageSource {
  // Only a reference: the table must outlive the registration on the web context.
  const manifest::AssetTable& assets;
  std::string content_security_policy;
};

void serve_page(WebKitURISchemeRequest* request, const PageSource& source) {
  const manifest::AssetTable& assets = source.assets;
  // The path stays percent-encoded for the lookup. An address that does not parse gives null and
  // ends in the 404 below.
  GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED_PATH, nullptr);
  const bool own_host = uri && g_strcmp0(g_uri_get_host(uri), "app") == 0;
  // A copy, because the uri's own strings are freed with it on the next line.
  const std::string path = uri ? g_uri_get_path(uri) : "";
  if (uri) g_uri_unref(uri);
  auto asset = own_host ? assets.serve(path) : std::nullopt;
  if (!asset) {
    const std::string text = "not found";
    return finish(request, {404, "text/plain; charset=utf-8", bridge::Bytes(text.begin(), text.end()), {}});
  }
  Headers headers{{"Cache-Control", "no-cache"}};
  if (!source.content_security_policy.empty()) headers.emplace_back("Content-Security-Policy", source.content_security_policy);
  finish(request, {200, asset->content_type, std::move(asset->bytes), std::move(headers)});
}

// ---- the bridge ----

std::string lower(std::string text) {
  // The unsigned char matters: std::tolower is undefined for negative values, which a plain char
  // may hold.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Names are stored in lower case, so callers look up "origin" or "content-type" whatever the
// sender wrote. Of several headers with one name the last value stays.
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

// Reads on until the stream ends (true) or `body` holds `enough` bytes (false).
bool read_into(GInputStream* stream, bridge::Bytes& body, std::size_t enough) {
  std::uint8_t chunk[64 * 1024];
  while (body.size() < enough) {
    // Asks for no more than is still wanted. With `enough` at 65537, a body of 65536 bytes is read
    // to its end and gives true, while one of 65537 gives false even if nothing follows.
    const gssize read = g_input_stream_read(stream, chunk, std::min(sizeof chunk, enough - body.size()), nullptr, nullptr);
    if (read <= 0) return true;
    body.insert(body.end(), chunk, chunk + read);
  }
  return false;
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

// The list is empty for an origin other than the page's, and serve takes that as the sign to allow
// nothing in a preflight.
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
    // The first reply wins and later ones are dropped; the exchange is atomic, so this holds even
    // for replies from two threads.
    if (answered_.exchange(true)) return;
    Answer answer_to_send;
    if (auto* value = std::get_if<bridge::Json>(&response)) {
      answer_to_send = json_answer(200, *value);
    } else if (auto* bytes = std::get_if<bridge::Bytes>(&response)) {
      answer_to_send = {200, "application/octet-stream", std::move(*bytes), {}};
    } else if (auto* text = std::get_if<bridge::JsonText>(&response)) {
      answer_to_send = {200, "application/json", std::move(text->text), {}};
    } else {
      const auto& error = std::get<bridge::Error>(response);
      // The page gets a bare JSON string for an error without a kind, such as "not found", and an
      // object with message and kind otherwise.
      answer_to_send = json_answer(400, error.kind.empty() ? bridge::Json(error.message)
                                                           : bridge::Json{{"message", error.message}, {"kind", error.kind}});
    }
    answer(std::move(answer_to_send));
  }

 private:
  void answer(Answer reply) {
    answered_ = true;
    // The CORS headers go on errors too; without them the page could not read the status or the
    // text.
    reply.headers.insert(reply.headers.end(), headers_.begin(), headers_.end());
    // The reference moves into the posted task, so request_ is empty from here on and a second
    // call would have no request to finish.
    auto request = std::shared_ptr<WebKitURISchemeRequest>(request_.release(), GObjectUnref{});
    post_to_main([request, reply = std::move(reply)]() mutable { finish(request.get(), std::move(reply)); });
  }

  GObjectPtr<WebKitURISchemeRequest> request_;
  Headers headers_;
  std::atomic<bool> answered_{false};
};

// Bodies up to this size are taken in on the main thread at once (microseconds); larger ones are read and
// parsed on the bridge's reader thread.
constexpr std::size_t kSmallBody = 64 * 1024;

class BridgeServer;

// A command on its way from the web view to the router. Its GLib objects are released on the main thread,
// where they were made.
struct IncomingCall {
  // Holds a reference of its own, since the request is often finished long after serve has
  // returned.
  GObjectPtr<WebKitURISchemeRequest> request;
  GObjectPtr<GInputStream> stream;
  bridge::Bytes body;  // what has been read of it so far
  // True once the stream has been read to its end, which tells take_in not to read again.
  bool complete = false;
  bridge::Request call;
  Headers cors;
  bool json = false;
  // When set, hand_over sends this answer and the router never sees the call.
  std::optional<Answer> refused;
  BridgeServer* server = nullptr;
};

Answer refusal(guint status, const char* text, const Headers& cors) {
  Answer answer = json_answer(status, text);
  answer.headers = cors;
  return answer;
}

// Reads the rest of the body, at most one byte past the limit, and parses it.
void take_in(IncomingCall& incoming) {
  if (!incoming.complete && incoming.stream) {
    // The extra byte tells a body of exactly the limit, which is taken, from a longer one, which
    // is refused without reading the rest.
    incoming.complete = read_into(incoming.stream.get(), incoming.body, bridge::kMaxRequestBytes + 1);
  }
  if (incoming.body.size() > bridge::kMaxRequestBytes) {
    incoming.refused = refusal(413, "the request is larger than the bridge takes (64 MiB)", incoming.cors);
  } else if (incoming.json) {
    // An empty body stands for a command without arguments. The last argument of parse turns
    // exceptions off: bad JSON comes back as a discarded value, checked below.
    incoming.call.args =
        incoming.body.empty() ? bridge::Json::object() : bridge::Json::parse(incoming.body, nullptr, false);
    if (incoming.call.args.is_discarded()) {
      incoming.refused = refusal(400, "the command's arguments are not valid JSON", incoming.cors);
    }
  } else {
    // A body that is not JSON goes to the command as raw bytes, and args keeps its default.
    incoming.call.body = std::move(incoming.body);
  }
  incoming.body = {};
}

// The bridge. Commands reach the router in the order the page sent them: a small one is handed over at once
// unless larger ones are still being read before it.
class BridgeServer {
 public:
  // The pool has a single thread on purpose: with two, a short body could overtake a longer one
  // sent before it.
  explicit BridgeServer(BridgeEndpoint endpoint)
      : endpoint_(std::move(endpoint)), reader_(g_thread_pool_new(read_on_thread, nullptr, 1, TRUE, nullptr)) {}
  ~BridgeServer() { g_thread_pool_free(reader_, FALSE, TRUE); }
  BridgeServer(const BridgeServer&) = delete;
  BridgeServer& operator=(const BridgeServer&) = delete;

  void serve(WebKitURISchemeRequest* request);

 private:
  static void read_on_thread(gpointer data, gpointer) {
    // Takes over the pointer that serve released. It is passed on to the main thread below, so the
    // request and the stream are let go there.
    std::shared_ptr<IncomingCall> incoming(static_cast<IncomingCall*>(data));
    take_in(*incoming);
    post_to_main([incoming = std::move(incoming)] {
      // Counted down only here, not when the reading ends: until this call is handed over, a newer
      // small one must still queue behind it.
      --incoming->server->reading_;
      incoming->server->hand_over(*incoming);
    });
  }

  void hand_over(IncomingCall& incoming) {
    incoming.stream.reset();
    // Needs no post_to_main, as both callers of hand_over are already on the main thread.
    if (incoming.refused) return finish(incoming.request.get(), std::move(*incoming.refused));
    // Shared by all copies of the callback; when the last copy goes without a reply, the
    // destructor answers with status 500.
    auto pending = std::make_shared<PendingReply>(incoming.request.get(), std::move(incoming.cors));
    endpoint_.dispatch(std::move(incoming.call),
                       [pending](bridge::Response response) { pending->respond(std::move(response)); });
  }

  BridgeEndpoint endpoint_;
  GThreadPool* reader_;
  std::size_t reading_ = 0;  // commands on the reader thread or on their way back; main thread only
};

void BridgeServer::serve(WebKitURISchemeRequest* request) {
  const auto headers = request_headers(request);
  const std::string origin = calling_origin(request, headers);
  Headers cors = cors_headers(origin);
  const char* method = webkit_uri_scheme_request_get_http_method(request);

  // The engine asks first whether the POST is allowed. A foreign origin also gets the 204 but
  // without any allowing header, which makes the check fail on its side.
  if (g_strcmp0(method, "OPTIONS") == 0) {
    auto asked = headers.find("access-control-request-headers");
    if (!cors.empty()) {
      cors.emplace_back("Access-Control-Allow-Methods", "POST");
      // Allows just the headers the page asked for, so a new one needs no change here.
      if (asked != headers.end()) cors.emplace_back("Access-Control-Allow-Headers", asked->second);
      // In seconds: the engine may reuse this permission for ten minutes before it asks again.
      cors.emplace_back("Access-Control-Max-Age", "600");
    }
    return finish(request, {204, "", {}, cors});
  }
  if (g_strcmp0(method, "POST") != 0) return finish(request, refusal(405, "the bridge takes POST requests only", cors));

  auto incoming = std::make_unique<IncomingCall>();
  incoming->request = retained(request);
  incoming->stream.reset(webkit_uri_scheme_request_get_http_body(request));
  // Reads at most 65537 bytes on the main thread. What has been read stays in body, and take_in
  // carries on from there if the stream has more.
  incoming->complete = !incoming->stream || read_into(incoming->stream.get(), incoming->body, kSmallBody + 1);
  std::string path = webkit_uri_scheme_request_get_path(request);
  // The command is the path without its leading slash: "/plugin%3Aapp%7Cversion" becomes
  // "plugin:app|version".
  incoming->call.command = percent_decoded(path.starts_with('/') ? path.substr(1) : path);
  incoming->call.origin = origin;
  incoming->call.headers = headers;
  incoming->call.window_label = endpoint_.window_label(webkit_uri_scheme_request_get_web_view(request));
  const auto type = headers.find("content-type");
  // Compares the beginning only, so "application/json; charset=utf-8" counts as JSON too.
  incoming->json = type != headers.end() && type->second.starts_with("application/json");
  incoming->cors = std::move(cors);
  incoming->server = this;
  // A small call takes the short way only when nothing is being read. If a large A is followed by
  // a small B, reading_ is 1 when B arrives; B joins the reader's queue and reaches the router
  // after A.
  if (incoming->complete && reading_ == 0) {
    take_in(*incoming);
    return hand_over(*incoming);
  }
  // Raised before the push, and undone once per call in read_on_thread's posted task. The release
  // gives the call to the reader thread.
  ++reading_;
  g_thread_pool_push(reader_, incoming.release(), nullptr);
}

}  // namespace

std::string page_address(const std::string& page) {
  return std::string(bridge::kPageOrigin) + "/" + page;
}

void register_schemes(WebKitWebContext* context, const manifest::AssetTable& assets,
                      std::string content_security_policy, BridgeEndpoint bridge) {
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (const char* scheme : {bridge::kPageScheme, bridge::kBridgeScheme}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }
  webkit_web_context_register_uri_scheme(
      context, bridge::kPageScheme,
      [](WebKitURISchemeRequest* request, gpointer source) {
        serve_page(request, *static_cast<const PageSource*>(source));
      },
      new PageSource{assets, std::move(content_security_policy)},
      [](gpointer source) { delete static_cast<PageSource*>(source); });
  webkit_web_context_register_uri_scheme(
      context, bridge::kBridgeScheme,
      [](WebKitURISchemeRequest* request, gpointer server) { static_cast<BridgeServer*>(server)->serve(request); },
      new BridgeServer(std::move(bridge)), [](gpointer server) { delete static_cast<BridgeServer*>(server); });
}

}  // namespace pelmora::platform::gtk
