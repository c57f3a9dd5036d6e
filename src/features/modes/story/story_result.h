#pragma once

#include "ui/framework/scene_popup_controller.h"

class CardViewerSimple;
class GameView;
class ItemBox;
class Label;
class LayoutContainer;
class SkillBox;
class WinLose;
struct MasterStoryDungeon;
struct MasterStoryDungeonDungeon;
struct GameMaster;
struct UserInfo;

// "StoryDungeonResult": a stage's first-clear reward or, after a defeat, a tip; and the ways on through the book.
// Every end is reported, so that the server closes the battle; only a first clear pays.
class StoryDungeonResult : public ScenePopupController {
 public:
  Handle<Node> winGroup;
  Handle<Node> loseGroup;
  Handle<ItemBox> reward;
  Handle<WinLose> winLose;
  Handle<Label> winDesc;
  Handle<Label> loseDesc;
  Handle<CardViewerSimple> loseTipCard;
  Handle<SkillBox> loseTipSkill;
  Handle<Node> alreadyRewarded;
  Handle<LayoutContainer> btnGrid;
  Handle<Node> homeBtn;
  Handle<Node> goBookBtn;
  Handle<Node> retryBtn;
  Handle<Node> goNextBtn;
  Handle<Node> fullElixer;  // [optional]

  Handle<GameView> gv;  // [optional] set by Init
  Ref<UserInfo> user;
  Ref<MasterStoryDungeonDungeon> dungeonInfo;
  Ref<MasterStoryDungeon> msd;

  void Init(const Handle<GameView>& view, const Ref<UserInfo>& player);
  void SendResult();
  void GoToWorld();
  void GoNext();
  void Retry();
  void GoBook();
  void ApplyReward(const Dict& entry);
  bool CanClose() override { return false; }

 protected:
  void OnCreate() override;

 private:
  bool Won() const;
  void ResultShowWin(const List<Value>& rewards);
  void ResultShowLose();
  void ShowButtons();
  void RestartInPlace();
  Routine PlayAgain(Ref<GameMaster> started);
};
