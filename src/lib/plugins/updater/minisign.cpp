/*
 * Parses minisign keys and signatures and checks a file against them, throwing SignatureError at
 * the first thing that does not hold. Text in either accepted form is split into lines, whose
 * base64 is decoded into fixed byte layouts and length-checked before copying. verify_file then
 * compares key ids and checks two signatures, the file's and the trusted comment's. Nothing is
 * kept between calls except libsodium's own initialisation.
 */
#include "plugins/updater/minisign.h"

#include <sodium.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace pelmora::plugins::updater {
namespace {

using Bytes = std::vector<std::uint8_t>;

// sodium_init returns 1 when it has already run, so calling this before each use is fine; only a
// negative result is a failure.
void ensure_sodium() {
  if (sodium_init() < 0) throw SignatureError("the signature library could not start");
}

// Base64 never decodes to more bytes than it has characters, so a buffer of the text's size is
// enough and is cut afterwards: 56 characters give 42 bytes. No characters are ignored, so a space
// or line break inside the text is an error.
Bytes decoded_bytes(const std::string& text) {
  ensure_sodium();
  Bytes bytes(text.size());
  std::size_t length = 0;
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    throw SignatureError("invalid base64 text");
  }
  bytes.resize(length);
  return bytes;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    // With CRLF text, getline leaves the carriage return, which the strict base64 decoding would
    // reject.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Update manifests and the build setting carry minisign's text in base64; accept either form.
std::vector<std::string> minisign_lines(const std::string& text_or_base64) {
  std::string text = text_or_base64;
  // The prefix settles which form it is, because base64 has neither spaces nor colons in its
  // alphabet.
  if (!text.starts_with("untrusted comment:")) {
    try {
      text = base64_decoded(text);
    } catch (const SignatureError&) {
      throw SignatureError("the signature text is neither minisign text nor its base64 form");
    }
  }
  return lines_of(text);
}

struct Signature {
  std::string algorithm;  // "Ed" over the file, "ED" over its BLAKE2b-512 hash
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
};

Signature parse_signature(const std::string& text_or_base64) {
  const auto lines = minisign_lines(text_or_base64);
  constexpr std::string_view kTrusted = "trusted comment: ";
  // The four lines are the comment, the signature, the trusted comment and the global signature.
  // Further lines are ignored.
  if (lines.size() < 4 || !lines[0].starts_with("untrusted comment:") || !lines[2].starts_with(kTrusted)) {
    throw SignatureError("the update's signature is not in minisign format");
  }
  const Bytes head = decoded_bytes(lines[1]);
  const Bytes global = decoded_bytes(lines[3]);
  // 74 bytes are 2 of algorithm, 8 of key id and 64 of signature. The fixed offsets below rely on
  // this check.
  if (head.size() != 74 || global.size() != 64) throw SignatureError("the update's signature has the wrong length");
  Signature signature;
  signature.algorithm.assign(head.begin(), head.begin() + 2);
  std::memcpy(signature.key_id.data(), head.data() + 2, 8);
  std::memcpy(signature.signature.data(), head.data() + 10, 64);
  // The prefix includes its trailing space, so "trusted comment: build 5" leaves "build 5". The
  // rest must stay byte for byte, as it is part of a signed message.
  signature.trusted_comment = lines[2].substr(kTrusted.size());
  std::memcpy(signature.global_signature.data(), global.data(), 64);
  return signature;
}

// Loads the whole file, because the "Ed" form signs the content itself and the detached check
// takes its message in one piece.
Bytes file_bytes(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) throw SignatureError("the downloaded update could not be read");
  return Bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

// Hashes block by block, so memory use does not grow with the file as it does in file_bytes.
Bytes blake2b_512_of(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) throw SignatureError("the downloaded update could not be read");
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, 64);
  char buffer[65536];
  // The last, short read sets the stream's fail state but still delivers bytes, hence the gcount
  // test. A file of 100000 bytes gives 65536, then 34464, then 0, which ends the loop.
  while (stream.read(buffer, sizeof buffer) || stream.gcount() > 0) {
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(buffer),
                              static_cast<unsigned long long>(stream.gcount()));
  }
  Bytes hash(64);
  crypto_generichash_final(&state, hash.data(), hash.size());
  return hash;
}

bool signed_by(const std::array<std::uint8_t, 64>& signature, const Bytes& message, const PublicKey& key) {
  return crypto_sign_verify_detached(signature.data(), message.data(), message.size(), key.key.data()) == 0;
}

}  // namespace

std::string base64_decoded(const std::string& text) {
  const Bytes bytes = decoded_bytes(text);
  return std::string(bytes.begin(), bytes.end());
}

PublicKey PublicKey::parse(const std::string& text_or_base64) {
  if (text_or_base64.empty()) throw SignatureError("no public key for updates is configured in this build");
  const auto lines = minisign_lines(text_or_base64);
  // The key line follows the comment line; a bare key line alone is accepted too.
  const std::string& line = lines.size() >= 2 ? lines[1] : lines.at(0);
  const Bytes bytes = decoded_bytes(line);
  // 42 bytes are 2 of algorithm, 8 of key id and 32 of key. The key is marked "Ed" even when the
  // signatures made with it use the hashed "ED" form.
  if (bytes.size() != 42 || bytes[0] != 'E' || bytes[1] != 'd') {
    throw SignatureError("the configured public key is not a minisign Ed25519 key");
  }
  PublicKey key;
  std::memcpy(key.key_id.data(), bytes.data() + 2, 8);
  std::memcpy(key.key.data(), bytes.data() + 10, 32);
  return key;
}

void verify_file(const std::filesystem::path& file, const std::string& signature_text, const PublicKey& key) {
  ensure_sodium();
  const Signature signature = parse_signature(signature_text);
  // The id is a label that no signature covers; comparing it first gives a clearer message for a
  // wrong key, but only the checks below prove anything.
  if (signature.key_id != key.key_id) {
    throw SignatureError("the update was signed with another key than the one this program trusts");
  }
  Bytes signed_message;
  // The two names differ only in case, so the comparison must stay case-sensitive.
  if (signature.algorithm == "Ed") {
    signed_message = file_bytes(file);
  } else if (signature.algorithm == "ED") {
    signed_message = blake2b_512_of(file);
  } else {
    throw SignatureError("the update's signature uses an unknown algorithm");
  }
  if (!signed_by(signature.signature, signed_message, key)) {
    throw SignatureError("the update's signature does not match the downloaded file");
  }
  // The global signature covers the 64 signature bytes followed by the trusted comment, which ties
  // the comment to this one signature. Changing the order would make valid signatures fail.
  Bytes comment_message(signature.signature.begin(), signature.signature.end());
  comment_message.insert(comment_message.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  if (!signed_by(signature.global_signature, comment_message, key)) {
    throw SignatureError("the update's trusted comment does not match its signature");
  }
}

}  // namespace pelmora::plugins::updater
