// Plugins without commands yet: each answers "not found" for every command.
#include <string>

#include "plugins/plugins.h"

namespace pelmora::plugins {
namespace {

class EmptyPlugin final : public bridge::Plugin {
 public:
  explicit EmptyPlugin(std::string name) : name_(std::move(name)) {}
  std::string_view name() const override { return name_; }
  bool handle(bridge::Request, bridge::Reply&) override { return false; }

 private:
  std::string name_;
};

}  // namespace

std::unique_ptr<bridge::Plugin> make_updater_plugin() { return std::make_unique<EmptyPlugin>("updater"); }

}  // namespace pelmora::plugins
