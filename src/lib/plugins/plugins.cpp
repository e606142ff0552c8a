// The host's plugins as the host registers them.
#include "plugins/plugins.h"

#include "plugins/app/app_commands.h"
#include "plugins/fs/fs_plugin.h"
#include "plugins/opener/opener_plugin.h"
#include "plugins/process/process_plugin.h"
#include "plugins/sql/sql_plugin.h"
#include "plugins/updater/updater_plugin.h"

namespace pelmora::plugins {

std::unique_ptr<bridge::Plugin> make_opener_plugin(std::function<void(const std::vector<std::string>&)> launcher) {
  return std::make_unique<opener::OpenerPlugin>(std::move(launcher));
}
std::unique_ptr<bridge::Plugin> make_sql_plugin() { return std::make_unique<sql::SqlPlugin>(); }
std::unique_ptr<bridge::Plugin> make_fs_plugin() { return std::make_unique<fs::FsPlugin>(); }
std::unique_ptr<bridge::Plugin> make_updater_plugin(std::optional<updater::TestUpdateServer> test_server) {
  return std::make_unique<updater::UpdaterPlugin>(std::nullopt, program_resources(), nullptr, std::move(test_server));
}
std::unique_ptr<bridge::Plugin> make_process_plugin() { return std::make_unique<process::ProcessPlugin>(); }

std::vector<std::unique_ptr<bridge::Plugin>> make_core_command_sets() {
  std::vector<std::unique_ptr<bridge::Plugin>> sets;
  sets.push_back(std::make_unique<app::AppCommands>());
  sets.push_back(std::make_unique<app::ResourceCommands>());
  return sets;
}

}  // namespace pelmora::plugins
