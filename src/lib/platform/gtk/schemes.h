#pragma once
// The two custom schemes of the web view: the page's own origin and the command bridge.
#include <functional>
#include <string>

#include <webkit2/webkit2.h>

#include "asset_table.h"
#include "bridge/command.h"

namespace pelmora::platform::gtk {

// Registers both schemes on `context` (secure and CORS-enabled, so module scripts, localStorage and the
// bridge's POST requests work from the page's origin).
struct BridgeEndpoint {
  std::function<void(bridge::Request, bridge::Reply)> dispatch;
  std::function<std::string(WebKitWebView*)> window_label;
};
// Every page is sent with `content_security_policy` (none when empty).
void register_schemes(WebKitWebContext* context, const manifest::AssetTable& assets,
                      std::string content_security_policy, BridgeEndpoint bridge);

// The address of a page of the embedded assets ("index.html" → "pelmora://app/index.html").
std::string page_address(const std::string& page);

}  // namespace pelmora::platform::gtk
