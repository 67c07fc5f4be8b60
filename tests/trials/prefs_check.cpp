// prefs_check FILE: reads a store without changing anything and prints its values, one a
// line ("int KEY VALUE" or "string KEY VALUE"). Exits 1 with the reason when the file is not
// a whole store, 3 when it is missing. The crash trial uses it after every kill.

#include "engine/prefs/atomic_file.h"
#include "engine/prefs/prefs.h"

#include <cstdio>
#include <string>
#include <variant>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: prefs_check FILE\n");
    return 2;
  }
  gallop::FileRead file = gallop::readWholeFile(argv[1], gallop::Prefs::MaxFileBytes);
  if (file.status == gallop::FileRead::Status::Missing) return 3;
  if (file.status != gallop::FileRead::Status::Ok) {
    std::printf("unreadable %s\n", file.reason.c_str());
    return 1;
  }
  gallop::Prefs::Parsed r = gallop::Prefs::parse(file.bytes);
  if (!r.ok || !r.skipped.empty()) {
    std::printf("corrupt %s\n", r.ok ? "values skipped" : r.reason.c_str());
    return 1;
  }
  for (const auto& [key, value] : r.values) {
    if (const int* i = std::get_if<int>(&value))
      std::printf("int %s %d\n", key.c_str(), *i);
    else
      std::printf("string %s %s\n", key.c_str(), std::get<std::string>(value).c_str());
  }
  return 0;
}
