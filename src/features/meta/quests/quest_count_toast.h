#pragma once

#include "ui/framework/scene_popup_controller.h"

class Label;
class ProgressBar;
struct MasterQuest;

// The toast of a task whose count has risen: its heading and text, and the count rolling from the old to the new.
class QuestCountToast : public Component {
 public:
  Handle<Label> prefix;
  Handle<Label> desc;
  Handle<Label> progress;
  Handle<ProgressBar> progressBar;
  Handle<Node> finishEff;  // [optional] shown when the bar fills

  // `append`: the toast on show goes on with a newer count of the same task, and rolls almost at once.
  void Apply(const Ref<MasterQuest>& quest, int64_t oldVal, int64_t newVal, bool append);
  bool IsAnimating() const { return animating; }

 private:
  bool animating = false;
};
