#include "plugins/opener/opener_plugin.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <stdexcept>
#include <thread>

#include "link_interception.h"
#include "shell_context.h"

extern char** environ;

namespace pelmora::plugins::opener {

void open_with_desktop(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  const int error = ::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ);
  if (error != 0)
    throw std::runtime_error(std::string("failed to start ") + arguments[0] + ": " + std::strerror(error));
  // Reap it when it ends so it does not linger as a zombie.
  std::thread([child] { ::waitpid(child, nullptr, 0); }).detach();
}

OpenerPlugin::OpenerPlugin(Launcher launcher, AddressCheck allows_url, FolderCheck allows_path)
    : launcher_(launcher ? std::move(launcher) : Launcher(open_with_desktop)),
      allows_url_(std::move(allows_url)),
      allows_path_(std::move(allows_path)) {}

void OpenerPlugin::initialise(bridge::PluginHost& host) {
  const auto& permissions = host.context().permissions;
  const auto& folders = host.folders();
  if (!allows_url_) allows_url_ = [&permissions](const std::string& url) { return permissions.allows_url(url); };
  if (!allows_path_) {
    allows_path_ = [&permissions, &folders](const std::string& path) { return permissions.allows_path(path, folders); };
  }
  host.add_page_script(link_interception_script());
}

bool OpenerPlugin::handle(bridge::Request request, bridge::Reply& reply) {
  const std::string_view command = bridge::command_of(request.command);
  const auto& args = request.args;
  try {
    if (command == "open_url") {
      const std::string url = args.value("url", "");
      if (url.empty() || !allows_url_ || !allows_url_(url)) {
        throw std::invalid_argument("Not allowed to open url " + url);
      }
      launcher_({"xdg-open", url});
    } else if (command == "reveal_item_in_dir") {
      // The desktop has no common "select this file" call; its folder is opened instead.
      const auto paths = args.value("paths", bridge::Json::array());
      for (const auto& path : paths) {
        const std::string text = path.is_string() ? path.get<std::string>() : "";
        if (text.empty() || !allows_path_ || !allows_path_(text)) {
          throw std::invalid_argument("Not allowed to open path " + text);
        }
        launcher_({"xdg-open", std::filesystem::path(text).parent_path().string()});
      }
    } else {
      return false;
    }
    reply(bridge::Json(nullptr));
  } catch (const std::exception& error) {
    reply(bridge::Error{error.what()});
  }
  return true;
}

std::string link_interception_script() { return kLinkInterceptionScript; }

}  // namespace pelmora::plugins::opener
