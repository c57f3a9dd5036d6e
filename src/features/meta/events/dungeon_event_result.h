#pragma once

#include "features/modes/mode_result.h"

class ItemBox;
class Label;
class LayoutContainer;
class RewardList;
class ThreeCardPicker;
class UserNameExpBar;
class WinLose;
struct MasterDungeonEventDungeon;

// "DungeonEventDungeonResult": the pick, experience and rewards of an event dungeon's battle, and the ways on: the
// map, a retry or the event's next dungeon.
class DungeonEventDungeonResult : public ModeResult {
 public:
  Handle<Label> chapterName;
  Handle<WinLose> winLose;
  Handle<LayoutContainer> btnGrid;
  Handle<Node> btnMenu;
  Handle<Node> btnRetry;
  Handle<Node> btnNext;
  Handle<UserNameExpBar> userNameExpBar;
  Handle<ThreeCardPicker> threeCardPicker;
  Handle<RewardList> rewardList;

  Ref<MasterDungeonEventDungeon> dungeonInfo;

  void Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player, const Handle<ScenePopupController>& battleView);
  static int GetCardPickFriendPoint(int dungeonID);
  // The entries that pop up one by one after the list, taken out of `rewards`: the last of the reply first.
  static List<Value> TakePopupRewards(List<Value>& rewards);

  void Retry();
  void GoNext();

 protected:
  void OnCreate() override;
  Routine OnBattleEndComplete(Dict reply) override;
  void OnClaimRefused(const std::string& errorKey) override;

 private:
  Routine Show();
  void Finish();

  bool cardsDealt = false;
};
