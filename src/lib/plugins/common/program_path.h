#pragma once
// Where the running program's file lies and how it was started; read once, before an update replaces it.
#include <filesystem>
#include <string>
#include <vector>

namespace pelmora::plugins {

struct ProgramStart {
  std::filesystem::path file;          // the program file (never the " (deleted)" name of a replaced one)
  std::vector<std::string> arguments;  // argv, the program's name first
};

const ProgramStart& program_start();

}  // namespace pelmora::plugins
