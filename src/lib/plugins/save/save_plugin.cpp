#include "plugins/save/save_plugin.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "shell_context.h"

namespace pelmora::plugins::save {
namespace {

using bridge::Json;
namespace stdfs = std::filesystem;

// Names tried before giving up: "-2" up to "-999".
constexpr int kMostNames = 999;

std::string system_error(const std::string& what) { return what + ": " + std::strerror(errno); }

// A place the save scope refuses; the page words it in its own language ("place" errors).
class RefusedPlace final : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The page maps the kind to its own words: "place" (not allowed there), "write" (the disk failed).
bridge::Error save_error(const std::exception& error) {
  return bridge::Error{error.what(), dynamic_cast<const RefusedPlace*>(&error) ? "place" : "write"};
}

// A file being written: the parts go into a hidden file beside the chosen one, which becomes the file only
// at finish. Given up (or the program ends first), the hidden file goes.
class SaveFile final : public Resource {
 public:
  SaveFile(stdfs::path wanted, stdfs::path part, int descriptor)
      : wanted_(std::move(wanted)), part_(std::move(part)), descriptor_(descriptor) {}
  ~SaveFile() override {
    if (descriptor_ >= 0) ::close(descriptor_);
    if (!finished_) ::unlink(part_.c_str());
  }

  void append(const bridge::Bytes& bytes) {
    write_all(descriptor_, bytes.data(), bytes.size(), "could not write the file");
  }

  void restart() {
    if (::ftruncate(descriptor_, 0) != 0 || ::lseek(descriptor_, 0, SEEK_SET) != 0) {
      throw std::runtime_error(system_error("could not start the file again"));
    }
  }

  // Makes the file under the first free name: `head`, then the parts. Answers its path.
  stdfs::path finish(const std::string& head) {
    int out = -1;
    stdfs::path target;
    for (int tried = 1; tried <= kMostNames && out < 0; ++tried) {
      target = free_name(wanted_, tried);
      // O_EXCL: an existing file (or a link placed there) is never written through.
      out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (out < 0 && errno != EEXIST) throw std::runtime_error(system_error("could not create " + target.string()));
    }
    if (out < 0) throw std::runtime_error("every name for " + wanted_.filename().string() + " is taken");
    try {
      write_all(out, head.data(), head.size(), "could not write the file");
      copy_parts(out);
      if (::fsync(out) != 0) throw std::runtime_error(system_error("could not write the file"));
      if (::close(out) != 0) {
        out = -1;
        throw std::runtime_error(system_error("could not write the file"));
      }
    } catch (...) {
      if (out >= 0) ::close(out);
      ::unlink(target.c_str());
      throw;
    }
    finished_ = true;
    ::close(descriptor_);
    descriptor_ = -1;
    ::unlink(part_.c_str());
    return target;
  }

 private:
  static void write_all(int descriptor, const void* data, std::size_t size, const char* what) {
    const auto* at = static_cast<const char*>(data);
    while (size > 0) {
      const ssize_t written = ::write(descriptor, at, size);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) throw std::runtime_error(system_error(what));
      at += written;
      size -= static_cast<std::size_t>(written);
    }
  }

  void copy_parts(int out) {
    if (::lseek(descriptor_, 0, SEEK_SET) != 0) throw std::runtime_error(system_error("could not read the parts"));
    std::vector<char> buffer(4 * 1024 * 1024);
    for (;;) {
      const ssize_t got = ::read(descriptor_, buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) throw std::runtime_error(system_error("could not read the parts"));
      if (got == 0) return;
      write_all(out, buffer.data(), static_cast<std::size_t>(got), "could not write the file");
    }
  }

  stdfs::path wanted_;
  stdfs::path part_;
  int descriptor_;
  bool finished_ = false;
};

std::uint32_t rid_of(const bridge::Request& request) {
  if (request.args.is_object() && request.args.contains("rid") && request.args["rid"].is_number_unsigned()) {
    return request.args["rid"].get<std::uint32_t>();
  }
  if (auto header = request.headers.find("rid"); header != request.headers.end()) {
    try {
      return static_cast<std::uint32_t>(std::stoul(header->second));
    } catch (const std::exception&) {
    }
  }
  throw std::invalid_argument("missing resource id `rid`");
}

// The kinds of file the page saves: backups and workbooks.
constexpr const char* kSavedKinds[] = {".json", ".xlsx"};

// A plain file name ending in one of the saved kinds: no folder, no control characters.
bool plain_save_name(const std::string& name) {
  if (name.size() < 6 || name.size() > 200 || name.front() == '.') return false;
  for (unsigned char c : name) {
    if (c < 0x20 || c == '/' || c == '\\' || c == 0x7f) return false;
  }
  for (const char* kind : kSavedKinds) {
    if (name.ends_with(kind)) return true;
  }
  return false;
}

}  // namespace

stdfs::path free_name(const stdfs::path& wanted, int tried) {
  if (tried <= 1) return wanted;
  return wanted.parent_path() / (wanted.stem().string() + "-" + std::to_string(tried) + wanted.extension().string());
}

SavePlugin::SavePlugin(SaveDialog dialog, std::function<stdfs::path()> downloads, ResourceTable& resources)
    : dialog_(std::move(dialog)), downloads_(std::move(downloads)), resources_(resources) {}

void SavePlugin::use_scope(manifest::AppFolders folders, manifest::PermissionTable permissions) {
  folders_ = std::move(folders);
  permissions_ = std::move(permissions);
}

void SavePlugin::initialise(bridge::PluginHost& host) {
  if (!folders_) folders_ = host.folders();
  if (!permissions_) permissions_ = host.context().permissions;
}

bool SavePlugin::handle(bridge::Request request, bridge::Reply& reply) {
  const std::string_view command = bridge::command_of(request.command);
  if (command == "begin") {
    begin(request, reply);
    return true;
  }
  if (command != "write" && command != "restart" && command != "finish" && command != "abort") return false;
  std::uint32_t rid = 0;
  try {
    rid = rid_of(request);
  } catch (const std::exception& error) {
    reply(bridge::Error{error.what()});
    return true;
  }
  if (command == "abort") {
    auto file = resources_.get<SaveFile>(rid);
    resources_.close(rid);
    // Given up after the writes asked before it: the hidden file goes with the last hold on it, before the answer.
    queue_.post([file = std::move(file), reply]() mutable {
      file.reset();
      reply(Json(nullptr));
    });
    return true;
  }
  auto file = resources_.get<SaveFile>(rid);
  if (!file) {
    reply(bridge::Error{"no file being saved under this id"});
    return true;
  }
  std::string head;
  if (command == "finish") {
    if (!request.args.is_object() || !request.args.contains("head") || !request.args["head"].is_string()) {
      reply(bridge::Error{"finish: `head` (text) is required"});
      return true;
    }
    head = request.args["head"].get<std::string>();
  }
  queue_.post([this, file, rid, command = std::string(command), head = std::move(head), body = std::move(request.body),
               reply]() mutable {
    try {
      if (command == "write") {
        file->append(body);
        reply(Json(nullptr));
      } else if (command == "restart") {
        file->restart();
        reply(Json(nullptr));
      } else {
        const stdfs::path path = file->finish(head);
        resources_.close(rid);
        reply(Json{{"path", path.string()}});
      }
    } catch (const std::exception& error) {
      if (command == "finish") resources_.close(rid);
      reply(save_error(error));
    }
  });
  return true;
}

void SavePlugin::begin(const bridge::Request& request, bridge::Reply reply) {
  const Json name = request.args.is_object() && request.args.contains("fileName") ? request.args["fileName"] : Json();
  if (!name.is_string() || !plain_save_name(name.get<std::string>())) {
    reply(bridge::Error{"begin: `fileName` must be a plain file name ending in .json or .xlsx"});
    return;
  }
  const std::string file_name = name.get<std::string>();
  dialog_(request.window_label, file_name, [this, file_name, reply](DialogAnswer answer) {
    if (answer.kind == DialogAnswer::Kind::cancelled) return reply(Json(nullptr));
    const bool chosen = answer.kind == DialogAnswer::Kind::chosen;
    queue_.post([this, file_name, reply, chosen, answer]() {
      try {
        stdfs::path wanted = chosen ? answer.path : downloads_() / file_name;
        if (!wanted.is_absolute() || wanted.filename().empty()) throw RefusedPlace("the chosen place is not a file");
        // The file stays the kind asked for (a backup, a workbook) whatever the user typed.
        const stdfs::path kind = stdfs::path(file_name).extension();
        if (wanted.extension() != kind) wanted += kind;
        if (!permissions_ || !folders_ || !permissions_->allows_save_path(wanted, *folders_)) {
          throw RefusedPlace("files cannot be saved in this place: " + wanted.parent_path().string());
        }
        std::error_code error;
        wanted = stdfs::weakly_canonical(wanted.parent_path(), error) / wanted.filename();
        if (error) throw std::runtime_error("the folder cannot be read: " + wanted.parent_path().string());
        if (!chosen) stdfs::create_directories(wanted.parent_path(), error);
        std::string part = (wanted.parent_path() / ("." + wanted.filename().string() + "-XXXXXX")).string();
        const int descriptor = ::mkostemp(part.data(), O_CLOEXEC);
        if (descriptor < 0) throw std::runtime_error(system_error("could not create a file in " + wanted.parent_path().string()));
        const auto rid = resources_.add(std::make_shared<SaveFile>(wanted, part, descriptor));
        reply(Json{{"rid", rid}, {"chosenBy", chosen ? "dialog" : "downloads"}});
      } catch (const std::exception& error) {
        reply(save_error(error));
      }
    });
  });
}

}  // namespace pelmora::plugins::save
