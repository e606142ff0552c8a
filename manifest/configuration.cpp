// The values built into the program; the update addresses, the key and the author line are build settings.
#include <algorithm>
#include <regex>
#include <stdexcept>

#include "shell_context.h"

namespace pelmora::manifest {
namespace {

// Splits at "|" and drops empty parts, so "a||b" gives "a" and "b", and an empty setting gives an
// empty list. Moving start one past the end of the last part is what finishes the loop.
std::vector<std::string> split_settings(std::string_view joined) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= joined.size()) {
    auto end = joined.find('|', start);
    if (end == std::string_view::npos) end = joined.size();
    if (end > start) parts.emplace_back(joined.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Turns a failed parse into an exception, so a malformed version stops the configuration from
// being built at all.
SemanticVersion parsed_version(const std::string& text) {
  auto version = SemanticVersion::parse(text);
  if (!version) throw std::runtime_error("invalid version \"" + text + "\": not a semantic version");
  return *version;
}

void check_address(const std::string& url) {
  static const std::regex address(R"(^[A-Za-z][A-Za-z0-9+.-]*://[^/\s?#]+(/[^\s]*)?$)");
  if (!std::regex_match(url, address)) throw std::runtime_error("invalid development server address \"" + url + "\"");
}

// "https://cloud.example:8443/items/x" → "https://cloud.example:8443"; empty for anything else.
std::string origin_of(const std::string& address) {
  static const std::regex origin(R"(^([A-Za-z][A-Za-z0-9+.-]*://[^/\s?#;,']+)([/?#][^\s;,']*)?$)");
  std::smatch match;
  return std::regex_match(address, match, origin) ? match[1].str() : "";
}

WindowConfig main_window() {
  WindowConfig window;
  window.label = "main";
  window.url = "index.html";
  window.title = "PELMORA (پلمورا) - مدیریت پوشاک و انبارداری";
  window.width = 1280;
  window.height = 800;
  window.center = true;
  return window;
}

}  // namespace

BuildSettings BuildSettings::built_in() {
  return {"1.1.10", PELMORA_DEV_URL, split_settings(PELMORA_UPDATE_ENDPOINTS), PELMORA_UPDATE_PUBKEY,
          PELMORA_AUTHORS, split_settings(PELMORA_CONNECT_ADDRESSES)};
}

std::string content_security_policy(const AssetTable& assets, const std::vector<std::string>& connect_addresses) {
  std::string scripts = "'self'";
  // The hashes already carry their single quotes, so they are joined as they are.
  for (const auto& hash : assets.script_hashes()) scripts += " " + std::string(hash);
  std::string connect = "'self' pelmora-ipc://localhost";
  std::vector<std::string> seen;
  for (const auto& address : connect_addresses) {
    const std::string origin = origin_of(address);
    if (origin.empty() || std::find(seen.begin(), seen.end(), origin) != seen.end()) continue;
    seen.push_back(origin);
    connect += " " + origin;
  }
  // Styles stay open to inline use: the page's components and its print sheets set style attributes.
  return "script-src " + scripts + "; connect-src " + connect +
         "; object-src 'none'; frame-src 'none'; base-uri 'none'";
}

// Fills the context from top to bottom, and later steps read fields set earlier: the package takes
// its name and version from the identity, and the plugin settings copy the updater. Throws
// std::runtime_error on a bad development address or version.
ShellContext build_shell_configuration(const AssetTable& assets, const BuildSettings& settings) {
  ShellContext context;
  context.identity = {"Pelmora", settings.version, "com.pelmora.app"};
  context.windows = {main_window()};
  context.sources = {settings.dev_url, "../dist", content_security_policy(assets, settings.connect_addresses)};
  check_address(context.sources.dev_url);
  context.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                   "icons/icon.ico"};
  context.updater = {settings.update_endpoints, settings.update_pubkey, "passive"};
  // The same updater values are also laid out as JSON under the key "updater"; a change to one
  // form has to reach the other.
  auto& updater = context.plugin_settings["updater"];
  updater["endpoints"] = context.updater.endpoints;
  updater["pubkey"] = context.updater.pubkey;
  updater["windows"] = {{"installMode", context.updater.windows_install_mode}};
  context.package = {context.identity.product_name, parsed_version(context.identity.version), settings.authors,
                     "PELMORA (پلمورا) - نرم‌افزار مدیریت پوشاک و انبارداری", "pelmora"};
  context.permissions = PermissionTable::built_in();
  // Only the address is kept, so the table must live at least as long as the context.
  context.assets = &assets;
  return context;
}

}  // namespace pelmora::manifest
