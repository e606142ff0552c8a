#pragma once
// Minisign signatures (Ed25519 over the file, or over its BLAKE2b-512 hash), checked with libsodium.
#include <array>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace pelmora::plugins::updater {

class SignatureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};

  // The key's two-line text form ("untrusted comment: …" and the key line), or that text in base64 as
  // the build setting holds it. Throws SignatureError.
  static PublicKey parse(const std::string& text_or_base64);
};

// Checks `file` against a minisign signature (its text, or that text in base64, as update manifests carry
// it): the key id, the signature of the file and the signature of the trusted comment. Throws
// SignatureError saying what did not match.
void verify_file(const std::filesystem::path& file, const std::string& signature, const PublicKey& key);

// Standard base64 without line breaks; throws SignatureError on anything else.
std::string base64_decoded(const std::string& text);

}  // namespace pelmora::plugins::updater
