/*
 * Reads version text into numbers and identifiers, writes it back, and orders two versions.
 * Parsing cuts the build off first, then the pre-release, and the rest must be exactly three
 * numbers; one malformed part makes the whole result nullopt. Comparison splits the stored
 * pre-release again and relies on parsing having refused numeric identifiers with leading zeros.
 */
#include "semver.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <tuple>
#include <vector>

namespace pelmora::manifest {
namespace {

bool is_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

bool is_identifier(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c) || c == '-'; });
}

// A numeric part: digits, no leading zero unless it is "0", and it fits.
std::optional<std::uint64_t> number(std::string_view text) {
  if (!is_digits(text) || (text.size() > 1 && text.front() == '0')) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Digits beyond 64 bits, such as 18446744073709551616, end here as nullopt instead of wrapping
  // round.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Keeps empty parts, so "1..2" gives three and an empty text gives one; the callers' checks then
// refuse them. The parts are views and must not outlive `text`.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    auto end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

std::strong_ordering compare_identifier(std::string_view a, std::string_view b) {
  const bool a_numeric = is_digits(a), b_numeric = is_digits(b);
  if (a_numeric && b_numeric) {
    // Without leading zeros the longer number is the larger: "2" sorts before "11", which
    // comparing characters alone would reverse.
    if (a.size() != b.size()) return a.size() <=> b.size();
    return a.compare(b) <=> 0;
  }
  if (a_numeric != b_numeric) return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

}  // namespace

std::optional<SemanticVersion> SemanticVersion::parse(std::string_view text) {
  SemanticVersion version;
  // The build goes first because it may contain "-": in "1.0.0+a-b" the dash belongs to the build
  // and starts no pre-release.
  if (auto plus = text.find('+'); plus != std::string_view::npos) {
    version.build = std::string(text.substr(plus + 1));
    for (auto part : split(version.build, '.')) {
      if (!is_identifier(part)) return std::nullopt;
    }
    text = text.substr(0, plus);
  }
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    version.pre_release = std::string(text.substr(dash + 1));
    for (auto part : split(version.pre_release, '.')) {
      if (!is_identifier(part) || (is_digits(part) && !number(part))) return std::nullopt;
    }
    text = text.substr(0, dash);
  }
  auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  auto major = number(core[0]), minor = number(core[1]), patch = number(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

std::string SemanticVersion::to_string() const {
  std::string text = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre_release.empty()) text += "-" + pre_release;
  if (!build.empty()) text += "+" + build;
  return text;
}

std::strong_ordering SemanticVersion::operator<=>(const SemanticVersion& other) const {
  if (auto order = std::tie(major, minor, patch) <=> std::tie(other.major, other.minor, other.patch); order != 0) {
    return order;
  }
  if (pre_release.empty() || other.pre_release.empty()) {
    // True sorts after false, so the version without a pre-release is the greater; two without one
    // are equal.
    return pre_release.empty() <=> other.pre_release.empty();
  }
  auto mine = split(pre_release, '.'), theirs = split(other.pre_release, '.');
  for (std::size_t i = 0; i < std::min(mine.size(), theirs.size()); ++i) {
    if (auto order = compare_identifier(mine[i], theirs[i]); order != 0) return order;
  }
  // With all shared parts equal, the shorter list comes first: "beta" before "beta.1".
  return mine.size() <=> theirs.size();
}

}  // namespace pelmora::manifest
