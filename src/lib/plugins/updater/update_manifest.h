#pragma once
// The update manifest ("latest.json"): {version, notes, pub_date, platforms: {target: {signature, url}}}.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "semver.h"

namespace pelmora::plugins::updater {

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
// Throws std::runtime_error for a malformed manifest, and one whose text contains "not found" when the
// manifest has no entry for the target.
std::optional<Release> newer_release(const nlohmann::json& manifest, const std::string& target,
                                     const manifest::SemanticVersion& installed);

}  // namespace pelmora::plugins::updater
