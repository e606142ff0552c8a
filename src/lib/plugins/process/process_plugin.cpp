#include "plugins/process/process_plugin.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "plugins/common/program_path.h"

namespace pelmora::plugins::process {

void restart_program() {
  const auto& start = program_start();
  std::vector<char*> argv;
  for (const auto& argument : start.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  ::execv(start.file.c_str(), argv.data());
  throw std::runtime_error("failed to restart " + start.file.string() + ": " + std::strerror(errno));
}

ProcessPlugin::ProcessPlugin(Restarter restart, Exiter exit)
    : restart_(restart ? std::move(restart) : Restarter(restart_program)), exit_(std::move(exit)) {
  program_start();  // read now: an update replaces the file under this name later
}

void ProcessPlugin::initialise(bridge::PluginHost& host) {
  if (!exit_) exit_ = [&host](int code) { host.request_exit(code); };
}

bool ProcessPlugin::handle(bridge::Request request, bridge::Reply& reply) {
  const std::string_view command = bridge::command_of(request.command);
  try {
    if (command == "restart") {
      restart_();
      reply(bridge::Json(nullptr));
    } else if (command == "exit") {
      const auto& code = request.args.is_object() ? request.args.value("code", bridge::Json(0)) : bridge::Json(0);
      reply(bridge::Json(nullptr));
      if (exit_) exit_(code.is_number_integer() ? code.get<int>() : 0);
    } else {
      return false;
    }
  } catch (const std::exception& error) {
    reply(bridge::Error{error.what()});
  }
  return true;
}

}  // namespace pelmora::plugins::process
