#pragma once

#include "platform/scene/component.h"

class Label;
class ProgressBar;
struct MasterGuildQuest;

// The toast of the guild's quest that a deed of the player's moved: the title at the step it stood at, and the
// gauge rolling from the old progress to the new, its colour going from the weakest element's before to after.
class GuildQuestToast : public Component {
 public:
  static constexpr int kPlainColor = 3;  // `progressBarColor` holds the three elements, then a quest of one count

  Handle<Label> questName;
  Handle<Label> progress;
  Handle<ProgressBar> progressBar;
  List<Color> progressBarColor;
  Handle<Node> finishEff;  // [optional] shown once, at the step where the bar fills
  Color oldColor;
  Color newColor;
  int64_t gaugeMax = 1;  // the driver sets it and both colours before each Apply

  // `append`: the toast on show goes on with a newer change of the same quest, and rolls almost at once.
  void Apply(const Ref<MasterGuildQuest>& quest, int64_t oldValue, int64_t newValue, bool append);
  bool IsAnimating() const { return animating_; }

 private:
  bool animating_ = false;
};
