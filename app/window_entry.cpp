// The entry points of the window module (see app/window_module.h). Built into the module
// only; the binary finds these by name once it has loaded the module.

#include "app/window_module.h"
#include "engine/host/data_folder.h"

extern "C" {

// Runs the SDL host over `engine` with `options`, filling `result`.
[[gnu::visibility("default")]] void gallopRunWindow(gallop::Engine* engine,
                                                    const gallop::SdlHostOptions* options,
                                                    gallop::app::WindowRunResult* result) {
  gallop::SdlHost host;
  result->code = host.run(*engine, *options);
  result->stats = host.stats();
  result->medianMs = result->stats.medianMs();
  result->p99Ms = result->stats.p99Ms();
}

// The platform's data folder, into `out`.
[[gnu::visibility("default")]] void gallopDataFolder(std::filesystem::path* out) {
  *out = gallop::appDataFolder();
}
}
