#pragma once

#include "features/modes/mode_result.h"

class Label;
class LayoutContainer;
class RewardList;
class ThreeCardPicker;
class UserNameExpBar;
class WinLose;
struct MasterMonsterDungeonDungeon;

// "MonsterDungeonResult": the stars, the pick, experience and rewards of a monster dungeon's battle, and the ways on:
// the map, a retry or the dungeon's next battle.
class MonsterDungeonResult : public ModeResult {
 public:
  Handle<Label> chapterName;
  Handle<UserNameExpBar> userNameExpBar;
  Handle<WinLose> winLose;
  Handle<ThreeCardPicker> threeCardPicker;
  Handle<RewardList> rewardList;
  Handle<LayoutContainer> btnGrid;
  Handle<Node> btnMenu;
  Handle<Node> btnRetry;
  Handle<Node> btnNext;

  void Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player, const Handle<ScenePopupController>& battleView);
  static int GetCardPickFriendPoint(int dungeonID);

  void Retry();
  void GoNext();

 protected:
  void OnCreate() override;
  Routine OnBattleEndComplete(Dict reply) override;
  void OnClaimRefused(const std::string& errorKey) override;

 private:
  Routine Show();
  Ref<MasterMonsterDungeonDungeon> Dungeon() const;

  bool cardsDealt = false;
};
