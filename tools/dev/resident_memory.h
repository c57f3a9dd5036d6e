#pragma once

#include "base/base.h"

// What resident memory did over a long stretch of play, and whether it looks like a leak.
namespace ResidentWatch {

// The memory this process holds in RAM, in megabytes (VmRSS of /proc/self/status); 0 where that cannot be read.
double ResidentMegabytes();

struct Verdict {
  double startMB = 0;
  double peakMB = 0;
  double endMB = 0;
  // What the samples after the warm-up grew by over their stretch, along the straight line that fits them best.
  double growthMB = 0;
  bool judged = false;  // too few samples say nothing either way
  bool leak = false;
  std::string why;
};

// Samples taken `secondsApart` from one another, the first as play begins. The warm-up, while the caches of art,
// glyphs and tables fill and new screens are first seen, is the first quarter of them or their first five minutes,
// whichever is longer; what follows may wander up and down as screens come and go, but a leak climbs. It is called one
// when the best line through the samples after the warm-up climbs by more than 32 MB or a tenth of where it began,
// whichever is more. Fewer than six samples after the warm-up are not judged.
Verdict Judge(const List<double>& megabytes, double secondsApart);

}  // namespace ResidentWatch
