#pragma once
// The page's built files, carried inside the program Brotli-compressed, and how the window is served them.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora::manifest {

struct EmbeddedAsset {
  std::string_view key;                  // "/index.html", "/assets/index-….js" …
  std::span<const std::uint8_t> stored;  // Brotli-compressed bytes
};

struct ServedAsset {
  std::string key;
  std::vector<std::uint8_t> bytes;
  std::string content_type;
};

class AssetTable {
 public:
  AssetTable(std::vector<EmbeddedAsset> entries, std::vector<std::string_view> script_hashes);

  const EmbeddedAsset* find(std::string_view key) const;
  std::vector<std::string_view> keys() const;
  // "'sha256-<base64>'" of every script, sorted.
  const std::vector<std::string_view>& script_hashes() const { return script_hashes_; }

  // The asset for a request path ("/", "/index.html", "/c/some-shop" …): the exact key, else the path +
  // ".html", else the path + "/index.html", else the start page. Empty only when the table has no start page
  // or a stored file does not decompress.
  std::optional<ServedAsset> serve(std::string_view request_path) const;

 private:
  std::vector<EmbeddedAsset> entries_;  // sorted by key
  std::vector<std::string_view> script_hashes_;
};

std::string content_type_for(std::string_view key);

// The table compiled into the program from the built page folder.
const AssetTable& embedded_assets();

}  // namespace pelmora::manifest
