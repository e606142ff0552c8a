/*
 * Reads, writes, opens and describes files through POSIX calls, and reports failures as
 * exceptions. Most errors pass through fail_with_errno, which builds its text from errno, so
 * nothing may disturb errno between the failed call and that function. Whole-file writes go to a
 * temporary neighbour that is then renamed over the target, while appends go straight into the
 * file. Open descriptors belong to a FileHandle, which closes them even when an exception passes.
 */
#include "plugins/fs/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <stdexcept>

namespace pelmora::plugins::fs {
namespace {

namespace stdfs = std::filesystem;

std::int64_t milliseconds(const timespec& time) {
  // Whole milliseconds, the rest cut off: 2 s and 1,999,999 ns give 2001.
  return static_cast<std::int64_t>(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
}

// Fields that struct stat does not offer are sent as null. "readonly" looks at the owner's write
// bit alone, not at whether this process may write.
nlohmann::json info_from(const struct stat& status, bool is_symlink) {
  return {{"isFile", S_ISREG(status.st_mode)},
          {"isDirectory", S_ISDIR(status.st_mode)},
          {"isSymlink", is_symlink},
          {"size", static_cast<std::uint64_t>(status.st_size)},
          {"mtime", milliseconds(status.st_mtim)},
          {"atime", milliseconds(status.st_atim)},
          {"birthtime", nullptr},
          {"readonly", (status.st_mode & S_IWUSR) == 0},
          {"fileAttributes", nullptr},
          {"dev", static_cast<std::uint64_t>(status.st_dev)},
          {"ino", static_cast<std::uint64_t>(status.st_ino)},
          {"mode", static_cast<std::uint32_t>(status.st_mode)},
          {"nlink", static_cast<std::uint64_t>(status.st_nlink)},
          {"uid", status.st_uid},
          {"gid", status.st_gid},
          {"rdev", static_cast<std::uint64_t>(status.st_rdev)},
          {"blksize", static_cast<std::int64_t>(status.st_blksize)},
          {"blocks", static_cast<std::int64_t>(status.st_blocks)}};
}

void write_all(int descriptor, const Bytes& bytes, const stdfs::path& file) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    // One call may take only part of the bytes, so the loop goes on from `written`; a call
    // interrupted by a signal is simply repeated.
    const ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) fail_with_errno("failed to write", file);
    written += static_cast<std::size_t>(count);
  }
}

// The same folder means the same file system, which rename needs. "notes.txt" becomes something
// like ".notes.txt.tmp-123".
stdfs::path temporary_beside(const stdfs::path& file) {
  std::random_device random;
  return file.parent_path() / ("." + file.filename().string() + ".tmp-" + std::to_string(random()));
}

}  // namespace

void fail_with_errno(const std::string& what, const stdfs::path& file) {
  throw std::runtime_error(what + " " + file.string() + ": " + std::strerror(errno));
}

// Also runs after a failed open, where closing -1 does nothing but fail.
FileHandle::~FileHandle() { ::close(descriptor_); }

Bytes read_whole_file(const stdfs::path& file) {
  FileHandle handle(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (handle.descriptor() < 0) fail_with_errno("failed to read", file);
  Bytes bytes;
  std::uint8_t buffer[65536];
  for (;;) {
    const ssize_t count = ::read(handle.descriptor(), buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) fail_with_errno("failed to read", file);
    if (count == 0) return bytes;
    bytes.insert(bytes.end(), buffer, buffer + count);
  }
}

void write_whole_file(const stdfs::path& file, const Bytes& bytes, const WriteOptions& options) {
  // A negative mode means none was given. The umask still applies, and the mode counts only for a
  // file that gets created.
  const mode_t mode = options.mode >= 0 ? static_cast<mode_t>(options.mode) : 0644;
  const bool exists = stdfs::exists(file);
  if (options.create_new && exists) {
    // No system call has failed here, so errno is set by hand to give the usual text.
    errno = EEXIST;
    fail_with_errno("failed to create", file);
  }
  if (!options.create && !exists) {
    errno = ENOENT;
    fail_with_errno("failed to write", file);
  }
  if (options.append) {
    FileHandle handle(::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, mode));
    if (handle.descriptor() < 0) fail_with_errno("failed to open", file);
    write_all(handle.descriptor(), bytes, file);
    return;
  }
  // Until the rename, readers see the old content in full, and a failure leaves it untouched.
  const stdfs::path temporary = temporary_beside(file);
  {
    // O_EXCL makes the open fail if the temporary name is already taken, instead of writing into
    // that file.
    FileHandle handle(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (handle.descriptor() < 0) fail_with_errno("failed to write", file);
    try {
      write_all(handle.descriptor(), bytes, file);
      // Must come before the rename; otherwise a crash could leave the final name on a file whose
      // data never reached the disk.
      if (::fsync(handle.descriptor()) != 0) fail_with_errno("failed to write", file);
    } catch (...) {
      ::unlink(temporary.c_str());
      throw;
    }
  }
  if (::rename(temporary.c_str(), file.c_str()) != 0) {
    // Saved because the unlink may overwrite errno.
    const int reason = errno;
    ::unlink(temporary.c_str());
    errno = reason;
    fail_with_errno("failed to write", file);
  }
}

nlohmann::json file_info(const stdfs::path& file, bool follow) {
  struct stat status {};
  struct stat link_status {};
  // Looks at the link itself first; a plain file then needs no second call.
  if (::lstat(file.c_str(), &link_status) != 0) fail_with_errno("failed to get information about", file);
  const bool is_symlink = S_ISLNK(link_status.st_mode);
  if (!follow || !is_symlink) return info_from(link_status, is_symlink);
  // Describes the link's target, with "isSymlink" false. A link whose target is missing fails
  // here, though it can be described when not followed.
  if (::stat(file.c_str(), &status) != 0) fail_with_errno("failed to get information about", file);
  return info_from(status, false);
}

nlohmann::json file_info_of(int descriptor) {
  struct stat status {};
  // Only a descriptor is known, so the message says "open file" in place of a path.
  if (::fstat(descriptor, &status) != 0) fail_with_errno("failed to get information about", "open file");
  return info_from(status, false);
}

nlohmann::json directory_entries(const stdfs::path& folder) {
  nlohmann::json entries = nlohmann::json::array();
  // The order is whatever the system gives. The type checks follow links, so a link to a folder
  // has both "isDirectory" and "isSymlink" true.
  for (const auto& entry : stdfs::directory_iterator(folder)) {
    entries.push_back({{"name", entry.path().filename().string()},
                       {"isDirectory", entry.is_directory()},
                       {"isFile", entry.is_regular_file()},
                       {"isSymlink", entry.is_symlink()}});
  }
  return entries;
}

std::shared_ptr<FileHandle> open_file(const stdfs::path& file, const OpenOptions& options) {
  int flags = O_CLOEXEC;
  const bool writes = options.write || options.append;
  // Append counts as writing: read with append gives O_RDWR, append alone O_WRONLY, and no option
  // at all O_RDONLY.
  flags |= options.read && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
  if (options.append) flags |= O_APPEND;
  if (options.truncate) flags |= O_TRUNC;
  // create_new needs O_CREAT as well, since O_EXCL has no defined meaning without it.
  if (options.create || options.create_new) flags |= O_CREAT;
  if (options.create_new) flags |= O_EXCL;
  const mode_t mode = options.mode >= 0 ? static_cast<mode_t>(options.mode) : 0644;
  const int descriptor = ::open(file.c_str(), flags, mode);
  if (descriptor < 0) fail_with_errno("failed to open", file);
  return std::make_shared<FileHandle>(descriptor);
}

}  // namespace pelmora::plugins::fs
