#pragma once
// The run report: the one machine-readable view of a run, written as JSON at exit.
// Fields are only ever added; a field that does not apply yet is null, never left out.

#include "engine/host/sdl_host.h"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace gallop {
class Engine;
}

namespace gallop::app {

struct RunInfo {
  long frames = 0;                // frames run
  bool hasRender = false;         // a window host ran (render figures below apply)
  RenderStats render;             // frame times and first-frame time from the window host
  double renderMedianMs = 0.0;    // render.medianMs(), worked out where the host ran
  double renderP99Ms = 0.0;       // render.p99Ms()
  std::vector<std::string> loads; // the scenes loaded in the run, in order (the first too)
  // Start-up stages in order, with the milliseconds each took (launch to the first frame).
  std::vector<std::pair<std::string, double>> startup;
  int races = 0; // races the player's horse finished in the run
};

// Resets this process's peak resident memory, so the figure below leaves out what the
// process that launched the game used. Call first thing in main.
void resetPeakRss();
// This process's peak resident memory since resetPeakRss, in MB (one decimal).
double peakRssMb();

// Builds the report of the engine's current state.
nlohmann::json buildReport(Engine& engine, const RunInfo& info);

} // namespace gallop::app
