#pragma once
// run: sets up the engine for the options and runs the game to its end.

#include "app/options.h"

namespace gallop::app {

// Runs the game; returns the process exit code.
int run(const Options& options, Clock::time_point launch);

} // namespace gallop::app
