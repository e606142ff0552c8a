/*
 * Picks from a parsed manifest the release to install, or nothing when it is not newer. The
 * version is judged before the platform, so an old manifest gives nothing even if it lacks the
 * target. A returned release has an https address and a signature text that is not empty.
 */
#include "plugins/updater/update_manifest.h"

#include <stdexcept>

namespace pelmora::plugins::updater {
namespace {

// A missing or non-string field becomes empty text. Notes and date may stay so; version, url and
// signature are rejected by the checks in newer_release. `contains` is also false for a value that
// is not an object.
std::string text_field(const nlohmann::json& object, const char* key) {
  return object.contains(key) && object[key].is_string() ? object[key].get<std::string>() : std::string();
}

}  // namespace

std::optional<Release> newer_release(const nlohmann::json& manifest, const std::string& target,
                                     const manifest::SemanticVersion& installed) {
  if (!manifest.is_object()) throw UpdateError("the update manifest is not a JSON object", "server");
  std::string version_text = text_field(manifest, "version");
  // Drops one leading "v", so "v1.4.0" is parsed and shown as "1.4.0".
  if (version_text.starts_with("v")) version_text.erase(0, 1);
  const auto version = manifest::SemanticVersion::parse(version_text);
  if (!version) throw UpdateError("the update manifest's version \"" + version_text + "\" is not a version", "server");
  if (*version <= installed) return std::nullopt;  // never a downgrade, nor the same version again

  // A manifest without a platform list names one file for every platform.
  const nlohmann::json* entry = &manifest;
  // Once the key exists there is no falling back to the top-level file, even if its value has the
  // wrong type.
  if (manifest.contains("platforms")) {
    const auto& platforms = manifest["platforms"];
    if (!platforms.is_object() || !platforms.contains(target)) {
      throw UpdateError("the platform " + target + " was not found in the update manifest", "platform");
    }
    entry = &platforms[target];
  }
  Release release{*version,
                  version_text,
                  text_field(manifest, "notes"),
                  text_field(manifest, "pub_date"),
                  text_field(*entry, "url"),
                  text_field(*entry, "signature"),
                  manifest};
  if (!release.url.starts_with("https://")) {
    throw UpdateError("the update for " + target + " has no https address", "server");
  }
  // Only presence is checked here; verify_file tests the signature once the file is downloaded.
  if (release.signature.empty()) throw UpdateError("the update for " + target + " is not signed", "server");
  return release;
}

}  // namespace pelmora::plugins::updater
