#pragma once

#include "platform/scene/node.h"

class Gauge;
class Label;

// The stars of a whole chapter on a result screen: the template "Results/ChapterStarBar".
class ChapterStarBar : public Component {
 public:
  Handle<Label> starCount;  // "{0} / {1}"
  Handle<Label> starUp;     // "+{0}"
  Handle<Gauge> starGauge;  // [optional]
  int stars = 0;
  int maxStars = 0;

  void Init(int oldTotal, int maxTotal);
  void AddStar(int count);
};
