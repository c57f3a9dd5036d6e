#pragma once

#include "features/modes/mode_result.h"

class ItemBox;
class Label;
class LayoutContainer;
class RewardList;
struct RewardData;
class ThreeCardPicker;
class UserNameExpBar;
class WinLose;
struct MasterDungeonEventDungeon;

// What the result screens of an event dungeon's battle share: the dungeon's name, the end call, the reward pop-ups and
// the ways on: the map, a retry or the event's next dungeon, once it is open.
class DungeonEventDungeonResultBase : public ModeResult {
 public:
  Handle<Label> chapterName;
  Handle<WinLose> winLose;
  Handle<LayoutContainer> btnGrid;
  Handle<Node> btnMenu;
  Handle<Node> btnRetry;
  Handle<Node> btnNext;

  Ref<MasterDungeonEventDungeon> dungeonInfo;

  virtual void Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player,
                    const Handle<ScenePopupController>& battleView);
  // The entries that pop up one by one after the list, taken out of `rewards`: the last of the reply first.
  static List<Value> TakePopupRewards(List<Value>& rewards);
  // Whether the event's dungeon after `dungeon` is open by its date: the next button's rule.
  static bool NextIsOpen(const MasterDungeonEventDungeon& dungeon);

  void Retry();
  void GoNext();

 protected:
  void OnCreate() override;
  // The reply's rewards for the player, with the pop-up entries taken out, and its player copied in.
  Ref<RewardData> TakeReply(Dict& reply, List<Value>& popups);
  Routine ShowPopups(List<Value> popups);
  void Finish();
};

// "DungeonEventDungeonResult": the pick, experience and rewards of an event dungeon's battle.
class DungeonEventDungeonResult : public DungeonEventDungeonResultBase {
 public:
  Handle<UserNameExpBar> userNameExpBar;
  Handle<ThreeCardPicker> threeCardPicker;
  Handle<RewardList> rewardList;

  void Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player,
            const Handle<ScenePopupController>& battleView) override;
  static int GetCardPickFriendPoint(int dungeonID);

 protected:
  Routine OnBattleEndComplete(Dict reply) override;
  void OnClaimRefused(const std::string& errorKey) override;

 private:
  Routine Show();

  bool cardsDealt = false;
};

// "DungeonEventDungeonSimpleResult", the lighter result that a dungeon's own result scene holds: won or lost, the
// first clear's reward as it stood before the battle, the reward pop-ups and the ways on. It claims as it opens.
class DungeonEventDungeonSimpleResult : public DungeonEventDungeonResultBase {
 public:
  Handle<ItemBox> firstClearReward;
  Handle<Node> WinRoot;
  Handle<Node> LoseRoot;

  void Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player,
            const Handle<ScenePopupController>& battleView) override;

 protected:
  Routine OnBattleEndComplete(Dict reply) override;
};
