#pragma once
// Test helper: sends one request to a plugin and waits for its reply.
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>

#include "bridge/command.h"

namespace pelmora::plugins::testing {

template <typename Plugin>
bridge::Response call(Plugin& plugin, bridge::Request request) {
  auto promise = std::make_shared<std::promise<bridge::Response>>();
  auto answer = promise->get_future();
  bridge::Reply reply = [promise](bridge::Response response) { promise->set_value(std::move(response)); };
  if (!plugin.handle(std::move(request), reply)) return bridge::Error{"not found"};
  // A guard against a hang, not a measure of speed.
  if (answer.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    throw std::runtime_error("no reply");
  }
  return answer.get();
}

template <typename Plugin>
bridge::Response call(Plugin& plugin, const std::string& command, bridge::Json args = bridge::Json::object()) {
  bridge::Request request;
  request.command = command;
  request.args = std::move(args);
  return call(plugin, std::move(request));
}

// The JSON answer, or the error text prefixed with "error: " so a table can name either.
inline std::string shown(const bridge::Response& response) {
  if (auto* error = std::get_if<bridge::Error>(&response)) return "error: " + error->message;
  if (auto* json = std::get_if<bridge::Json>(&response)) return json->dump();
  if (auto* text = std::get_if<bridge::JsonText>(&response)) {
    return bridge::Json::parse(text->text.begin(), text->text.end()).dump();
  }
  return "bytes: " + std::to_string(std::get<bridge::Bytes>(response).size());
}

}  // namespace pelmora::plugins::testing
