#pragma once

#include "features/modes/pick_result.h"
#include "ui/framework/scene_popup_controller.h"

class BattleSettingSelector;
class DungeonPreviewPanel;
class FriendSelector;
class Label;
class LayoutContainer;
class Picture;
class RewardList;
class ThreeCardPicker;
class TooltipBtn;
class UIList;
class UserNameExpBar;
class WinLose;
struct MasterInvasion;
struct MasterOutpostDungeon;
struct UserBase;

// "InvasionNormalBattleReady": the entry screen of one of the invasion's normal dungeons, by its place among the
// player's dealt dungeons: what awaits, the invasion's buff, the price, the basic reward and the day's first win, a
// deck and a helper, and the way in.
class InvasionNormalBattleReady : public ScenePopupController {
 public:
  Handle<Label> enterPrice;
  Handle<BattleSettingSelector> battleSettingSelector;
  Handle<FriendSelector> friendSelector;
  Handle<DungeonPreviewPanel> dungeonPreviewPanel;
  Handle<TooltipBtn> dungeonBuffDesc;  // [optional]
  Handle<Picture> dungeonBuffIcon;     // [optional]
  Handle<UIList> dailyFirstRewards;
  Ref<UserInfo> user;
  Ref<MasterOutpostDungeon> dungeon;
  Ref<MasterInvasion> mi;
  Ref<UserBase> lastSelectedFriend;
  int idx = 0;

  // What the furthest cleared campaign dungeon pays for each stamina point, times the invasion's price.
  static std::pair<int, int> BasicReward(const UserInfo& player, int price);  // card experience, gold

  using ScenePopupController::Open;
  void Open(const Ref<UserInfo>& player, int dungeonIndex);
  void UpdateUI();
  void OnGameStart();
  void SendBattle();
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  void ReqClose() override;

 protected:
  bool CoveredBy(const std::string& sceneName) override;
};

// "InvasionNormalBattleResult": a normal battle's pick, experience and rewards, the day's first win in a pop-up of
// its own, and the ways on: the map, a retry, or the next dungeon (the boss after the last).
class InvasionNormalBattleResult : public PickResult {
 public:
  // The price of changing the pick's cards: the invasion's base and its share of the entry price.
  static int GetCardPickFriendPoint(const MasterInvasion& invasion);

  void Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player, const Handle<ScenePopupController>& battleView);
  void Retry();
  void GoNext();

 protected:
  int PickPrice() const override;
  bool AsksForReview() const override { return false; }
  bool IsPopupReward(const Value& entry) const override;
  Routine ShowPopups(List<Value> popups) override;
  void ShowWays() override;
  void AfterWays() override;
};
