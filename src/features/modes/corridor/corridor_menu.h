#pragma once

#include "app/world_map/game_mod_menu.h"
#include "app/world_map/tokens/game_content_token.h"
#include "ui/framework/lists/ui_list.h"

class CardViewerSimple;
class DungeonPreviewPanel;
class ItemBox;
class Label;
class LayoutContainer;
class Sprite;
class TRSlotItem;
class TooltipBtn;
struct CardInfo;
struct CorridorDungeonInfo;
struct GeneralReward;
struct MasterCorridor;
struct UserEventRankInfo;

// A distance reward of a battle's end: "40km" and what it paid.
struct CorridorDungeonReward : Object {
  int Distance = 0;
  Ref<GeneralReward> Reward;

  std::string GetName() const;
};

// How a distance has gone for everyone this season.
struct CorridorDungeonRecord : Object {
  int MasterID = -1;
  int Distance = 0;
  int64_t ClearCnt = 0;
  int64_t TotalLevel = 0;

  double GetAvgLv() const;
};

// A placeholder of a companion place not filled yet, of the tier it asks for.
Ref<CardInfo> CorridorPlaceholder(int tier);
bool IsCorridorPlaceholder(const Ref<CardInfo>& card);
// The record's season, none before the player has one.
Ref<MasterCorridor> CorridorSeasonOf(const Ref<UserInfo>& user);

// A card of the corridor deck: a season's hero, a companion, or an empty place of a tier.
class UIListItem_CorridorCard : public UIListItem<Ref<CardInfo>> {
 public:
  Handle<Node> empty;      // [optional]
  Handle<Node> changeBtn;  // [optional]
  Handle<CardViewerSimple> cv;
  Handle<Label> gradeLB;  // [optional]
  bool changeFixedCardColor = false;
  Handle<Node> trSkillLockedRoot;             // [optional]
  List<Handle<TRSlotItem>> trSkillSlotItems;  // [optional]
  Handle<Node> CurTrSkillRoot;                // [optional]
  Handle<Label> trSkillName;                  // [optional]
  Handle<Sprite> trSkillIcon;                 // [optional]

  void Apply(const Ref<CardInfo>& card) override;
  void ApplyTrSkillSlotItems(std::function<void(int, int)> clicked, std::function<int(int)> index);
  void OnChange();
  void OnPressCard();
};

class UIListItem_CorridorReward : public UIListItem<Ref<CorridorDungeonReward>> {
 public:
  Handle<Label> title;
  Handle<ItemBox> reward;

  void Apply(const Ref<CorridorDungeonReward>& entry) override;
};

// The corridor: the deck of the season, the distance walked and ten ahead with their prizes, the standings, and the
// way on.
class CorridorDungeonMenu : public GameModMenu {
 public:
  Handle<DungeonPreviewPanel> dungeonPreviewPanel;
  Handle<Label> distance;
  Handle<Label> timer;
  Handle<Label> enterTimer;
  Handle<Label> score;
  Handle<Label> rank;
  Handle<Label> totalLevel;
  Handle<Node> enterBtn;
  Handle<Node> editDeckBtn;
  List<Handle<ItemBox>> rewards;
  Handle<LayoutContainer> rewardGrid;  // [optional]
  Handle<UIList> cardList;
  Handle<TooltipBtn> levelBuffTooltip;  // [optional]
  Handle<Node> cardPopPos;              // [optional]
  Handle<Node> prevBtn;
  Handle<Node> nextBtn;
  Handle<Node> highlightRewardRoot;
  Handle<ItemBox> highlightReward;
  Handle<Label> highlightDist;
  int firstDist = 0;
  int curDist = 0;
  int oldCurDist = -1;
  int battleSettingIdx = 0;
  List<int> additionalCardIDs;
  Ref<MasterCorridor> mcd;
  bool cardShowStart = false;
  bool loadingBuildingPop = false;
  Handle<ScenePopupController> curPop;  // [optional] the deck pop-up while it is open
  bool firstFetch = false;

  static inline double CorridorDungeonTopRankInfoTimeStamp = -1;
  static Ref<UserEventRankInfo>& CorridorDungeonRankInfos();
  static inline List<Ref<CorridorDungeonRecord>> CorridorDungeonRecords;

  void Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) override;
  void UserInfoUpdated();
  void UpdateUI();
  void UpdateRankUI();
  void EnterDungeon();
  void StartBattle();
  void ShowDeckBuilding();
  void Next();
  void Prev();
  void ShowTargetCardList();
  void ShowRank();
  void ShowRankRewards();
  void ShowGameRule();
  void ShowCardInfo(const Handle<UIListItem_CorridorCard>& row);  // a pressed card of the deck, in its box
  void HideCardInfo();
  void Close() override;
  void FetchRankRecord();
  void FetchDungeonRecord();
  // The same for a season row and a distance, with the menu that the reply redraws when it still stands.
  static void FetchDungeonRecord(const Ref<UserInfo>& user, const Ref<MasterCorridor>& mcd, int firstDist,
                                 const Handle<CorridorDungeonMenu>& self);
  Routine UpdateTimer();
  Routine UpdateEnterTimer();

  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 protected:
  void OnEnable() override;

 protected:
  bool CoveredBy(const std::string& sceneName) override;
  void OnUncovered() override;

 private:
  void ShowMonsters(const CorridorDungeonInfo& state);
  void ShowRewards();
  void ShowMarkedReward();
};

// The corridor on the map: hidden without a running season, counting down, with a mark while it may be walked.
class CorridorDungeonToken : public GameContentToken {
 public:
  Handle<Node> newNoti;  // [optional]
  Handle<Label> timer;   // [optional]
  Ref<UserInfo> user;

  void UpdateUserData(const Ref<UserInfo>& player) override;
  Routine UpdateTimer();

 protected:
  void OnCreate() override;
};
