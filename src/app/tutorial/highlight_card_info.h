#pragma once

#include "base/base.h"

// From its time in a lesson's film on, the home table's cards that these patterns name are marked.
struct HighlightCardInfo : Object {
  float Time = 0;  // seconds of the film
  List<std::string> Cards;
};
