#pragma once

#include "features/modes/mode_result.h"
#include "ui/framework/lists/stock_rows.h"

class Label;
class LayoutContainer;
class UIList;
class UserNameExpBar;
class WinLose;
struct MasterOutpostDungeon;

// A reward of the battle: its icon, its name and how much.
class UIListItemBattleReward : public UIListItemReward {
 public:
  Handle<Label> amount;

  void Apply(const Ref<GeneralReward>& reward) override;
};

// "OutpostResult": the stars, experience and rewards of a campaign battle, and the ways on: the map, a retry, the next
// dungeon or the chapter's clear.
class OutpostResult : public ModeResult {
 public:
  Handle<Label> chapterName;
  Handle<UserNameExpBar> userNameExpBar;
  Handle<WinLose> winLose;
  Handle<UIList> rewardList;  // the battle's rewards, a row each
  Handle<LayoutContainer> btnGrid;
  Handle<Node> btnMenu;
  Handle<Node> btnRetry;
  Handle<Node> btnNext;
  Handle<Node> btnChapterClear;

  bool preCleared = false;  // the dungeon had a star before this battle

  void Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player, const Handle<ScenePopupController>& battleView);
  static int GetCardPickFriendPoint(int dungeonID, int hardLevel);

  void Retry();
  void GoNext();
  void OnChapterClear();

 protected:
  void OnCreate() override;
  Routine OnBattleEndComplete(Dict reply) override;

 private:
  Routine Show();
  Routine AskForReview(float multiplier);
  void ShowButtons();
  Ref<MasterOutpostDungeon> Dungeon() const;
};
