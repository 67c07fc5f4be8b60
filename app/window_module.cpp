#include "app/window_module.h"

#include <cstring>
#include <dlfcn.h>
#include <iostream>
#include <string_view>
#include <unistd.h>

namespace gallop::app {

namespace {

using RunWindow = void (*)(Engine*, const SdlHostOptions*, WindowRunResult*);
using DataFolder = void (*)(std::filesystem::path*);

struct Module {
  void* handle = nullptr;
  RunWindow run = nullptr;
  DataFolder dataFolder = nullptr;
  std::string error; // why it could not be loaded ("" once loaded)
};

Module g_module;

// The module's file: beside the binary itself (never a path from the environment).
std::string modulePath() {
  char exe[4096];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "libgallop_window.so";
  std::string path(exe, static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  return path.substr(0, slash == std::string::npos ? 0 : slash + 1) + "libgallop_window.so";
}

Module& module() {
  if (g_module.handle || !g_module.error.empty()) return g_module;
  const std::string path = modulePath();
  g_module.handle = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!g_module.handle) {
    const char* why = ::dlerror();
    g_module.error =
        "cannot load the window module " + path + " (" + (why ? why : "unknown reason") + ")";
    return g_module;
  }
  g_module.run = reinterpret_cast<RunWindow>(::dlsym(g_module.handle, "gallopRunWindow"));
  g_module.dataFolder = reinterpret_cast<DataFolder>(::dlsym(g_module.handle, "gallopDataFolder"));
  if (!g_module.run || !g_module.dataFolder) {
    g_module.error = "the window module " + path + " lacks its entry points";
    ::dlclose(g_module.handle);
    g_module.handle = nullptr;
  }
  return g_module;
}

// Loads the module before main for every run that may open a window, as the libraries it
// links were loaded when they were linked into the binary: a window's start-up is not made
// to wait for them. Runs that never open one (--headless, --simulate, --help) skip it; any
// run that needs it after all loads it when it gets there.
[[gnu::constructor]] void preloadForWindow(int argc, char** argv, char** /*envp*/) {
  for (int i = 1; i < argc && argv[i]; ++i) {
    const std::string_view a = argv[i];
    if (a == "--headless" || a == "--help" || a == "-h" || a.starts_with("--simulate")) return;
  }
  (void)module();
}

} // namespace

WindowRunResult runWindowHost(Engine& engine, const SdlHostOptions& options) {
  WindowRunResult result;
  Module& m = module();
  if (!m.run) {
    std::cerr << "gallop: " << m.error << "\n";
    result.code = 2;
    return result;
  }
  m.run(&engine, &options, &result);
  return result;
}

std::filesystem::path platformDataFolder() {
  Module& m = module();
  if (!m.dataFolder) {
    std::cerr << "gallop: " << m.error << "; the store cannot be placed in the data folder\n";
    return {};
  }
  std::filesystem::path folder;
  m.dataFolder(&folder);
  return folder;
}

} // namespace gallop::app
