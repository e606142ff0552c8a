#pragma once
// The host's configuration, fixed when the program is built and assembled once at start.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_folders.h"
#include "asset_table.h"
#include "permissions.h"
#include "semver.h"

namespace pelmora::manifest {

struct ProductIdentity {
  std::string product_name;  // "Pelmora"
  std::string version;       // "1.1.10"
  std::string identifier;    // "com.pelmora.app"
};

struct WindowConfig {
  std::string label;
  std::string url;  // a page of the embedded assets
  std::string title;
  int width = 0;
  int height = 0;
  bool center = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool decorations = true;
  bool visible = true;
  bool focus = true;
  bool fullscreen = false;
  bool maximized = false;
  bool always_on_top = false;
  bool devtools = false;
};

struct PageSources {
  std::string dev_url;      // the page's development server, used by development builds only
  std::string page_folder;  // "../dist": where the embedded assets were taken from
  std::string content_security_policy;  // sent with every page of the embedded assets
};

struct UpdaterSettings {
  std::vector<std::string> endpoints;  // asked in this order
  std::string pubkey;                  // minisign public key, base64 of its two-line text form
  std::string windows_install_mode;    // "passive"
};

struct PackageInfo {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string package_name;
};

struct ShellContext {
  ProductIdentity identity;
  std::vector<WindowConfig> windows;
  PageSources sources;
  std::vector<std::string> icons;
  UpdaterSettings updater;
  nlohmann::json plugin_settings;  // {"updater": {"endpoints", "pubkey", "windows"}}
  PackageInfo package;
  PermissionTable permissions;
  const AssetTable* assets = nullptr;
};

// The values that come from the build (manifest/settings.cmake) and the version.
struct BuildSettings {
  std::string version;
  std::string dev_url;
  std::vector<std::string> update_endpoints;
  std::string update_pubkey;
  std::string authors;
  // Addresses the page is built to reach besides its own origin: cloud service, gateways, feedback.
  std::vector<std::string> connect_addresses;

  static BuildSettings built_in();
};

// Assembles the context from the built-in values; throws std::runtime_error when one of them is malformed
// (a version that is no semantic version, a development address that is no address).
ShellContext build_shell_configuration(const AssetTable& assets,
                                       const BuildSettings& settings = BuildSettings::built_in());

// The page's policy: scripts only from its own origin (and the built scripts' hashes), connections only to
// its own origin, the bridge and the origins of `connect_addresses`; no plugins, frames or <base>.
std::string content_security_policy(const AssetTable& assets, const std::vector<std::string>& connect_addresses);

}  // namespace pelmora::manifest
