#pragma once

#include "ui/widgets/localized_component.h"

class Label;
class TooltipBtn;
class Widget;

// A player's stars: one for each grade of each hero they own, and the transcendence stars beside them. A touch says
// what they count.
class UserStarCountViewer : public LocalizedComponent {
 public:
  Handle<TooltipBtn> starTooltip;
  Handle<Widget> starCountRoot;
  Handle<Widget> trStarCountRoot;
  Handle<Label> starCountLB;
  Handle<Label> trStarCountLB;
  int starCount = std::numeric_limits<int>::min();  // never applied
  int trStarCount = std::numeric_limits<int>::min();

  void Apply(int stars, int trStars);
  void UpdateTooltip();
  void OnLocalize() override { UpdateTooltip(); }
};
