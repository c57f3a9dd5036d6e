#pragma once

#include "platform/scene/node.h"

class Label;
class Picture;

// The icon of one mastery at one level, on the mastery's own background, with the step of its effect.
class MasteryViewer : public Component {
 public:
  Handle<Picture> icon;
  Handle<Picture> background;
  Handle<Label> levelText;

  // typeIndex counts the masteries in their order (MasteryType).
  void Apply(int typeIndex, int level);
  // Levels that share an effect show the same step; level 0 shows step 0. -1 when the table has no such level.
  static int EffectStep(int typeIndex, int level);
};

// The masteries of a deck in one line: the template "Decks/Mastery"; one of them is "Decks/MasteryIcon".
class AllMasteryViewer : public Component {
 public:
  List<Handle<MasteryViewer>> viewers;

  void Apply(const List<int>& levels);  // viewer i shows mastery i
  void ShowMasteryLevel(bool show);
};
