/*
 * Reads the program's path and arguments from /proc on the first call and keeps them for the whole
 * run.
 */
#include "plugins/common/program_path.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace pelmora::plugins {
namespace {

ProgramStart read_program_start() {
  ProgramStart start;
  std::error_code error;
  std::string file = std::filesystem::read_symlink("/proc/self/exe", error).string();
  constexpr std::string_view kDeleted = " (deleted)";
  // Linux appends this to the link's target once the file has been unlinked or replaced.
  if (file.ends_with(kDeleted)) file.resize(file.size() - kDeleted.size());
  start.file = file;
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
  // Each argument ends in a zero byte: "app\0\0-v\0" gives "app", an empty argument and "-v".
  for (std::size_t begin = 0; begin < all.size();) {
    const std::size_t end = all.find('\0', begin);
    start.arguments.push_back(all.substr(begin, end - begin));
    if (end == std::string::npos) break;
    begin = end + 1;
  }
  if (start.arguments.empty()) start.arguments.push_back(start.file.string());
  return start;
}

}  // namespace

const ProgramStart& program_start() {
  static const ProgramStart start = read_program_start();
  return start;
}

}  // namespace pelmora::plugins
