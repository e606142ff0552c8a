#pragma once
// "plugin:updater|…": finds a newer signed release in the update manifests and installs it.
#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bridge/plugin.h"
#include "plugins/common/resource_table.h"
#include "plugins/common/work_queue.h"

namespace pelmora::plugins::updater {

// This build's platform in the update manifests.
inline constexpr const char* kThisTarget = "linux-x86_64";

struct UpdaterSettings {
  std::vector<std::string> endpoints;  // asked in this order
  std::string pubkey;                  // minisign public key (text or base64 of it)
  std::string installed_version;
  std::filesystem::path program_file;  // the file an update replaces
  std::string ca_file;                 // tests only: trust this certificate instead of the system's
};

// Test builds only: a local update server with its own certificate authority in place of the configured one.
struct TestUpdateServer {
  std::string endpoint;
  std::string pubkey;
  std::string ca_file;
};

class UpdaterPlugin final : public bridge::Plugin {
 public:
  // Without settings, the host's configuration gives them (see initialise).
  explicit UpdaterPlugin(std::optional<UpdaterSettings> settings = {}, ResourceTable& resources = program_resources(),
                         bridge::ChannelSink* channels = nullptr, std::optional<TestUpdateServer> test_server = {});

  std::string_view name() const override { return "updater"; }
  void initialise(bridge::PluginHost& host) override;
  bool handle(bridge::Request request, bridge::Reply& reply) override;
  ~UpdaterPlugin() override;

 private:
  bridge::Json check(const bridge::Json& args);
  void download_and_install(const bridge::Json& args);

  std::optional<UpdaterSettings> settings_;
  std::optional<TestUpdateServer> test_server_;
  ResourceTable& resources_;
  bridge::ChannelSink* channels_;
  std::atomic<bool> closing_{false};  // the program ends: a running transfer stops
  WorkQueue queue_;                   // network work runs off the main thread, one request at a time
};

}  // namespace pelmora::plugins::updater
