/*
 * Keeps the compressed page files in a list sorted by key and answers request paths from it. A
 * request is percent-decoded, stripped of its outer slashes and tried under up to four keys; the
 * first hit is decompressed on that request and paired with a content type taken from its
 * extension. Nothing decompressed is kept between calls. The entries only hold views, so the keys
 * and compressed bytes must outlive the table.
 */
#include "asset_table.h"

#include <algorithm>
#include <array>
#include <utility>

#include <brotli/decode.h>

namespace pelmora::manifest {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a "%" followed by two hex digits is decoded: "%20" becomes 2 * 16 + 0 = 32, a space. A
    // cut-off or malformed escape such as "100%" or "%zz" is copied through unchanged.
    if (text[i] == '%' && i + 2 < text.size()) {
      int high = hex_value(text[i + 1]), low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> decompressed(std::span<const std::uint8_t> stored) {
  std::vector<std::uint8_t> out;
  auto* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  std::size_t available_in = stored.size();
  const std::uint8_t* next_in = stored.data();
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  std::array<std::uint8_t, 64 * 1024> chunk;
  // Each round drains at most 64 KiB, and the decoder advances next_in and available_in itself.
  // Input that ends too early gives a "needs more input" result, which leaves the loop and counts
  // as failure below.
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    std::size_t available_out = chunk.size();
    std::uint8_t* next_out = chunk.data();
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
    out.insert(out.end(), chunk.data(), next_out);
  }
  BrotliDecoderDestroyInstance(state);
  if (result != BROTLI_DECODER_RESULT_SUCCESS) return std::nullopt;
  return out;
}

}  // namespace

AssetTable::AssetTable(std::vector<EmbeddedAsset> entries, std::vector<std::string_view> script_hashes)
    : entries_(std::move(entries)), script_hashes_(std::move(script_hashes)) {
  // find() does a binary search, so this order must hold for the table's whole life; entries_ is
  // not changed after this.
  std::sort(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
}

const EmbeddedAsset* AssetTable::find(std::string_view key) const {
  auto found = std::lower_bound(entries_.begin(), entries_.end(), key,
                                [](const EmbeddedAsset& entry, std::string_view k) { return entry.key < k; });
  // lower_bound gives the first key not less than the wanted one, which may be a different key,
  // hence the equality test.
  return found != entries_.end() && found->key == key ? &*found : nullptr;
}

std::vector<std::string_view> AssetTable::keys() const {
  std::vector<std::string_view> keys;
  for (const auto& entry : entries_) keys.push_back(entry.key);
  return keys;
}

std::optional<ServedAsset> AssetTable::serve(std::string_view request_path) const {
  std::string path = percent_decoded(request_path);
  // The trailing slash goes first, so that "/" becomes empty here and then the start page, while
  // "/about/" ends up as "about".
  if (path.ends_with('/')) path.pop_back();
  if (path.starts_with('/')) path.erase(0, 1);
  if (path.empty()) path = "index.html";
  // For "/guide/" the keys tried are "/guide", "/guide.html", "/guide/index.html" and last
  // "/index.html".
  for (const std::string& candidate : {path, path + ".html", path + "/index.html", std::string("index.html")}) {
    const std::string key = "/" + candidate;
    if (const EmbeddedAsset* asset = find(key)) {
      auto bytes = decompressed(asset->stored);
      // A damaged file ends the search instead of falling through to the start page.
      if (!bytes) return std::nullopt;
      return ServedAsset{key, std::move(*bytes), content_type_for(key)};
    }
  }
  return std::nullopt;
}

std::string content_type_for(std::string_view key) {
  static const std::pair<std::string_view, std::string_view> types[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".ttf", "font/ttf"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".txt", "text/plain; charset=utf-8"},
      {".wasm", "application/wasm"},
  };
  // The match is case-sensitive, and no listed extension is a suffix of another, so the order of
  // the rows does not matter.
  for (const auto& [extension, type] : types) {
    if (key.ends_with(extension)) return std::string(type);
  }
  return "application/octet-stream";
}

}  // namespace pelmora::manifest
