#pragma once
// The host's plugins, made by the host at start in its own registration order.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/plugin.h"
#include "plugins/updater/updater_plugin.h"

namespace pelmora::plugins {

// Without a launcher, addresses open through "xdg-open".
std::unique_ptr<bridge::Plugin> make_opener_plugin(
    std::function<void(const std::vector<std::string>& arguments)> launcher = {});
std::unique_ptr<bridge::Plugin> make_sql_plugin();
std::unique_ptr<bridge::Plugin> make_fs_plugin();
// `test_server` is for test builds only (see run.cpp).
std::unique_ptr<bridge::Plugin> make_updater_plugin(std::optional<updater::TestUpdateServer> test_server = {});
std::unique_ptr<bridge::Plugin> make_process_plugin();
// The host's own command sets that the page may call ("app", "resources", "event" …), registered after the plugins.
std::vector<std::unique_ptr<bridge::Plugin>> make_core_command_sets();

}  // namespace pelmora::plugins
