#pragma once

#include "app/world_map/game_mod_menu.h"
#include "app/world_map/tokens/game_content_token.h"
#include "ui/framework/lists/ui_list.h"

class ItemBox;
class Picture;
class Label;
class ScrollView;
class Sprite;
class TooltipBtn;
class TrialTowerSeasonEndRewardPopup;
struct GeneralReward;
struct MasterTrialTower;
struct MasterTrialTowerReward;
struct TrialTowerRankRecord;

// A grade reward of the season: the grade that earns it, what it is, and whether it was received.
class UIListItemTrialTowerReward : public UIListItem<Ref<MasterTrialTowerReward>> {
 public:
  Handle<Label> title;
  Handle<Label> valueLB;
  Handle<Sprite> reward_sprite;
  Handle<Picture> reward_tex;  // [optional] an icon of the shop's, for one the sprite's atlas lacks
  Handle<Node> rewardedRoot;
  Handle<Node> showRealRewardEff;  // [optional]
  Handle<Node> rewardRoot;
  Handle<TooltipBtn> tooltip;  // [optional]
  Handle<ItemBox> realReward;

  void Apply(const Ref<MasterTrialTowerReward>& reward) override;
  void UpdateUserInfo(const Ref<UserInfo>& player);
  // Shows what the battle gave for this row: the row's own reward, or what came out of its box.
  Routine OpenRandomBox(Ref<GeneralReward> real, float delay);

 protected:
  void OnCreate() override;
};

// The trial tower's menu: the season's monsters and rules, the player's best and rank, the grade rewards, and the ways
// to the ready screen, the rank board and the rank rewards.
class TrialTowerMenu : public GameModMenu {
 public:
  Handle<Label> curTrialHighestScore;
  Handle<Label> curTrialRank;
  Handle<Label> dungeonElementDesc;
  Handle<Label> dungeonBuffDesc;
  Handle<Label> timer;
  Handle<UIList> rewardList;
  Handle<Node> enterBtn;
  Handle<Node> waitForNextSeason;
  Handle<ScrollView> scrollView;
  Handle<Node> cardPopPos;  // [optional]
  Ref<MasterTrialTower> info;
  Handle<TrialTowerSeasonEndRewardPopup> newSeasonStartPop;  // [optional] while it is open
  bool seasonEndPopLoading = false;                          // from the request until the pop-up is open
  float offsetY = 270, distance = 900, duration = 1;
  float rankOffsetY = 270, rankDistance = 900, rankDuration = 1;
  float oriOffsetY = -320, oriDistance = 1900, returnDuration = 0.5f;

  void Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) override;
  void UpdateUI();
  void UpdateUIBySeasonState();
  void OpenTrialTowerReady();
  void OpenTrialTowerRankBoard();
  void ShowGameRule();
  void ShowRankRewardInfo();
  void ShowCard();
  void ReqSeasonEndReward();
  Routine UpdateTimer();

  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  void CloseChild();
};

// The tower on the map: a notice of an unclaimed season reward with its time left, and a badge until the season's
// first climb.
class TrialTowerToken : public GameContentToken {
 public:
  Handle<Node> floatings;         // [optional]
  Handle<Node> remainRewardNoti;  // [optional]
  Handle<Node> notiIcon;          // [optional]
  Handle<Label> notiLabel;        // [optional]
  bool clicked = false;

  void UpdateUserData(const Ref<UserInfo>& player) override;
  void OnClick() override;
  Routine UpdateTimer(Ref<MasterTrialTower> season);
};
