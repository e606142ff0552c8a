#pragma once
// Fetches over HTTPS only (redirects included), checking certificates against the system's authorities.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

namespace pelmora::plugins::updater {

class DownloadError : public std::runtime_error {
 public:
  enum class Cause { unreachable, certificate, http_status, other };
  explicit DownloadError(const std::string& what, Cause cause = Cause::other, long http_status = 0)
      : std::runtime_error(what), cause(cause), http_status(http_status) {}
  Cause cause;       // unreachable: no connection (offline, no name, timed out)
  long http_status;  // the server's answer when cause is http_status
};

struct HttpsOptions {
  std::map<std::string, std::string> headers;
  long timeout_ms = 0;                           // the whole transfer; 0 for none (a stalled transfer still ends)
  std::string ca_file;                           // tests only: trust this certificate file instead of the system's
  const std::atomic<bool>* cancelled = nullptr;  // set when the program ends: the transfer stops at once
};

// The body of `url`, at most `max_bytes`; throws DownloadError.
std::string fetch_text(const std::string& url, const HttpsOptions& options, std::size_t max_bytes);

struct DownloadEvents {
  std::function<void(std::optional<std::uint64_t> content_length)> started;  // once, before any chunk
  std::function<void(const char* bytes, std::size_t length)> chunk;          // may throw to stop
};

// Streams `url` through `events`; throws DownloadError.
void download(const std::string& url, const HttpsOptions& options, const DownloadEvents& events);

}  // namespace pelmora::plugins::updater
