#pragma once

#include "ui/framework/scene_popup_controller.h"

class DungeonPreviewPanel;
class ItemBox;
class Label;
class LayoutContainer;
class PlaySfx;
struct GameMaster;
struct GeneralReward;
struct MasterTrainingDungeon;
struct UserInfo;

// A goal of a lesson, met or still open.
class TrainingDungeonGoal : public Component {
 public:
  Handle<Label> desc;
  Handle<Node> check;
  Handle<PlaySfx> sfx;  // [optional] as the row comes in

  void Init(const std::string& goalKey, bool cleared);
};

// A first-clear reward of a lesson, ticked once it has been paid.
class TrainingDungeonReward : public Component {
 public:
  Handle<ItemBox> item;
  Handle<Node> check;

  void Init(const Ref<GeneralReward>& reward);
  void UpdateUI(bool cleared);
};

// "TrainingDungeonReady": the entry screen of a lesson on a chapter's road, with its monsters, goals and first-clear
// rewards. The lesson brings its own deck. The result's messages pass up through it to the chapter menu.
class TrainingDungeonReady : public ScenePopupController {
 public:
  Handle<DungeonPreviewPanel> dungeonPreviewPanel;
  Handle<LayoutContainer> rewardGrid;
  Handle<LayoutContainer> goalGrid;
  Handle<TrainingDungeonGoal> goalTemplate;
  Handle<TrainingDungeonReward> rewardTemplate;

  Ref<UserInfo> user;
  Ref<MasterTrainingDungeon> dungeon;
  List<Handle<TrainingDungeonReward>> createdRewardItems;  // [optional]
  List<Handle<TrainingDungeonGoal>> createdGoalItems;      // [optional]

  using ScenePopupController::Open;
  void Open(const Ref<UserInfo>& player, const Ref<MasterTrainingDungeon>& row);
  void OnGameStart();

  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  void ReqClose() override;

 protected:
  void OnCreate() override;
  bool CoveredBy(const std::string& sceneName) override;
};
