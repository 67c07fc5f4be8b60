// gallop: reads the command line, then sets up and runs the game.

#include "app/options.h"
#include "app/report.h"
#include "app/run.h"
#include "app/simulate.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

int main(int argc, char** argv) {
  const auto launch = gallop::app::Clock::now();
#if defined(__GLIBC__)
  // Blocks of 128 KiB and more (the driver's textures and buffers, mesh arrays) are mapped
  // on their own and go back to the system when freed. glibc would otherwise raise this
  // threshold at the first such free and keep later big blocks in the heap, which seldom
  // shrinks. A fixed threshold also fixes the trim threshold: at 4 MiB the heap's top is not
  // handed back and taken again every frame.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024);
#endif
  gallop::app::resetPeakRss();
  gallop::app::Options options;
  if (int code = gallop::app::parseOptions(argc, argv, options); code >= 0) return code;
  if (options.simulate > 0) return gallop::app::simulate(options);
  return gallop::app::run(options, launch);
}
