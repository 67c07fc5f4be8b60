#pragma once
// Runs the gallop binary with arguments and reads its JSON report.

#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace gallop::test {

struct BinaryResult {
  int code = -1;
  std::string out; // what the command printed
};

// Runs a whole shell command line and captures what it prints on standard output.
inline BinaryResult runCommand(const std::string& cmd) {
  BinaryResult r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  while (size_t n = fread(buf.data(), 1, buf.size(), p))
    r.out.append(buf.data(), n);
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Runs the binary with arguments (already shell-quoted), stdout and stderr together.
inline BinaryResult runBinary(const std::string& args) {
  return runCommand(std::string(GALLOP_BINARY) + " " + args + " 2>&1");
}

// A fresh folder for one test's files, removed with the object.
struct TempDir {
  std::filesystem::path path;
  explicit TempDir(const std::string& tag) {
    path = std::filesystem::temp_directory_path() /
           ("gallop-" + tag + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string file(const char* name) const { return (path / name).string(); }
};

// The report a run wrote, or a discarded value.
inline nlohmann::json readReport(const std::string& file) {
  std::ifstream in(file);
  return nlohmann::json::parse(in, nullptr, false);
}

} // namespace gallop::test
