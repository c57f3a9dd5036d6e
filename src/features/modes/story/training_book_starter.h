#pragma once

#include "ui/framework/scene_popup_controller.h"

class Label;
struct MasterStoryDungeonDungeon;

// "TrainingBookStarter": the goal of a training book's stage, shown over its battle for a moment once the loading
// cover has lifted.
class TrainingBookStarter : public ScenePopupController {
 public:
  Handle<Node> root;
  Handle<Label> title;
  Handle<Label> goal;

  void Init(const Ref<MasterStoryDungeonDungeon>& stage);
  bool CanClose() override { return false; }

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;  // the banner waits for the loading cover to lift, then shows for a while

 private:
  Routine Show();
};
