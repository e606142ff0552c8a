#pragma once
// The update manifest ("latest.json"): {version, notes, pub_date, platforms: {target: {signature, url}}}.
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "semver.h"

namespace pelmora::plugins::updater {

// A failure with the kind the page shows it by: "no_update", "platform", "network", "certificate",
// "server", "download", "signature" or "install".
class UpdateError : public std::runtime_error {
 public:
  UpdateError(const std::string& what, std::string failure_kind)
      : std::runtime_error(what), kind(std::move(failure_kind)) {}
  std::string kind;
};

struct Release {
  manifest::SemanticVersion version;
  std::string version_text;  // as the manifest writes it, without a leading "v"
  std::string notes;
  std::string date;
  std::string url;        // https address of the new program file for the target
  std::string signature;  // minisign signature of that file
  nlohmann::json raw;     // the manifest as read
};

// The release the manifest offers for `target`, or nothing when it is not newer than `installed`.
// Throws UpdateError: kind "server" for a malformed manifest, kind "platform" (its text contains "not found")
// when the manifest has no entry for the target.
std::optional<Release> newer_release(const nlohmann::json& manifest, const std::string& target,
                                     const manifest::SemanticVersion& installed);

}  // namespace pelmora::plugins::updater
