#pragma once
// "plugin:sql|…": the page's database, one pool of connections per database name.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "bridge/plugin.h"
#include "plugins/sql/database_pool.h"

namespace pelmora::plugins::sql {

class SqlPlugin final : public bridge::Plugin {
 public:
  // Without a folder, databases are files in the application configuration folder.
  explicit SqlPlugin(std::filesystem::path folder = {}, ConnectionHook hook = {});

  std::string_view name() const override { return "sql"; }
  void initialise(bridge::PluginHost& host) override;
  bool handle(bridge::Request request, bridge::Reply& reply) override;

 private:
  std::shared_ptr<DatabasePool> load(const std::string& db);
  std::shared_ptr<DatabasePool> loaded(const std::string& db);
  void close(const bridge::Json& args);

  std::filesystem::path folder_;
  ConnectionHook hook_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<DatabasePool>> pools_;
};

// The file a "sqlite:<name>" connection text names inside `folder`, or an error for anything but a plain
// file name.
std::filesystem::path database_file(const std::filesystem::path& folder, const std::string& db);

}  // namespace pelmora::plugins::sql
