// The host's plugins as the host registers them.
#include "plugins/plugins.h"

#include "plugins/fs/fs_plugin.h"
#include "plugins/sql/sql_plugin.h"

namespace pelmora::plugins {

std::unique_ptr<bridge::Plugin> make_sql_plugin() { return std::make_unique<sql::SqlPlugin>(); }
std::unique_ptr<bridge::Plugin> make_fs_plugin() { return std::make_unique<fs::FsPlugin>(); }

}  // namespace pelmora::plugins
