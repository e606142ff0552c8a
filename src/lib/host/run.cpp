#include <algorithm>
#include <cstdlib>
#include <fstream>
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
std::string setting(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Under automation: addresses the opener would open are written, one a line, into this file instead.
std::function<void(const std::vector<std::string>&)> opened_addresses_log(bool automation) {
  const std::string file = automation ? setting("PELMORA_OPEN_URL_LOG") : "";
  if (file.empty()) return {};
  return [file](const std::vector<std::string>& arguments) {
    std::ofstream(file, std::ios::app) << arguments.back() << "\n";
  };
}

// A driven window of a test build may take its update server, the server's certificate authority and the
// signing key from the environment, so an end-to-end test can update against a local HTTPS server.
// Release builds never have this.
std::optional<plugins::updater::TestUpdateServer> test_update_server(bool automation) {
#if PELMORA_TEST_UPDATE_SERVER
  if (automation && !setting("PELMORA_TEST_UPDATE_URL").empty()) {
    return plugins::updater::TestUpdateServer{setting("PELMORA_TEST_UPDATE_URL"), setting("PELMORA_TEST_UPDATE_PUBKEY"),
                                              setting("PELMORA_TEST_UPDATE_CA")};
  }
#else
  (void)automation;
#endif
  return std::nullopt;
}

// The page's policy; a driven window may also reach the cloud service a test starts on this machine (the
// start-time cloud address of the page).
std::string page_policy(const manifest::ShellContext& context, bool automation) {
  if (!automation) return context.sources.content_security_policy;
  auto addresses = manifest::BuildSettings::built_in().connect_addresses;
  addresses.insert(addresses.end(), {"http://127.0.0.1:*", "http://localhost:*"});
  return manifest::content_security_policy(*context.assets, addresses);
}

}  // namespace

std::vector<std::unique_ptr<bridge::Plugin>> registered_plugins(
    std::function<void(const std::vector<std::string>&)> launcher,
    std::optional<plugins::updater::TestUpdateServer> test_update_server) {
  std::vector<std::unique_ptr<bridge::Plugin>> plugins;
  plugins.push_back(plugins::make_opener_plugin(std::move(launcher)));
  plugins.push_back(plugins::make_sql_plugin());
  plugins.push_back(plugins::make_fs_plugin());
  plugins.push_back(plugins::make_updater_plugin(std::move(test_update_server)));
  plugins.push_back(plugins::make_process_plugin());
  for (auto& set : plugins::make_core_command_sets()) plugins.push_back(std::move(set));
  return plugins;
}

int run(const StartOptions& options) {
  std::ostream& errors = options.errors ? *options.errors : std::cerr;
  const bool automation = has_switch(options, "--automation");
  auto plugins = registered_plugins(opened_addresses_log(automation), test_update_server(automation));

  auto context = build_on_configuration_thread(options, errors);
  if (!context) return kFailedStart;

  // Declared so that they end in this order: the router with its plugins (their threads joined) before the
  // services and the application they borrow.
  std::unique_ptr<platform::Application> app;
  std::unique_ptr<HostServices> services;
  std::unique_ptr<bridge::Router> router;
  try {
    platform::ApplicationOptions app_options;
    app_options.application_name = context->identity.product_name;
    app_options.version = context->identity.version;
    app_options.assets = context->assets;
    auto folders = manifest::AppFolders::from_environment(context->identity.identifier);
    app_options.web_view_data = folders.web_view_data();
    app_options.automation = automation;
    // Printing without the dialog changes what a print does: only for a driven window.
    if (automation) app_options.print_to_pdf_folder = setting("PELMORA_PRINT_TO_PDF_DIR");
    app_options.report_first_paint = setting("PELMORA_REPORT_FIRST_PAINT") == "1";
    app_options.content_security_policy = page_policy(*context, automation);
    app_options.dispatch = [&router](bridge::Request request, bridge::Reply reply) {
      if (!router) return reply(bridge::Error{"the program is closing"});
      router->dispatch(std::move(request), std::move(reply));
    };
    app_options.open_outside = [&router](const std::string& address) {
      if (!router) return;
      bridge::Request request;
      request.command = "plugin:opener|open_url";
      request.args = {{"url", address}};
      request.origin = bridge::kPageOrigin;
      router->dispatch(std::move(request), [](bridge::Response response) {
        if (auto* error = std::get_if<bridge::Error>(&response)) {
          std::cerr << "pelmora: not opened: " << error->message << "\n";
        }
      });
    };
    app = options.create_application(std::move(app_options));
    services = std::make_unique<HostServices>(*context, std::move(folders), *app);
    plugins.push_back(make_window_commands(*app));
    plugins.push_back(make_save_commands(*app, automation));
    router = std::make_unique<bridge::Router>(std::move(plugins), make_invoke_handler(*app), context->permissions);
    for (const auto& plugin : router->plugins()) plugin->initialise(*services);
  } catch (const std::exception& error) {
    router.reset();
    errors << "error while running pelmora application: " << error.what() << "\n";
    return kFailedStart;
  }

  try {
    for (const auto& window : context->windows) app->open_window(window);
  } catch (const std::exception& error) {
    router.reset();
    errors << "Failed to setup app: " << error.what() << "\n";
    return kFailedStart;
  }
  const int exit_code = app->run();
  router.reset();  // before `app` and `services` end; commands still arriving are refused meanwhile
  return exit_code;
}

}  // namespace pelmora::host
