/*
 * Checks the asset table in two ways. The first tests build small tables from strings compressed
 * on the spot and look at the lookup order, the content types and the failure cases. The later
 * ones take the table compiled into the program and compare it with the page folder on disk, so
 * they need PELMORA_PAGE_DIR to hold the same build that was embedded.
 */
#include "asset_table.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <brotli/encode.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

namespace pelmora::manifest {
namespace {

std::vector<std::uint8_t> compressed(std::string_view text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 64);
  std::size_t size = out.size();
  // size goes in as the room available and comes back as the bytes written, which is why the
  // buffer is cut down to it afterwards.
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                        reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
  out.resize(size);
  return out;
}

std::string text_of(const std::optional<ServedAsset>& asset) {
  return asset ? std::string(asset->bytes.begin(), asset->bytes.end()) : "<none>";
}

// A small page folder: the start page, a page of its own, a folder with an index, a script.
class FallbackOrder : public ::testing::Test {
 protected:
  std::map<std::string, std::vector<std::uint8_t>> files{
      {"/index.html", compressed("start")},          {"/about.html", compressed("about")},
      {"/guide/index.html", compressed("guide")},    {"/assets/main.js", compressed("script")},
      {"/a b.txt", compressed("spaced")},
  };
  // The table's entries point into files, so files must be declared first: members are built in
  // order of declaration and destroyed in reverse. The map must not be changed afterwards either.
  AssetTable table{[this] {
                     std::vector<EmbeddedAsset> entries;
                     for (const auto& [key, bytes] : files) entries.push_back({key, bytes});
                     return entries;
                   }(),
                   {}};
};

TEST_F(FallbackOrder, TriesTheKeyThenHtmlThenFolderIndexThenTheStartPage) {
  struct Case {
    const char* path;
    const char* key;
    const char* text;
  };
  // The rows cover each step of the fallback. "/c/some-shop" matches no file and gets the start
  // page, which lets the page handle its own routes, and so does a missing script such as
  // "/assets/missing.js".
  const Case cases[] = {
      {"/", "/index.html", "start"},
      {"", "/index.html", "start"},
      {"/index.html", "/index.html", "start"},
      {"/assets/main.js", "/assets/main.js", "script"},
      {"/about", "/about.html", "about"},
      {"/about/", "/about.html", "about"},
      {"/guide", "/guide/index.html", "guide"},
      {"/guide/", "/guide/index.html", "guide"},
      {"/c/some-shop", "/index.html", "start"},
      {"/catalog/some-shop/", "/index.html", "start"},
      {"/a%20b.txt", "/a b.txt", "spaced"},
      {"/assets/missing.js", "/index.html", "start"},
  };
  for (const auto& c : cases) {
    auto asset = table.serve(c.path);
    // Stops the test here, because the next line dereferences the asset.
    ASSERT_TRUE(asset) << c.path;
    EXPECT_EQ(asset->key, c.key) << c.path;
    EXPECT_EQ(text_of(asset), c.text) << c.path;
  }
}

TEST_F(FallbackOrder, AnswersContentTypesByExtension) {
  EXPECT_EQ(table.serve("/")->content_type, "text/html; charset=utf-8");
  EXPECT_EQ(table.serve("/assets/main.js")->content_type, "text/javascript; charset=utf-8");
  EXPECT_EQ(content_type_for("/assets/index.css"), "text/css; charset=utf-8");
  EXPECT_EQ(content_type_for("/vazirmatn.ttf"), "font/ttf");
  EXPECT_EQ(content_type_for("/favicon.png"), "image/png");
  EXPECT_EQ(content_type_for("/data.bin"), "application/octet-stream");
}

TEST(AssetTable, WithoutAStartPageOrWithBrokenBytesServesNothing) {
  const std::vector<std::uint8_t> broken{1, 2, 3, 4};
  // With no entries, even the last candidate "/index.html" is not found.
  const AssetTable empty({}, {});
  EXPECT_FALSE(empty.serve("/"));
  // Here the key is found but its four bytes are no valid Brotli stream, so the failure comes from
  // decompression and not from the lookup.
  const AssetTable damaged({{"/index.html", broken}}, {});
  EXPECT_FALSE(damaged.serve("/"));
}

// The table built from the page folder of this checkout.
std::vector<std::uint8_t> read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(EmbeddedAssets, HoldEveryFileOfThePageFolderAsBuilt) {
  const std::filesystem::path dist = PELMORA_PAGE_DIR;
  const AssetTable& table = embedded_assets();
  std::vector<std::string> expected;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dist)) {
    // generic_string() writes "/" between folders on every platform, giving the form the keys
    // have, such as "/assets/main.js".
    if (entry.is_regular_file()) expected.push_back("/" + std::filesystem::relative(entry.path(), dist).generic_string());
  }
  // The directory iterator gives no fixed order, while keys() follows the table's sorting.
  std::sort(expected.begin(), expected.end());
  const auto keys = table.keys();
  EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.end()), expected);
  for (const auto& key : expected) {
    auto asset = table.serve(key);
    ASSERT_TRUE(asset) << key;
    // Proves that the file was found under its own key; a fallback would return "/index.html"
    // here.
    EXPECT_EQ(asset->key, key);
    EXPECT_EQ(asset->bytes, read(dist / key.substr(1))) << key;
  }
  EXPECT_TRUE(table.find("/vazirmatn.ttf"));
  EXPECT_EQ(table.serve("/")->bytes, table.serve("/index.html")->bytes);
}

TEST(EmbeddedAssets, StoreIdenticalFilesOnce) {
  const AssetTable& table = embedded_assets();
  const EmbeddedAsset* favicon = table.find("/favicon.png");
  const EmbeddedAsset* logo = table.find("/logo-dark.png");
  ASSERT_TRUE(favicon && logo);
  // Equal data pointers mean that both keys share one stored copy; comparing contents would not
  // show that. The light logo is the counter-example with its own copy.
  EXPECT_EQ(favicon->stored.data(), logo->stored.data());
  EXPECT_NE(table.find("/logo-light.png")->stored.data(), favicon->stored.data());
}

TEST(EmbeddedAssets, ListTheSortedSha256OfEveryScript) {
  // sodium_init() returns 0 the first time, 1 if it was already done and -1 on failure, so both 0
  // and 1 pass.
  ASSERT_GE(sodium_init(), 0);
  const AssetTable& table = embedded_assets();
  std::vector<std::string> expected;
  for (auto key : table.keys()) {
    if (!key.ends_with(".js")) continue;
    // The hash is taken over the decompressed bytes, since those are what the browser receives and
    // checks against the policy.
    auto bytes = table.serve(key)->bytes;
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, bytes.data(), bytes.size());
    char base64[sodium_base64_ENCODED_LEN(sizeof digest, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(base64, sizeof base64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
    expected.push_back("'sha256-" + std::string(base64) + "'");
  }
  // Scripts are visited in key order, which says nothing about the order of their hashes.
  std::sort(expected.begin(), expected.end());
  ASSERT_FALSE(expected.empty());
  const auto& hashes = table.script_hashes();
  EXPECT_EQ(std::vector<std::string>(hashes.begin(), hashes.end()), expected);
}

}  // namespace
}  // namespace pelmora::manifest
