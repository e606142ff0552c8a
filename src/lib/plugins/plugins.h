#pragma once
// The host's plugins, made by the host at start in its own registration order.
#include <memory>
#include <vector>

#include "bridge/plugin.h"

namespace pelmora::plugins {

std::unique_ptr<bridge::Plugin> make_opener_plugin();
std::unique_ptr<bridge::Plugin> make_sql_plugin();
std::unique_ptr<bridge::Plugin> make_fs_plugin();
std::unique_ptr<bridge::Plugin> make_updater_plugin();
std::unique_ptr<bridge::Plugin> make_process_plugin();
// The host's own command sets that the page may call ("app", "resources", "event" …), registered after the plugins.
std::vector<std::unique_ptr<bridge::Plugin>> make_core_command_sets();

}  // namespace pelmora::plugins
