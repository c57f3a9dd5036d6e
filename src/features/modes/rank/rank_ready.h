#pragma once

#include "app/world_map/game_mod_menu.h"
#include "data/master/master_rank.h"

class BattleSettingSelector;
class Button;
class DungeonPreviewPanel;
class Label;
class PopupController;
class RankNumber;
struct FiddleRankInfo;
struct FiddleRankUserInfo;

// A record of the rank event as the entry screen shows it: the rank, the name and the score, or a mark that there is
// none. It shows the leader, the player and the record the player is to beat.
class RankBoxUser : public Component {
 public:
  Handle<RankNumber> rank;  // [optional]
  Handle<Label> nickname;
  Handle<Label> score;
  Handle<Node> empty;  // [optional] shown without a record
  Ref<FiddleRankUserInfo> record;
  ERankViewState viewState = ERankViewState::Ready;

  void Apply(const Ref<FiddleRankUserInfo>& info, ERankViewState state);
  void Apply(ERankViewState state) { Apply(record, state); }
  bool IsEmpty() const;
};

// "RankReady": the rank event's entry screen. It follows the event through its phases by the server's clock, shows
// the leader and the player's record, offers the day's free battle, an advert, friend points or gems to enter, and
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
  Handle<Node> mainTitle;
  Handle<Label> rankMenuTitle;
  Handle<Label> winnerTitle;
  Handle<Node> rankBoxView;
  Handle<Node> rankBoxEmpty;
  Handle<RankBoxUser> rankBoxWinner;
  Handle<RankBoxUser> rankBoxMine;
  Handle<RankBoxUser> rankBoxTarget;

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
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 protected:
  void OnFrame() override;

 private:
  Routine UpdateViewer();
  Routine UpdateFreePlayTimer();
  Routine ShowClaimed(List<Value> rewards);
  void StartRoutines();
};
