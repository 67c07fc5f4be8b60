// gallop: reads the command line, then sets up and runs the game.

#include "app/options.h"
#include "app/report.h"
#include "app/run.h"
#include "app/simulate.h"

int main(int argc, char** argv) {
  const auto launch = gallop::app::Clock::now();
  gallop::app::resetPeakRss();
  gallop::app::Options options;
  if (int code = gallop::app::parseOptions(argc, argv, options); code >= 0) return code;
  if (options.simulate > 0) return gallop::app::simulate(options);
  return gallop::app::run(options, launch);
}
