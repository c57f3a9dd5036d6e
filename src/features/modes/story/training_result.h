#pragma once

#include "ui/framework/fast_forward_screen.h"

class Label;
class LayoutContainer;
class TrainingDungeonGoal;
class GameView;
class WinLose;
struct GameMaster;
struct MasterTrainingDungeon;
struct UserInfo;

// "TrainingDungeonResult": the goals of a lesson one after another, met on a win, and the first clear's rewards.
// Every end is reported, so that the server closes the battle; only a first clear pays.
class TrainingDungeonResult : public FastForwardScreen {
 public:
  Handle<Label> chapterName;
  Handle<Label> userName;
  Handle<WinLose> winLose;
  Handle<LayoutContainer> btnGrid;
  Handle<Node> btnRetry;
  Handle<Node> btnNext;
  Handle<LayoutContainer> goalGrid;
  Handle<TrainingDungeonGoal> goalTemplate;

  List<Handle<TrainingDungeonGoal>> createdGoalItems;  // [optional]
  Ref<GameMaster> master;
  Ref<UserInfo> user;
  bool preCleared = false;  // the lesson had a star before this battle
  bool firstClear = false;
  float showBtnTime = 0;  // seconds of the frame clock

  // By the battle screen as the lesson ends; the screen's engine is the battle's.
  void Init(bool win, const Handle<GameView>& view, const Ref<UserInfo>& player);

  bool CanClose() override { return false; }

  void SendBattleEnd();
  void GoMenu();
  void GoNext();
  void Retry();

 protected:
  void OnCreate() override;

 private:
  Ref<MasterTrainingDungeon> Dungeon() const;
  Routine ShowResult(List<Value> rewards);
};
