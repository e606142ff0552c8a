/*
 * Runs blocking HTTPS transfers through curl, either collecting a bounded body into a string or
 * handing each piece to callbacks. Both entry points get a configured handle from prepare, attach
 * a write callback with its sink, and let perform run the transfer and turn a failure into an
 * exception. An exception must not unwind through curl's C code, so a sink keeps it in `stopped`
 * and returns 0 to abort; perform rethrows it once curl has returned.
 */
#include "plugins/updater/https_client.h"

#include <curl/curl.h>

#include <exception>
#include <memory>
#include <mutex>

namespace pelmora::plugins::updater {
namespace {

struct EasyCloser {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListCloser {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// curl only borrows the header list and the error buffer, so they live beside the handle. Holding
// the whole struct on the heap keeps the buffer's address fixed while ownership passes to the
// caller.
struct Transfer {
  std::unique_ptr<CURL, EasyCloser> easy;
  std::unique_ptr<curl_slist, ListCloser> headers;
  char error[CURL_ERROR_SIZE] = {};
};

// A nonzero return makes curl abort the transfer; cause_of then reports that as `other`.
int stop_when_cancelled(void* cancelled, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(cancelled)->load() ? 1 : 0;
}

std::unique_ptr<Transfer> prepare(const std::string& url, const HttpsOptions& options) {
  // Global setup must come before the first handle and is not thread-safe in every curl build, so
  // concurrent first calls wait here for one of them.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (!url.starts_with("https://")) throw DownloadError("refused to fetch " + url + ": only https addresses are used");
  auto transfer = std::make_unique<Transfer>();
  transfer->easy.reset(curl_easy_init());
  CURL* easy = transfer->easy.get();
  if (!easy) throw DownloadError("the download library could not start");
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
  // The prefix check above sees only the first address, so curl itself has to refuse a redirect to
  // http.
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
  // Turns a status of 400 or more into an error; otherwise the server's error page would reach the
  // sink as if it were the content.
  curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
  // Keeps curl from using signals for timeouts, which would disturb other threads of the program.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 30L);
  // A transfer slower than 1 byte a second for a minute has stalled.
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "pelmora-updater");
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
  if (options.timeout_ms > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, options.timeout_ms);
  if (!options.ca_file.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, options.ca_file.c_str());
  if (options.cancelled) {
    // curl leaves the progress callback off by default. It also runs while no data arrives, so a
    // cancel reaches a quiet connection; the flag must outlive the transfer.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, stop_when_cancelled);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, options.cancelled);
  }
  for (const auto& [name, value] : options.headers) {
    // A line break would begin another header line, and a colon in the name would move the start
    // of the value. Such an entry is skipped and the others are still sent.
    if (name.find_first_of(":\r\n") != std::string::npos || value.find_first_of("\r\n") != std::string::npos) continue;
    // The append call accepts null for an empty list and returns the head, so ownership is given
    // up before it and taken back from its result.
    transfer->headers.reset(curl_slist_append(transfer->headers.release(), (name + ": " + value).c_str()));
  }
  if (transfer->headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers.get());
  return transfer;
}

// A connection lost halfway counts as unreachable, just like one never made. Both the stall limit
// and the overall timeout arrive as CURLE_OPERATION_TIMEDOUT.
DownloadError::Cause cause_of(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
      return DownloadError::Cause::unreachable;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
      return DownloadError::Cause::certificate;
    case CURLE_HTTP_RETURNED_ERROR:
      return DownloadError::Cause::http_status;
    default:
      return DownloadError::Cause::other;
  }
}

void perform(Transfer& transfer, const std::string& url, std::exception_ptr& stopped) {
  const CURLcode code = curl_easy_perform(transfer.easy.get());
  // Comes before the code check: curl would only report a generic write error, while the stored
  // exception holds the real reason.
  if (stopped) std::rethrow_exception(stopped);
  if (code != CURLE_OK) {
    const std::string reason = transfer.error[0] ? transfer.error : curl_easy_strerror(code);
    // Stays 0 when no response came. It can also be 200 with another cause, when the body broke
    // off, so read it together with the cause.
    long status = 0;
    curl_easy_getinfo(transfer.easy.get(), CURLINFO_RESPONSE_CODE, &status);
    throw DownloadError("could not fetch " + url + ": " + reason, cause_of(code), status);
  }
}

struct TextSink {
  std::string body;
  std::size_t max_bytes;
  std::exception_ptr stopped;
};

// curl calls this once per piece, so the limit is tested against the running total. With a limit
// of 100 and 90 bytes held, a piece of 10 fits and one of 11 ends the transfer.
std::size_t write_text(char* data, std::size_t size, std::size_t count, void* user) {
  auto& sink = *static_cast<TextSink*>(user);
  if (sink.body.size() + size * count > sink.max_bytes) {
    sink.stopped = std::make_exception_ptr(DownloadError("the answer is larger than expected"));
    return 0;
  }
  sink.body.append(data, size * count);
  return size * count;
}

struct StreamSink {
  CURL* easy;
  const DownloadEvents* events;
  bool started = false;
  std::exception_ptr stopped;
};

// Runs at the first piece, when the response headers are already in. curl gives -1 for an
// undeclared length, which becomes nullopt, while a declared 0 stays a known length.
void announce_start(StreamSink& sink) {
  if (sink.started) return;
  sink.started = true;
  curl_off_t length = -1;
  curl_easy_getinfo(sink.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  sink.events->started(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length)) : std::nullopt);
}

std::size_t write_stream(char* data, std::size_t size, std::size_t count, void* user) {
  auto& sink = *static_cast<StreamSink*>(user);
  try {
    announce_start(sink);
    sink.events->chunk(data, size * count);
    return size * count;
  } catch (...) {
    sink.stopped = std::current_exception();
    return 0;
  }
}

}  // namespace

std::string fetch_text(const std::string& url, const HttpsOptions& options, std::size_t max_bytes) {
  auto transfer = prepare(url, options);
  TextSink sink{{}, max_bytes, nullptr};
  curl_easy_setopt(transfer->easy.get(), CURLOPT_WRITEFUNCTION, write_text);
  curl_easy_setopt(transfer->easy.get(), CURLOPT_WRITEDATA, &sink);
  perform(*transfer, url, sink.stopped);
  return std::move(sink.body);
}

void download(const std::string& url, const HttpsOptions& options, const DownloadEvents& events) {
  auto transfer = prepare(url, options);
  StreamSink sink{transfer->easy.get(), &events, false, nullptr};
  curl_easy_setopt(transfer->easy.get(), CURLOPT_WRITEFUNCTION, write_stream);
  curl_easy_setopt(transfer->easy.get(), CURLOPT_WRITEDATA, &sink);
  perform(*transfer, url, sink.stopped);
  // Reached only after success: a transfer that fails before its first byte reports no start.
  announce_start(sink);  // an empty file still starts
}

}  // namespace pelmora::plugins::updater
