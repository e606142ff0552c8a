/*
 * Answers file commands by looking the name up in a table of closures and running the match on a
 * work queue. A path command first sends its argument through the scope and touches the disk only
 * with the path that comes back. Opening a file stores its descriptor in the resource table and
 * answers with an id; later reads, writes and seeks find the descriptor by that id and share its
 * file position. Failures travel as exceptions and become error replies in one place. A scope must
 * be given at construction or set by initialise before a path command can succeed.
 */
#include "plugins/fs/fs_plugin.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "plugins/fs/file_access.h"
#include "shell_context.h"

namespace pelmora::plugins::fs {
namespace {

using bridge::Json;
using bridge::Request;
using bridge::Response;
namespace stdfs = std::filesystem;

// The `options` argument: a JSON object in the body, or the JSON text of the `options` header.
Json options_of(const Request& request) {
  if (request.args.is_object() && request.args.contains("options") && request.args["options"].is_object()) {
    return request.args["options"];
  }
  if (auto header = request.headers.find("options"); header != request.headers.end() && !header->second.empty()) {
    // With exceptions switched off, malformed JSON gives a discarded value, which is not an
    // object, so the call goes on with empty options.
    Json parsed = Json::parse(percent_decoded(header->second), nullptr, false);
    if (parsed.is_object()) return parsed;
  }
  return Json::object();
}

// Looks in the JSON body first and in the headers second, so a raw-byte call can name its
// arguments too. A header value always comes back as text, and an absent key as null.
Json argument(const Request& request, const char* key) {
  if (request.args.is_object() && request.args.contains(key)) return request.args[key];
  if (auto header = request.headers.find(key); header != request.headers.end()) {
    return percent_decoded(header->second);
  }
  return nullptr;
}

Json option(const Json& options, const char* key) { return options.contains(key) ? options[key] : Json(); }

// A value of another type counts as absent: {"append": 1} gives the fallback, not true.
bool flag(const Json& options, const char* key, bool fallback) {
  return options.contains(key) && options[key].is_boolean() ? options[key].get<bool>() : fallback;
}

int mode_of(const Json& options) {
  return options.contains("mode") && options["mode"].is_number_integer() ? options["mode"].get<int>() : -1;
}

// The id is a number in a JSON body but text when it came from a header, so both forms are
// accepted. Text that does not start with a number makes std::stoul throw, which ends as an error
// reply.
std::uint32_t rid_of(const Request& request) {
  const Json rid = argument(request, "rid");
  if (rid.is_number_unsigned() || rid.is_number_integer()) return rid.get<std::uint32_t>();
  if (rid.is_string()) return static_cast<std::uint32_t>(std::stoul(rid.get<std::string>()));
  throw std::invalid_argument("missing resource id `rid`");
}

// What one read may take: the length asked, but no more than is left of a file, nor than one answer carries.
std::size_t readable_length(int descriptor, const Json& asked) {
  // A missing, negative or non-integer length becomes 0. The result sizes the read buffer, so it
  // is limited before anything is allocated.
  std::size_t length = asked.is_number_integer() && asked.get<std::int64_t>() > 0 ? asked.get<std::size_t>() : 0;
  length = std::min(length, bridge::kMaxRequestBytes);
  struct stat info {};
  const off_t position = ::lseek(descriptor, 0, SEEK_CUR);
  if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && position >= 0) {
    // With the position at 2 in a 4-byte file, asking for 1000 gives 2. A position past the end
    // would give a negative rest, which the inner max turns into 0 before the unsigned cast. Pipes
    // and other non-regular files keep only the request-size limit.
    length = std::min(length, static_cast<std::size_t>(std::max<off_t>(info.st_size - position, 0)));
  }
  return length;
}

// Bytes of a write: the raw body, or a list of byte values, or a text.
Bytes data_of(const Request& request) {
  // A raw body wins over `data`. With neither present the empty body is returned, so the write has
  // zero bytes.
  if (!request.body.empty() || !request.args.contains("data")) return request.body;
  const Json& data = request.args["data"];
  if (data.is_string())
    return Bytes(data.get_ref<const std::string&>().begin(), data.get_ref<const std::string&>().end());
  return data.get<Bytes>();
}

// The values are positional and must follow the member order of WriteOptions: append, create,
// create_new, mode.
WriteOptions write_options(const Json& options) {
  return {flag(options, "append", false), flag(options, "create", true), flag(options, "createNew", false),
          mode_of(options)};
}

}  // namespace

// The closures built here capture `this` and read scope_ when they run, so the table can be filled
// before initialise has supplied a scope. They also tie the table to this object's address.
FsPlugin::FsPlugin(ResourceTable& resources, std::optional<PathScope> scope)
    : resources_(resources), scope_(std::move(scope)), commands_(commands()) {}

void FsPlugin::initialise(bridge::PluginHost& host) {
  // A scope passed to the constructor is kept; the host's folders and permissions are used only
  // when there was none.
  if (!scope_) scope_.emplace(host.folders(), host.context().permissions);
}

bool FsPlugin::handle(Request request, bridge::Reply& reply) {
  auto found = commands_.find(bridge::command_of(request.command));
  // An unknown name returns false without calling reply.
  if (found == commands_.end()) return false;
  // The job owns copies of the command and reply and takes over the request, because it may run
  // after this call has returned.
  queue_.post([command = found->second, request = std::move(request), reply = reply] {
    try {
      reply(command(request));
    } catch (const std::exception& error) {
      reply(bridge::Error{error.what()});
    }
  });
  return true;
}

std::map<std::string, FsPlugin::Command, std::less<>> FsPlugin::commands() {
  // Resolves one path argument with its own base-directory option. Commands with two paths pass
  // other key names, so each path can have a different base folder.
  const auto path = [this](const Request& request, const char* key = "path", const char* base = "baseDir") {
    if (!scope_) throw std::logic_error("the file system plugin has no path scope");
    return scope_->resolve(argument(request, key), option(options_of(request), base));
  };
  const auto nothing = Response(Json(nullptr));
  // Commands on an open file go through here and do no path check of their own; the scope was
  // applied when the file was opened.
  const auto handle_of = [this](const Request& request) {
    auto handle = resources_.get<FileHandle>(rid_of(request));
    if (!handle) throw std::invalid_argument("no open file with that resource id");
    return handle;
  };
  // Listing these names in the table gives the page an error naming the command, where leaving
  // them out would make handle return false.
  const auto not_supported = [](const Request& request) -> Response {
    return bridge::Error{std::string(bridge::command_of(request.command)) + " is not supported by this program"};
  };

  return {
      {"exists", [=, this](const Request& r) -> Response { return Json(stdfs::exists(path(r))); }},
      {"mkdir",
       [=, this](const Request& r) -> Response {
         const auto folder = path(r);
         const Json options = options_of(r);
         if (flag(options, "recursive", false)) {
           stdfs::create_directories(folder);
         } else if (::mkdir(folder.c_str(), 0755) != 0) {
           fail_with_errno("failed to create folder", folder);
         }
         // mkdir's own mode is narrowed by the process umask, so a requested mode is set
         // afterwards to apply exactly. JSON has no octal numbers: 0700 arrives as 448.
         if (mode_of(options) >= 0) stdfs::permissions(folder, static_cast<stdfs::perms>(mode_of(options)));
         return nothing;
       }},
      {"read_file", [=, this](const Request& r) -> Response { return read_whole_file(path(r)); }},
      {"read_text_file",
       [=, this](const Request& r) -> Response {
         const Bytes bytes = read_whole_file(path(r));
         return Json(std::string(bytes.begin(), bytes.end()));
       }},
      {"write_file",
       [=, this](const Request& r) -> Response {
         write_whole_file(path(r), data_of(r), write_options(options_of(r)));
         return nothing;
       }},
      {"write_text_file",
       [=, this](const Request& r) -> Response {
         write_whole_file(path(r), data_of(r), write_options(options_of(r)));
         return nothing;
       }},
      {"read_dir", [=, this](const Request& r) -> Response { return directory_entries(path(r)); }},
      {"remove",
       [=, this](const Request& r) -> Response {
         const auto target = path(r);
         // This must come before either branch, since a recursive removal that stopped halfway
         // could not be undone.
         scope_->check_whole_tree(target);
         if (flag(options_of(r), "recursive", false)) {
           // remove_all reports a missing path as zero entries removed, not as an error. The test
           // makes it fail like the plain branch, and errno is set by hand because fail_with_errno
           // reads it.
           if (!stdfs::exists(stdfs::symlink_status(target))) {
             errno = ENOENT;
             fail_with_errno("failed to remove", target);
           }
           stdfs::remove_all(target);
         } else if (::remove(target.c_str()) != 0) {
           fail_with_errno("failed to remove", target);
         }
         return nothing;
       }},
      {"rename",
       [=, this](const Request& r) -> Response {
         const auto from = path(r, "oldPath", "oldPathBaseDir");
         const auto to = path(r, "newPath", "newPathBaseDir");
         scope_->check_whole_tree(from);
         scope_->check_whole_tree(to);  // a folder renamed over another one replaces it
         if (::rename(from.c_str(), to.c_str()) != 0) fail_with_errno("failed to rename to " + to.string() + ":", from);
         return nothing;
       }},
      {"copy_file",
       [=, this](const Request& r) -> Response {
         const auto from = path(r, "fromPath", "fromPathBaseDir");
         const auto to = path(r, "toPath", "toPathBaseDir");
         // Without overwrite_existing, copying onto an existing file would throw.
         stdfs::copy_file(from, to, stdfs::copy_options::overwrite_existing);
         return nothing;
       }},
      {"stat", [=, this](const Request& r) -> Response { return file_info(path(r), true); }},
      {"lstat", [=, this](const Request& r) -> Response { return file_info(path(r), false); }},
      {"truncate",
       [=, this](const Request& r) -> Response {
         const auto file = path(r);
         const Json length = argument(r, "len");
         // A missing or non-numeric `len` counts as 0, which empties the file.
         if (::truncate(file.c_str(), length.is_number() ? length.get<off_t>() : 0) != 0) {
           fail_with_errno("failed to truncate", file);
         }
         return nothing;
       }},
      {"open",
       [=, this](const Request& r) -> Response {
         const Json o = options_of(r);
         // Reading is on by default only when neither write nor append is asked: {"append": true}
         // opens without read access, and an explicit `read` overrides the default.
         const OpenOptions options{flag(o, "read", !flag(o, "write", false) && !flag(o, "append", false)),
                                   flag(o, "write", false),
                                   flag(o, "append", false),
                                   flag(o, "truncate", false),
                                   flag(o, "create", false),
                                   flag(o, "createNew", false),
                                   mode_of(o)};
         return Json(resources_.add(open_file(path(r), options)));
       }},
      {"create",
       [=, this](const Request& r) -> Response {
         // In member order: no read, write, no append, truncate, create, not create_new. An
         // existing file is therefore emptied instead of refused.
         const OpenOptions options{false, true, false, true, true, false, mode_of(options_of(r))};
         return Json(resources_.add(open_file(path(r), options)));
       }},
      {"read",
       [=, this](const Request& r) -> Response {
         auto handle = handle_of(r);
         Bytes bytes(readable_length(handle->descriptor(), argument(r, "len")));
         const ssize_t count = ::read(handle->descriptor(), bytes.data(), bytes.size());
         if (count < 0) fail_with_errno("failed to read", "open file");
         // read may return fewer bytes than the buffer holds, so the unused tail is cut off. At
         // the end of the file the answer is empty, not an error.
         bytes.resize(static_cast<std::size_t>(count));
         return bytes;
       }},
      {"write",
       [=, this](const Request& r) -> Response {
         auto handle = handle_of(r);
         const Bytes bytes = data_of(r);
         const ssize_t count = ::write(handle->descriptor(), bytes.data(), bytes.size());
         if (count < 0) fail_with_errno("failed to write", "open file");
         // The system may accept only part of the data; the count tells the caller how much was
         // taken.
         return Json(count);
       }},
      {"seek",
       [=, this](const Request& r) -> Response {
         auto handle = handle_of(r);
         const Json offset = argument(r, "offset");
         const Json whence = argument(r, "whence");
         // 1 counts from the current position, 2 from the end, and anything else, including a
         // missing value, from the start. Offset -2 with whence 2 in a 4-byte file lands on
         // position 2.
         const int from = whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : SEEK_SET;
         const off_t position = ::lseek(handle->descriptor(), offset.is_number() ? offset.get<off_t>() : 0, from);
         if (position < 0) fail_with_errno("failed to seek", "open file");
         return Json(static_cast<std::int64_t>(position));
       }},
      {"fstat", [=, this](const Request& r) -> Response { return file_info_of(handle_of(r)->descriptor()); }},
      {"ftruncate",
       [=, this](const Request& r) -> Response {
         const Json length = argument(r, "len");
         if (::ftruncate(handle_of(r)->descriptor(), length.is_number() ? length.get<off_t>() : 0) != 0) {
           fail_with_errno("failed to truncate", "open file");
         }
         return nothing;
       }},
      {"read_text_file_lines", not_supported},
      {"read_text_file_lines_next", not_supported},
      {"watch", not_supported},
      {"unwatch", not_supported},
  };
}

}  // namespace pelmora::plugins::fs
