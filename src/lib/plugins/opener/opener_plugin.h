#pragma once
// "plugin:opener|…": web, mail and phone addresses open in the system's default program, never through a
// shell. Also carries the script that hands the page's new-window links to it.
#include <functional>
#include <string>
#include <vector>

#include "bridge/plugin.h"

namespace pelmora::plugins::opener {

// Starts a program with exactly these arguments (no shell); throws std::runtime_error when it cannot.
using Launcher = std::function<void(const std::vector<std::string>& arguments)>;
// Whether the opener's address scope allows `url`.
using AddressCheck = std::function<bool(const std::string& url)>;
using FolderCheck = std::function<bool(const std::string& path)>;

class OpenerPlugin final : public bridge::Plugin {
 public:
  // Without checks, the host's permission table decides (see initialise).
  explicit OpenerPlugin(Launcher launcher = {}, AddressCheck allows_url = {}, FolderCheck allows_path = {});

  std::string_view name() const override { return "opener"; }
  void initialise(bridge::PluginHost& host) override;
  bool handle(bridge::Request request, bridge::Reply& reply) override;

 private:
  Launcher launcher_;
  AddressCheck allows_url_;
  FolderCheck allows_path_;
};

// Runs "xdg-open <target>" without a shell and without waiting for it.
void open_with_desktop(const std::vector<std::string>& arguments);

// The script, run at the start of every page, that opens new-window links in the default program.
std::string link_interception_script();

}  // namespace pelmora::plugins::opener
