#pragma once
// What travels over the command bridge, shared by the router, the plugins and the platform backend.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace pelmora::bridge {

using Json = nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

struct Request {
  std::string command;                       // "plugin:sql|select" or a bare name such as "print_window"
  Json args = Json::object();                // the JSON body; empty object for raw-byte calls
  Bytes body;                                // the raw body of a raw-byte call ("plugin:fs|write_file")
  std::map<std::string, std::string> headers;  // lower-case names; `path` and `options` of raw-byte calls
  std::string window_label = "main";
  std::string origin;  // origin of the calling page; only kPageOrigin is the program's own
};

// Where the page is served from, and where its commands are posted to.
inline constexpr const char* kPageScheme = "pelmora";
inline constexpr const char* kPageOrigin = "pelmora://app";
inline constexpr const char* kBridgeScheme = "pelmora-ipc";

// The largest body a command takes, and the most bytes one answer reads from a file. Larger units of work
// are sent in parts.
inline constexpr std::size_t kMaxRequestBytes = 64u * 1024 * 1024;

struct Error {
  Error(std::string message_text, std::string error_kind = {})
      : message(std::move(message_text)), kind(std::move(error_kind)) {}
  std::string message;
  std::string kind;  // a short word the page maps to its own words ("network", "signature" …); may be empty
};

// A JSON answer already written out (a command that writes its answer as it reads, never holding it as a
// JSON value); sent as it stands.
struct JsonText {
  Bytes text;
};

// A command's answer: a JSON value, raw bytes, JSON text, or an error (text, or {message, kind} when it has a
// kind) that rejects the page's promise.
using Response = std::variant<Json, Bytes, Error, JsonText>;

// Called exactly once per request, from any thread; the backend hops to the main thread itself.
using Reply = std::function<void(Response)>;

// Delivers channel messages (updater progress) to the page, in order, from any thread.
class ChannelSink {
 public:
  virtual ~ChannelSink() = default;
  virtual void send(std::uint32_t channel_id, const Json& message) = 0;
};

}  // namespace pelmora::bridge
