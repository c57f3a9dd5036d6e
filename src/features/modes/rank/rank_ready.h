#pragma once

#include "app/world_map/game_mod_menu.h"
#include "data/master/master_rank.h"
#include "features/modes/rank/rank_boxes.h"

class BattleSettingSelector;
class Button;
class DungeonPreviewPanel;
class Label;
class PopupController;
class SlidePanel;
struct FiddleRankInfo;

// "RankReady": the rank event's entry screen. It follows the event through its phases by the server's clock, shows
// the leader and the player's record, offers the day's free battle, an advert, friend points or diamonds to enter, and
// the reward once the ranks are settled.
class RankReady : public GameModMenu {
 public:
  Handle<Label> title;
  Handle<Label> subTitle;
  Handle<Label> ruleDesc;
  Handle<Label> friendPointPrice;
  Handle<Label> cashPrice;
  Handle<PopupController> rankEnterPopup;
  Handle<Button> enterBtn;
  Handle<Button> rewardClaimBtn;
  Handle<Button> freePlayBtn;
  Handle<Node> noRewardBtn;
  Handle<Node> rankListBtn;  // [optional]
  Handle<Label> timer;
  Handle<Label> buttonTimer;
  Handle<Label> freePlayLabel;
  Handle<Label> freePlayTimer;
  Handle<Node> mainTimer;
  Handle<Label> mainTimerDesc;
  Handle<Label> mainTimerTime;
  Handle<BattleSettingSelector> battleSettingSelector;
  Handle<DungeonPreviewPanel> dungeonPreviewPanel;
  Handle<Node> rankReadyView;
  Handle<Node> rankMainView;
  Handle<Node> topEffect;       // the shine over a running or closed event
  Handle<Label> labelShowRank;  // laid out with the screen; nothing here writes it
  Handle<Node> mainTitle;
  Handle<Node> rankMenuTitleBg;  // [optional]
  Handle<Label> rankMenuTitle;
  Handle<Label> winnerTitle;
  Handle<Node> rankBoxView;
  Handle<Node> firstRankBoxView;  // in place of the usual boxes while the player leads
  Handle<Node> rankBoxEmpty;
  Handle<RankBoxWinner> rankBoxWinner;
  Handle<RankBoxUser> rankBoxMine;
  Handle<RankBoxUser> rankBoxTarget;
  Handle<RankBoxUser> firstRankBoxMine;
  Handle<RankBoxUser> firstRankBoxTarget;
  Handle<SlidePanel> slider;       // the drawer of the rules
  Handle<Widget> ruleBg;           // the rules' background, whose height is how far the drawer opens
  List<Color> colorRankViewLabel;  // the timers' colours by phase

  // The phase last shown and the ranking last fetched outlive the screen.
  static inline ERankViewState rankViewState = ERankViewState::Ready;
  static inline Ref<FiddleRankInfo> rankInfo;

  Ref<MasterRank> masterRank;
  std::string currency;  // of the entry being made: "FriendPoint", "Cash", or none for a free one

  void Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) override;
  ERankViewState GetRankViewState(const MasterRank& event) const;
  void ChangeRankView(ERankViewState state);
  void FetchRankInfo(int rankID, std::function<void()> onFetched);
  void UpdateRankInfo();
  void UpdateRankBoxView(ERankViewState state);
  void OpenRankEnterPopup();
  void ShowTopRankViewPopup();
  void OpenRewardPopup();
  void ShowPreSeason();
  void StartBattleByAd();
  void StartBattleFriendPoint();
  void StartBattleCash();
  void StartBattle();
  void SendBattleStartPacket();
  void ClaimReward();

  void Close() override;
  void ReqClose() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 protected:
  void OnFrame() override;

 private:
  Routine UpdateViewer();
  Routine UpdateFreePlayTimer();
  Routine ShowClaimed(List<Value> rewards);
  void StartRoutines();
  void ShowRules(const std::string& key);
  void ShowNoEvent();
  Color PhaseColor(ERankViewState state) const;
  List<Handle<RankBoxUser>> UserBoxes() const;
};
