#pragma once
// Semantic versions ("1.1.10", "2.0.0-beta.1+build.5") as the updater and the package information use them.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelmora::manifest {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;  // without the "-"
  std::string build;        // without the "+"; ignored when comparing

  std::string to_string() const;
  // Precedence as semver.org orders it (a pre-release sorts before its release).
  std::strong_ordering operator<=>(const SemanticVersion& other) const;
  bool operator==(const SemanticVersion& other) const { return (*this <=> other) == 0; }

  static std::optional<SemanticVersion> parse(std::string_view text);
};

}  // namespace pelmora::manifest
