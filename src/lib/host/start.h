#pragma once
// Start-up of the desktop host: plugins, configuration, window, event loop.
#include <pthread.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "bridge/router.h"
#include "platform/application.h"
#include "plugins/updater/updater_plugin.h"
#include "shell_context.h"

namespace pelmora::host {

// Exit code of every failed start.
inline constexpr int kFailedStart = 101;

using ThreadStarter = std::function<int(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)>;
using ConfigurationBuilder = std::function<manifest::ShellContext(const manifest::AssetTable&)>;
using ApplicationFactory = std::function<std::unique_ptr<platform::Application>(platform::ApplicationOptions)>;

// Everything the start depends on from outside; tests replace single pieces.
struct StartOptions {
  std::vector<std::string> arguments;  // "--automation"
  const manifest::AssetTable* assets = nullptr;
  ThreadStarter start_thread = pthread_create;
  ConfigurationBuilder build_configuration = [](const manifest::AssetTable& assets) {
    return manifest::build_shell_configuration(assets);
  };
  ApplicationFactory create_application = platform::create_application;
  std::ostream* errors = nullptr;  // the standard error stream when unset
};

// The plugins in registration order: opener, SQL, file system, updater, process, then the core command sets
// (the window set is added once the window runtime exists).
// `launcher` replaces the opener's "xdg-open" (tests); `test_update_server` the configured update server
// (test builds only).
std::vector<std::unique_ptr<bridge::Plugin>> registered_plugins(
    std::function<void(const std::vector<std::string>&)> launcher = {},
    std::optional<plugins::updater::TestUpdateServer> test_update_server = {});

// The window queries of the bridge, answered from the platform's windows.
std::unique_ptr<bridge::Plugin> make_window_commands(platform::Application& application);

// "plugin:save|…": files the user saves, through the platform's save dialog. A driven window (`automation`)
// opens no dialog: the file goes to the Downloads folder, or to PELMORA_SAVE_PATH when that is set, as if the
// user had chosen it.
std::unique_ptr<bridge::Plugin> make_save_commands(platform::Application& application, bool automation);

// The application's own commands (print_window).
bridge::InvokeHandler make_invoke_handler(platform::Application& application);

// The paper a print_window call asks for (none: the printer's own), or the refusal of a bad size.
std::variant<std::optional<platform::PrintPage>, std::string> requested_print_page(const bridge::Json& args);

// Builds the configuration on a thread named "pelmora-context" with an 8 MiB stack and waits for it.
// Writes the failure to `errors` and answers nothing when the thread cannot start or the build fails.
std::unique_ptr<manifest::ShellContext> build_on_configuration_thread(const StartOptions& options,
                                                                     std::ostream& errors);

// Starts the program and runs it until its window closes; answers the process's exit code.
int run(const StartOptions& options);

}  // namespace pelmora::host
