#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "host/start.h"
#include "plugins/plugins.h"

namespace pelmora::host {
namespace {

// What the plugins may use of the host once the application is built.
class HostServices final : public bridge::PluginHost {
 public:
  HostServices(const manifest::ShellContext& context, manifest::AppFolders folders, platform::Application& app)
      : context_(context), folders_(std::move(folders)), app_(app) {}
  const manifest::ShellContext& context() const override { return context_; }
  const manifest::AppFolders& folders() const override { return folders_; }
  bridge::ChannelSink& channels() override { return app_.channels(); }
  void add_page_script(std::string script) override { app_.add_page_script(std::move(script)); }
  void request_exit(int code) override { app_.request_exit(code); }

 private:
  const manifest::ShellContext& context_;
  manifest::AppFolders folders_;
  platform::Application& app_;
};

bool has_switch(const StartOptions& options, std::string_view name) {
  return std::find(options.arguments.begin(), options.arguments.end(), name) != options.arguments.end();
}

// Settings of the test and benchmark runs, from the environment.
std::filesystem::path print_to_pdf_folder() {
  const char* folder = std::getenv("PELMORA_PRINT_TO_PDF_DIR");
  return folder && *folder ? folder : "";
}

bool report_first_paint() {
  const char* flag = std::getenv("PELMORA_REPORT_FIRST_PAINT");
  return flag && std::string_view(flag) == "1";
}

}  // namespace

std::vector<std::unique_ptr<bridge::Plugin>> registered_plugins() {
  std::vector<std::unique_ptr<bridge::Plugin>> plugins;
  plugins.push_back(plugins::make_opener_plugin());
  plugins.push_back(plugins::make_sql_plugin());
  plugins.push_back(plugins::make_fs_plugin());
  plugins.push_back(plugins::make_updater_plugin());
  plugins.push_back(plugins::make_process_plugin());
  for (auto& set : plugins::make_core_command_sets()) plugins.push_back(std::move(set));
  return plugins;
}

int run(const StartOptions& options) {
  std::ostream& errors = options.errors ? *options.errors : std::cerr;
  auto plugins = registered_plugins();

  auto context = build_on_configuration_thread(options, errors);
  if (!context) return kFailedStart;

  std::unique_ptr<bridge::Router> router;
  std::unique_ptr<platform::Application> app;
  std::unique_ptr<HostServices> services;
  try {
    platform::ApplicationOptions app_options;
    app_options.application_name = context->identity.product_name;
    app_options.version = context->identity.version;
    app_options.assets = context->assets;
    auto folders = manifest::AppFolders::from_environment(context->identity.identifier);
    app_options.web_view_data = folders.web_view_data();
    app_options.automation = has_switch(options, "--automation");
    app_options.print_to_pdf_folder = print_to_pdf_folder();
    app_options.report_first_paint = report_first_paint();
    app_options.dispatch = [&router](bridge::Request request, bridge::Reply reply) {
      router->dispatch(std::move(request), std::move(reply));
    };
    app = options.create_application(std::move(app_options));
    services = std::make_unique<HostServices>(*context, std::move(folders), *app);
    plugins.push_back(make_window_commands(*app));
    router = std::make_unique<bridge::Router>(std::move(plugins), make_invoke_handler(*app), context->permissions);
    for (const auto& plugin : router->plugins()) plugin->initialise(*services);
  } catch (const std::exception& error) {
    errors << "error while running pelmora application: " << error.what() << "\n";
    return kFailedStart;
  }

  try {
    for (const auto& window : context->windows) app->open_window(window);
  } catch (const std::exception& error) {
    errors << "Failed to setup app: " << error.what() << "\n";
    return kFailedStart;
  }
  return app->run();
}

}  // namespace pelmora::host
