/*
 * Answers the page's update commands in two steps: a check parks the release it finds in the
 * resource table, and download_and_install fetches it back by id and replaces the program file.
 * handle only queues the work, and the queued job sends the reply. Settings come from the
 * constructor or from initialise, which must run before a job needs them. Transfers watch
 * closing_, so destroying the plugin stops a running one.
 */
#include "plugins/updater/updater_plugin.h"

#include <stdexcept>

#include "plugins/common/program_path.h"
#include "plugins/updater/program_replacement.h"
#include "shell_context.h"

namespace pelmora::plugins::updater {
namespace {

using bridge::Json;

// 1048576 bytes. A longer answer makes fetch_text throw, and check reports it as kind "server".
constexpr std::size_t kMaxManifestBytes = 1 << 20;

// A release found by a check, held until it is installed or the page closes it.
struct PendingUpdate final : Resource {
  explicit PendingUpdate(Release found) : release(std::move(found)) {}
  Release release;
};

// Keeps the address of `cancelled`, so the flag must outlive each transfer made with these
// options.
HttpsOptions options_from(const Json& args, const std::string& ca_file, const std::atomic<bool>& cancelled) {
  HttpsOptions options;
  options.ca_file = ca_file;
  options.cancelled = &cancelled;
  // A negative, fractional or non-numeric timeout is ignored, leaving 0, which sets no overall
  // limit.
  if (args.contains("timeout") && args["timeout"].is_number_unsigned())
    options.timeout_ms = args["timeout"].get<long>();
  if (args.contains("headers") && args["headers"].is_object()) {
    for (const auto& [name, value] : args["headers"].items()) {
      if (value.is_string()) options.headers[name] = value.get<std::string>();
    }
  }
  return options;
}

// "__CHANNEL__:7" → 7
std::uint32_t channel_of(const Json& argument) {
  constexpr std::string_view kPrefix = "__CHANNEL__:";
  const std::string text = argument.is_string() ? argument.get<std::string>() : "";
  // A non-string argument was turned into empty text above, so it fails here like a missing one.
  if (!text.starts_with(kPrefix)) throw std::invalid_argument("missing event channel `onEvent`");
  return static_cast<std::uint32_t>(std::stoul(text.substr(kPrefix.size())));
}

// The kind a failed transfer is shown by; `missing` names a file the server does not have.
std::string kind_of(const DownloadError& error, const char* missing, const char* otherwise) {
  // A 404 means "no_update" during a check but "download" during an install, while a 500 is
  // "server" in both. A cancelled transfer has cause `other` and gets `otherwise`.
  switch (error.cause) {
    case DownloadError::Cause::unreachable:
      return "network";
    case DownloadError::Cause::certificate:
      return "certificate";
    case DownloadError::Cause::http_status:
      return error.http_status == 404 ? missing : "server";
    default:
      return otherwise;
  }
}

}  // namespace

UpdaterPlugin::UpdaterPlugin(std::optional<UpdaterSettings> settings, ResourceTable& resources,
                             bridge::ChannelSink* channels, std::optional<TestUpdateServer> test_server)
    : settings_(std::move(settings)), test_server_(std::move(test_server)), resources_(resources), channels_(channels) {
  program_start();  // read now: an update replaces the file under this name later
}

// Runs before the members are destroyed. queue_ is declared last and so goes first, which means a
// transfer still running there can already see the flag.
UpdaterPlugin::~UpdaterPlugin() { closing_ = true; }

void UpdaterPlugin::initialise(bridge::PluginHost& host) {
  // A sink given to the constructor takes precedence over the host's.
  if (!channels_) channels_ = &host.channels();
  // Settings from the constructor are final: neither the host's configuration nor the test server
  // changes them.
  if (settings_) return;
  const auto& context = host.context();
  settings_ = UpdaterSettings{context.updater.endpoints, context.updater.pubkey, context.identity.version,
                              program_start().file, ""};
  if (test_server_) {
    // Only the address, key and certificate file are swapped; the installed version and the
    // program file stay the real ones.
    settings_->endpoints = {test_server_->endpoint};
    settings_->pubkey = test_server_->pubkey;
    settings_->ca_file = test_server_->ca_file;
  }
}

bool UpdaterPlugin::handle(bridge::Request request, bridge::Reply& reply) {
  const std::string command(bridge::command_of(request.command));
  // Other commands return false without a reply; a true result means a reply will come from the
  // queued job.
  if (command != "check" && command != "download_and_install" && command != "download" && command != "install") {
    return false;
  }
  // The job runs after this call may have returned, so it owns its command, arguments and reply.
  // Its failures are answered through the reply, as no caller is left to catch them.
  queue_.post([this, command, args = std::move(request.args), reply = reply] {
    try {
      if (!settings_) throw std::logic_error("the updater has no settings");
      if (command == "check") {
        reply(check(args));
      } else if (command == "download_and_install") {
        download_and_install(args);
        reply(Json(nullptr));
      } else {
        // Downloading and installing are one step here, so nothing unchecked ever waits on disk.
        reply(bridge::Error{"use download_and_install: the update is installed as it is verified"});
      }
    } catch (const UpdateError& error) {
      // Caught ahead of std::exception, which is also a base of UpdateError; there the kind would
      // be lost.
      reply(bridge::Error{error.what(), error.kind});
    } catch (const std::exception& error) {
      reply(bridge::Error{error.what()});
    }
  });
  return true;
}

Json UpdaterPlugin::check(const Json& args) {
  const std::string target = args.is_object() && args.contains("target") && args["target"].is_string()
                                 ? args["target"].get<std::string>()
                                 : kThisTarget;
  // Refused before any request is made, since this build can only install its own platform's file.
  if (target != kThisTarget) {
    throw UpdateError("the update target " + target + " was not found: this program runs on " + kThisTarget,
                      "platform");
  }
  const auto installed = manifest::SemanticVersion::parse(settings_->installed_version);
  if (!installed) throw std::runtime_error("the installed version is not a version");
  const HttpsOptions options = options_from(args, settings_->ca_file, closing_);

  // These starting values are what the page sees when the list of addresses is empty.
  std::string failure = "no update address is configured";
  std::string kind = "no_update";
  bool reached_a_server = false;  // a server's answer says more than an address that could not be reached
  for (const auto& endpoint : settings_->endpoints) {
    Json manifest;
    try {
      manifest = Json::parse(fetch_text(endpoint, options, kMaxManifestBytes));
    } catch (const std::exception& error) {
      const auto* transfer = dynamic_cast<const DownloadError*>(&error);
      // Text that is not JSON throws something other than DownloadError, so it counts as the
      // server's fault.
      const std::string this_kind = transfer ? kind_of(*transfer, "no_update", "server") : "server";
      // A network failure never replaces a server's answer. If the first address gives 404 and the
      // second is offline, "no_update" stays; if the first is offline and the second gives 500,
      // "server" wins. Between two answers the later one counts.
      if (!reached_a_server || this_kind != "network") {
        if (this_kind != "network") reached_a_server = true;
        failure = error.what();
        kind = this_kind;
      }
      continue;  // the next address may answer
    }
    // Outside the try: the first address that returns JSON decides. If newer_release rejects that
    // manifest, the check ends without asking the next address.
    auto release = newer_release(manifest, target, *installed);
    if (!release) return nullptr;
    Json answer = {{"currentVersion", settings_->installed_version},
                   {"version", release->version_text},
                   {"date", release->date},
                   {"body", release->notes},
                   {"rawJson", release->raw}};
    // Moves the release away, so the answer's other fields have to be filled in first.
    answer["rid"] = resources_.add(std::make_shared<PendingUpdate>(std::move(*release)));
    return answer;
  }
  throw UpdateError("could not read the update manifest: " + failure, kind);
}

void UpdaterPlugin::download_and_install(const Json& args) {
  const Json rid = args.is_object() ? args.value("rid", Json()) : Json();
  // An absent or non-numeric id ends in the same error as an unknown one.
  const auto pending = rid.is_number_unsigned() ? resources_.get<PendingUpdate>(rid.get<std::uint32_t>()) : nullptr;
  if (!pending) throw std::invalid_argument("no pending update with resource id " + rid.dump());
  const std::uint32_t channel = channel_of(args.value("onEvent", Json()));
  try {
    // Parsed before the download, so an unusable key fails without fetching anything.
    const PublicKey key = PublicKey::parse(settings_->pubkey);
    replace_program(pending->release, key, settings_->program_file, options_from(args, settings_->ca_file, closing_),
                    [this, channel](const Json& message) {
                      // With no sink from the constructor or the host, progress is dropped and the
                      // install still runs.
                      if (channels_) channels_->send(channel, message);
                    });
  } catch (const DownloadError& error) {
    // DownloadError and SignatureError are runtime errors too, so they must be caught before the
    // general case, which would label them "install".
    throw UpdateError(error.what(), kind_of(error, "download", "download"));
  } catch (const SignatureError& error) {
    throw UpdateError(error.what(), "signature");
  } catch (const std::runtime_error& error) {
    throw UpdateError(error.what(), "install");
  }
}

}  // namespace pelmora::plugins::updater
