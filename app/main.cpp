// gallop: reads the command line, then sets up and runs the game.

#include "app/options.h"
#include "app/report.h"
#include "app/run.h"

int main(int argc, char** argv) {
  const auto launch = gallop::app::Clock::now();
  gallop::app::resetPeakRss();
  gallop::app::Options options;
  if (int code = gallop::app::parseOptions(argc, argv, options); code >= 0) return code;
  return gallop::app::run(options, launch);
}
