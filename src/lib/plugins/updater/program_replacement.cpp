/*
 * Streams a release into a temporary file beside the program, verifies it and renames it over the
 * program file. PendingFile owns the temporary file and deletes it on any exit before the rename,
 * so a failure leaves the old program in place. The order matters: append during the download,
 * then finish, then verify, then place_as.
 */
#include "plugins/updater/program_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>

namespace pelmora::plugins::updater {
namespace {

namespace stdfs = std::filesystem;

// Reads errno, so call it before anything else that could change it.
[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

// The download's file, removed again unless it was put in place.
class PendingFile {
 public:
  explicit PendingFile(const stdfs::path& program_file) {
    std::random_device random;
    // Stays in the program's own folder because rename cannot cross file systems. For
    // "/opt/app/tool" the name is "/opt/app/.tool.update-" and a random number.
    path_ =
        program_file.parent_path() / ("." + program_file.filename().string() + ".update-" + std::to_string(random()));
    // O_EXCL fails on an existing name instead of writing into it, and 0600 keeps the file private
    // and not executable until it is verified.
    descriptor_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor_ < 0) fail("could not create the update file beside " + program_file.string());
  }
  ~PendingFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
    if (!placed_) ::unlink(path_.c_str());
  }
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // A write may accept only part: if 10000 of 16384 bytes are taken, the next round sends the
  // remaining 6384. A call interrupted by a signal is repeated.
  void append(const char* bytes, std::size_t length) {
    while (length > 0) {
      const ssize_t written = ::write(descriptor_, bytes, length);
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) fail("could not write the update");
      bytes += written;
      length -= static_cast<std::size_t>(written);
    }
  }
  // Forces the data to disk before the rename, or a power cut could leave the program's name on an
  // incomplete file. No append may follow.
  void finish() {
    if (::fsync(descriptor_) != 0) fail("could not write the update");
    if (::close(descriptor_) != 0) fail("could not write the update");
    descriptor_ = -1;
  }
  void place_as(const stdfs::path& program_file, mode_t mode) {
    // Done before the rename, so the program's name never refers to a file that cannot be run.
    if (::chmod(path_.c_str(), mode) != 0) fail("could not make the update executable");
    if (::rename(path_.c_str(), program_file.c_str()) != 0) fail("could not replace " + program_file.string());
    // From here the temporary name is gone and the destructor must not unlink it. Syncing the
    // folder is only an attempt, since the replacement has already happened.
    placed_ = true;
    const int folder = ::open(program_file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
      ::fsync(folder);  // the rename itself survives a power cut
      ::close(folder);
    }
  }
  const stdfs::path& path() const { return path_; }

 private:
  stdfs::path path_;
  int descriptor_ = -1;
  bool placed_ = false;
};

// Keeps the present file's permission bits and adds execution for the owner: 0644 becomes 0744.
// Without a readable old file the mode is 0755.
mode_t program_mode(const stdfs::path& program_file) {
  struct stat status {};
  if (::stat(program_file.c_str(), &status) == 0) return (status.st_mode & 07777) | S_IXUSR;
  return 0755;
}

}  // namespace

void replace_program(const Release& release, const PublicKey& key, const stdfs::path& program_file,
                     const HttpsOptions& options, const ProgressSink& progress) {
  PendingFile pending(program_file);
  DownloadEvents events;
  events.started = [&](std::optional<std::uint64_t> length) {
    progress({{"event", "Started"},
              {"data", {{"contentLength", length ? nlohmann::json(*length) : nlohmann::json(nullptr)}}}});
  };
  events.chunk = [&](const char* bytes, std::size_t length) {
    // Written first, so progress counts only bytes that reached the file.
    pending.append(bytes, length);
    progress({{"event", "Progress"}, {"data", {{"chunkLength", length}}}});
  };
  download(release.url, options, events);
  // Means the download ended, not that the update is installed: verification and placement can
  // still fail.
  progress({{"event", "Finished"}});
  pending.finish();
  verify_file(pending.path(), release.signature, key);  // before the file is made executable
  pending.place_as(program_file, program_mode(program_file));
}

}  // namespace pelmora::plugins::updater
