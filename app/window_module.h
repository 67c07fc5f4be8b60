#pragma once
// The windowed half of the game — the SDL host, the renderer and the sound device — is built
// as a module of its own (libgallop_window.so, beside the binary). A windowed run loads it as
// the process starts, as a linked library would be; a headless run and the simulator never
// do, so they load none of SDL's libraries (a dozen milliseconds of a headless run).

#include "engine/host/sdl_host.h"

#include <filesystem>
#include <string>

namespace gallop::app {

// What a windowed run hands back: the host's figures, with the two a report derives.
struct WindowRunResult {
  int code = 0;          // the host's exit code
  RenderStats stats;     // frame times and first-frame time
  double medianMs = 0.0; // stats.medianMs()
  double p99Ms = 0.0;    // stats.p99Ms()
};

// Runs the game in a window (see SdlHost::run). Without the module it prints why and
// returns exit code 2, as for any window that cannot open.
WindowRunResult runWindowHost(Engine& engine, const SdlHostOptions& options);

// The platform's data folder for the store (see appDataFolder); loads the module if needed.
// Empty (and said why) when the module cannot be loaded.
std::filesystem::path platformDataFolder();

} // namespace gallop::app
