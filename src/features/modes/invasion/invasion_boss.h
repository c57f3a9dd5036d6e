#pragma once

#include "features/online/friends/friend_selector.h"
#include "ui/framework/fast_forward_screen.h"
#include "ui/framework/scene_popup_controller.h"

class BattleSettingSelector;
class Button;
class CardViewerSimple;
class AudioClip;
class Count;
class Gauge;
class ItemBox;
class Label;
class LayoutContainer;
class MonsterViewerBase;
class Picture;
class PositionTweener;
class SpriteAnimation;
class TooltipBtn;
class TrackListItem;
class UIList;
class UIListItem_UserEventRank;
class WinLose;
struct GameMaster;
struct MasterInvasion;
struct MasterInvasionScoreReward;
struct UserBase;
struct UserEventRankRecord;

// The boss's periods by the server's clock: its battles, then the counting of the ranks, then the end.
enum class InvasionBossPeriod { Open, Counting, Counted };
InvasionBossPeriod BossPeriodOf(const MasterInvasion& invasion, DateTime now);

// The score steps: the next one to reach after `total` (the last when all are reached), its place, and the share of
// the whole ladder, 0 to 1000, that the total stands at.
struct InvasionScoreStep {
  Ref<MasterInvasionScoreReward> target;
  int index = 0;
  double ladder = 0;
};
InvasionScoreStep ScoreStepOf(const MasterInvasion& invasion, int64_t total);

// A countdown's text under `key`, in days alone when more than two whole days are left.
std::string InvasionRemainText(const std::string& key, TimeSpan remaining);
// The time left to the end of the invasion's battles on `timer`, again each second of real time; ends when they have.
Routine CountToBattlesEnd(Ref<MasterInvasion> invasion, Handle<Label> timer);
// The record is of the player's current invasion, not of an earlier one.
bool OwnsInvasionRecord(const UserInfo& player, const UserEventRankRecord& record);

// "InvasionBossBattleReady": the invasion's boss with its buff, today's boss reward, the ladder of score steps with
// the player's step, the ranking with the player's row, and the time to the end of the battles and then of the event.
// It fetches fresh profiles of the three leaders before the card selection opens.
class InvasionBossBattleReady : public ScenePopupController {
 public:
  Handle<Node> dailyRewardRoot;
  Handle<Node> myRankEmpty;
  Handle<Label> title;
  Handle<Label> timer;
  Handle<Label> dailyRewardProgress;
  Handle<Label> step;
  Handle<TooltipBtn> dungeonBuffDesc;  // [optional]
  Handle<TooltipBtn> dailyRewardDesc;  // [optional]
  Handle<Node> enterBtn;
  Handle<Node> calcRankBtn;
  Handle<Node> endBtn;
  Handle<Picture> dungeonBG;        // [optional]
  Handle<Picture> dungeonBuffIcon;  // [optional]
  Handle<UIList> rankList;
  Handle<UIListItem_UserEventRank> myRank;
  Handle<TrackListItem> trackMyRank;  // [optional]
  Handle<Node> rankBottomOffset;      // [optional]
  Handle<MonsterViewerBase> bossViewer;
  Handle<ItemBox> nextStepReward;
  Handle<ItemBox> dailyReward;
  Handle<Gauge> totalProgress;
  Handle<Gauge> curStepProgress;
  Handle<LayoutContainer> progressStepGrid;  // [optional]
  Handle<Node> progressStepLine;             // [optional]
  Ref<UserInfo> user;
  Ref<MasterInvasion> mi;

  // A leader's profile, kept five minutes.
  struct Profile {
    Ref<UserBase> userInfo;
    double timeStamp = 0;
  };
  Map<std::string, Profile> userBaseInfos;
  static constexpr double kProfileSeconds = 300;

  using ScenePopupController::Open;
  void Open(const Ref<UserInfo>& player);
  void UserInfoUpdated();
  void RankInfoUpdated();
  void OpenFriendSelect();
  void ShowGameRule();
  void ShowRewards();
  Routine UpdateTimer();
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  void ShowBossFigure();
  void ShowPeriod();
  void OpenSelection(const List<std::string>& topIds);
};

// "InvasionSelectCard": the cards the player may borrow for the boss (the leaders' and the friends' representative
// cards), the places for them, the deck, the price, the best score, and the start of the boss battle.
class InvasionSelectCard : public ScenePopupController, public IFriendList {
 public:
  Handle<Label> title;
  Handle<Label> stamina;
  Handle<Label> timer;
  Handle<Label> LBScore;
  Handle<Node> monsterRoot;
  Handle<Picture> monster;     // [optional]
  Handle<Picture> shadow;      // [optional]
  Handle<Picture> background;  // [optional]
  Handle<Node> rowTemplate;    // holds a FriendViewer
  Handle<CardViewerSimple> cardTemplate;
  Handle<LayoutContainer> grid;
  Handle<Node> empty;
  List<Handle<CardViewerSimple>> selectedCards;
  Handle<BattleSettingSelector> battleSettingSelector;
  Ref<MasterInvasion> invasionInfo;
  List<Handle<FriendViewer>> selectedFriends;  // by place; empty handles where a row was taken out
  List<Handle<FriendViewer>> created;
  Ref<UserInfo> user;
  List<Ref<UserBase>> top3Users;
  bool isDrag = false;

  // The lenders in the order the list shows them: the leaders but the player, then the friends who are no leader,
  // by their cards' order. Friends whose card is not enabled are left out.
  static List<Ref<UserBase>> Entries(const Ref<UserInfo>& player, const List<Ref<UserBase>>& leaders);

  void Init(const Ref<UserInfo>& player, const List<Ref<UserBase>>& leaders);
  void UpdateSelectedCards();
  void StartBossBattle();
  void StartBossBattle_();
  void SendBattleStartPacket(const List<std::string>& cardIds);
  void UnselectCard(const Handle<CardViewerSimple>& slot);
  void UnselectSlot(int index);  // the slots' own buttons
  void UnselectSlot0() { UnselectSlot(0); }
  void UnselectSlot1() { UnselectSlot(1); }
  void UnselectSlot2() { UnselectSlot(2); }
  Routine CheckTimerOver();

  void Pressed(const Handle<FriendViewer>& row) override;
  void Unpressed(const Handle<FriendViewer>& row) override;
  void Drag() override;
  void ShowFriendCardInfo(const Handle<FriendViewer>& row) override;

  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  void Close() override;

 protected:
  bool CoveredBy(const std::string& sceneName) override;
  void OnUncovered() override;

 private:
  void ShowEntries(const List<Ref<UserBase>>& entries);  // a row for each, the leaders with their place
  void ShowBoss();                                       // its name, pictures and price, and the player's best score
};

// "InvasionBossBattleResult": the boss battle's score, counting up, with the new best, the player's rank before and
// after, and today's boss reward; then the ways on: the map or another battle.
class InvasionBossBattleResult : public FastForwardScreen {
 public:
  Handle<WinLose> winLose;
  Handle<LayoutContainer> btnGrid;
  Handle<Node> btnMenu;
  Handle<Node> btnRetry;
  Handle<Node> btnNext;
  Handle<Node> rankRoot;
  Handle<Node> resultRoot;
  Handle<Node> scoreRenewRoot;
  Handle<Node> baseScoreRoot;
  Handle<Node> scoreRatioRoot;
  Handle<Node> calcRankEndRoot;
  Handle<Count> score;
  Handle<Label> baseScore;
  Handle<Label> scoreRatio;
  Handle<PositionTweener> oldRankMove;  // [optional]
  Handle<UIListItem_UserEventRank> oldRank;
  Handle<UIListItem_UserEventRank> newRank;
  Ref<AudioClip> pointUpSound;  // [optional] while the score rolls
  Ref<GameMaster> master;
  Ref<UserInfo> user;
  Ref<MasterInvasion> mi;

  bool CanClose() override { return false; }

  void Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player, const Handle<ScenePopupController>& battleView);
  void SendBattleEnd(const std::optional<List<int>>& rejected, bool freeMulligan, bool byAd);
  virtual Routine OnBattleEndComplete(Dict reply);
  void OnError(const std::string& errorKey);
  void GoMenu();
  void Retry();
  void GoNext();

 protected:
  void OnCreate() override;

 private:
  void ShowButtons(bool retry);
  Routine ShowRank(Dict reply, bool raised);
};
