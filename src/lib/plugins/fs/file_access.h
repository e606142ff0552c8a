#pragma once
// The file operations behind the fs commands, on full paths already checked against the scope.
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "plugins/common/resource_table.h"

namespace pelmora::plugins::fs {

using Bytes = std::vector<std::uint8_t>;

struct WriteOptions {
  bool append = false;
  bool create = true;
  bool create_new = false;
  int mode = -1;  // permission bits, or -1 for the default
};

Bytes read_whole_file(const std::filesystem::path& file);
// Replaces the file in one step (a crash leaves the old or the new file, never half of one) unless appending.
void write_whole_file(const std::filesystem::path& file, const Bytes& bytes, const WriteOptions& options);

// {isFile, isDirectory, isSymlink, size, mtime, atime, birthtime, readonly, mode …}; `follow` false for lstat.
nlohmann::json file_info(const std::filesystem::path& file, bool follow);
nlohmann::json file_info_of(int descriptor);
// [{name, isDirectory, isFile, isSymlink}]
nlohmann::json directory_entries(const std::filesystem::path& folder);

// An open file that the page holds by resource id.
class FileHandle final : public Resource {
 public:
  explicit FileHandle(int descriptor) : descriptor_(descriptor) {}
  ~FileHandle() override;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int descriptor() const { return descriptor_; }

 private:
  int descriptor_;
};

struct OpenOptions {
  bool read = true;
  bool write = false;
  bool append = false;
  bool truncate = false;
  bool create = false;
  bool create_new = false;
  int mode = -1;
};
std::shared_ptr<FileHandle> open_file(const std::filesystem::path& file, const OpenOptions& options);

// The system's reason for the last failure, as "<what> <path>: <reason>".
[[noreturn]] void fail_with_errno(const std::string& what, const std::filesystem::path& file);

}  // namespace pelmora::plugins::fs
