#pragma once

#include "app/world_map/game_mod_menu.h"
#include "app/world_map/tokens/game_content_token.h"
#include "data/master/pvp_seasons.h"
#include "platform/widgets/input.h"
#include "ui/framework/lists/ui_list.h"

class BattleSettingSelector;
class Button;
class CardViewerSimple;
class Gauge;
class Label;
class PvPRankItem;
class PvPRankerPopup;
class TooltipBtn;
class UserProfilePopup;
struct UserProfileCache;
class BanCardMenu;
class PvPArenaPage;
class PvPTrainingPage;
class PvPSeasonResultPopup;
struct MasterPvPInhibitorDestroyReward;
struct MasterPvPRankTier;
struct PvPRankRecord;

// One ban slot: the card banned from the player's matches, or nothing.
class UIListItemBanCard : public UIListItem<int> {
 public:
  Handle<Node> bannedCardRoot;
  Handle<Node> cardImgRoot;
  Handle<CardViewerSimple> bannedCard;
  Handle<Label> bannedCardName;  // [optional]
  Handle<Button> button;
  Handle<BanCardMenu> mom;  // [no-reflect]

  void Apply(const int& masterCardID) override;
  void ShowBanCardSelector();
};

// The ban slots of the ranked page. The list is the player's, and the server alone changes it.
class BanCardMenu : public Component {
 public:
  Handle<UIList> banCardList;
  Handle<Button> resetBtn;  // [optional]
  Ref<UserInfo> user;
  PopupListener father;  // [no-reflect]

  // Keeps exactly as many slots as the rules allow: pads with empty ones, or drops those beyond.
  void Apply(const Ref<UserInfo>& player, const PopupListener& receiver);
  void SetInteractable(bool interactable);
  void ShowBanCardSelector(int slot);
};

// The ranked tab of the PvP menu: the deck and the bans for the next match, the player's tier and the way to the next,
// the inhibitors' reward, the season's clock, and the search for an opponent.
class PvPRankedPage : public Component, public IPopupMsgListener {
 public:
  enum class State { Idle, Searching, ShowTopRank };

  Handle<ScenePopupController> father;  // [no-reflect] the menu
  Handle<BattleSettingSelector> battleSettingSelector;
  List<Handle<Node>> stateUI;  // by State
  Handle<Button> resetBanCardsBtn;
  Handle<Button> enterBtn;
  Handle<Node> enterBtnRoot;
  Handle<TooltipBtn> inhibiRewardTooltip;
  Handle<BanCardMenu> banCardMenu;
  Handle<PvPRankItem> myRankIcon;
  Handle<PvPRankItem> curTier;
  Handle<PvPRankItem> nextTier;
  Handle<Gauge> pointGauge;
  Handle<Label> inhibiDestroyLevel;
  Handle<Label> inhibiDestroyCntDescOff;
  Handle<Label> seasonTimer;
  Handle<Node> rankInfo;
  Handle<Node> waitRealEnd;
  Handle<Node> waitNextSeasonRoot;
  Handle<Label> waitRealEndTimer;
  Handle<Label> waitNextSeasonTimer;
  Handle<Label> LBStartMatchBtn;
  Handle<Label> battleSettingTitle;    // [optional]
  Handle<PvPRankerPopup> rankerPopup;  // the top rankers while that view is shown

  State curState = State::Idle;
  PvPSeasonState curSeasonState = PvPSeasonState::None;
  Ref<UserInfo> user;
  Ref<PvPSeasonInfo> curSeasonInfo;
  bool initialized = false;
  bool busy = false;
  Handle<PvPSeasonResultPopup> seasonResultPop;  // [optional] the season's result last opened
  bool selectorOpen = false;
  Map<int, List<Ref<MasterPvPInhibitorDestroyReward>>> destroyRewardMap;  // [no-reflect] keys in table order
  List<int> destroyRewardKeys;
  Handle<UserProfilePopup> curProfilePop;  // [optional] a ranker's profile while open
  bool profileAsked = false;               // a ranker's profile is on its way
  std::shared_ptr<Map<std::string, Ref<UserProfileCache>>> userProfileInfos =
      std::make_shared<Map<std::string, Ref<UserProfileCache>>>();  // [no-reflect] by the player's id

  void Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& menu);
  void OnClose();
  bool ReqClose();
  bool ProcessMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param);

  void Join();
  void Cancel();
  void ShowTopRanker();
  void ShowGameRule();
  void ShowAllRankInfos();
  void OpenMonsterInfoBox();
  void ResetBanCardList();
  void ShowBanCardSelector(int slot);
  void OnConfirm(int slot, int masterCardID);
  void ShowProfile(const Ref<PvPRankRecord>& ranker);

  void ChangeState(State state);
  void UpdatePvPRankInfo();
  void UpdateMatchBtn();
  std::string GetInhibiTooltip(int count) const;

  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  void StackingRequest(const Ref<IPopup>& popup, const Ref<RequestData>& req) override;

 private:
  void OnFrame() override;
  void OnCreate() override;
  void RefreshPlayer();
  void ApplyTopRankers();
  void ShowClimbToRanked(const Ref<PvPRankRecord>& r, const Ref<MasterPvPRankTier>& cur,
                         const Ref<MasterPvPRankTier>& next);
  void ShowInhibitors(int level, int count, int goal);
  void SendJoin();
  void OpenSeasonPopup(const std::string& scene);
  bool RecordIsOfSeason() const;
  Routine UpdatePenaltyText();
  DateTime lastLabelUpdate_;  // on the server's clock
};

// "PvPMenu": the duels, in three tabs: the arena's draft, ranked matches and sparring.
class PvPMenu : public GameModMenu {
 public:
  static constexpr int PVP_ARENA_PAGE_INDEX = 0;
  static constexpr int PVP_PAGE_INDEX = 1;
  static constexpr int PVP_TRAINING_PAGE_INDEX = 2;

  Handle<Node> pageRoot;  // the menu's own page, tabs and all
  Handle<Node> tabButtonRoot;
  List<Handle<Node>> tabButtonOn;
  List<Handle<Node>> tabButtonOff;
  List<Handle<Node>> tabPage;
  Handle<PvPArenaPage> pvpArenaPage;
  Handle<PvPRankedPage> pvpPage;
  Handle<PvPTrainingPage> pvpTrainingPage;
  Handle<Node> pvpArenaNoti;      // [optional]
  Handle<Label> pvpArenaNotiNum;  // [optional]
  int shownTab = -1;

  void Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) override;
  void SelectTab(int index);
  void SelectTab_PvPArena() { SelectTab(PVP_ARENA_PAGE_INDEX); }
  void SelectTab_PvP() { SelectTab(PVP_PAGE_INDEX); }
  void SelectTab_Training() { SelectTab(PVP_TRAINING_PAGE_INDEX); }
  void UpdateUserInfo();
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  void Close() override;
  void ReqClose() override;
  void StackingRequest(const Ref<IPopup>& popup, const Ref<RequestData>& req) override;
};

// The duels' token on the map: badges for a season reward to claim, a new season, and arena entries; the time to the
// next season while the season rests; and a glow while a search runs.
class PvPToken : public GameContentToken {
 public:
  Handle<Node> pvpSearchingEff;       // [optional]
  Handle<Node> pvpArenaSearchingEff;  // [optional]
  Handle<Node> remainRewardNoti;      // [optional]
  Handle<Node> newSeasonNoti;         // [optional]
  Handle<Node> notiIcon;              // [optional]
  Handle<Label> notiLabel;            // [optional]
  Ref<UserInfo> userInfo;
  bool clicked = false;

  void UpdateUserData(const Ref<UserInfo>& player) override;
  void OnClick() override;
  void Choose() { OnClick(); }  // the token's tap; the button's own is called OnClick too
  void ShowSearchingEff(const std::string& mode);
  void HideSearchingEff();

 protected:
  void OnCreate() override;

 private:
  Routine UpdateTimer(Ref<PvPSeasonInfo> season);
};

// A token of the duels on the map with no behaviour of its own: a touch does what any token's does.
class PvpModToken : public GameContentToken {};

// Dragged sideways, it pans the world behind the screens: the holder of the hub's world camera moves against the
// finger. An up or down drag moves nothing.
class PvpBackground : public Component, public PointerListener {
 public:
  bool TakesDrag(Vec2) override { return true; }
  void OnDrag(Vec2 delta) override;
};
