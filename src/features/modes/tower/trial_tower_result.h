#pragma once

#include "ui/framework/fast_forward_screen.h"

class AudioClip;
class Count;
class GameView;
class Label;
class PositionTweener;
class LayoutContainer;
class ScrollView;
class UIList;
class UIListItemTrialTowerRanker;
class UIListItemTrialTowerReward;
class UserNameExpBar;
class WinLose;
struct BattleSnapShot;
struct GameMaster;
struct MasterTrialTower;
struct UserInfo;

// "TrialTowerResult": the climb's score, line by line, and then the grade rewards that it earned, or else the
// player's place on the ranking.
class TrialTowerResult : public FastForwardScreen {
 public:
  Handle<Node> btns;
  Handle<Node> resultRoot;
  Handle<Node> scoreRenewRoot;
  Handle<Node> stageScoreRoot;
  Handle<Node> turnScoreRoot;
  Handle<Node> scoreRatioRoot;
  Handle<Node> rewardRoot;
  Handle<Count> score;
  Ref<AudioClip> pointUpSound;  // [optional] while the total score rolls
  Handle<Label> stageScore;
  Handle<Label> turnScore;
  Handle<Label> scoreRatio;
  Handle<ScrollView> scrollView;
  Handle<UIList> rewardList;
  Handle<UserNameExpBar> userNameExpBar;
  Handle<UIListItemTrialTowerRanker> myRank;
  Handle<UIListItemTrialTowerRanker> myOldRank;
  Handle<PositionTweener> oldRankMove;  // lifts the previous rank row; the new one stands as far below
  Handle<WinLose> winlose;
  Ref<UserInfo> clonedUser;
  Ref<UserInfo> userInfo;
  Ref<BattleSnapShot> clonedBattleStatus;
  Ref<MasterTrialTower> info;
  Ref<GameMaster> master;
  Dict dataDic;
  static const List<std::string> ErrNoList;

  void Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player);
  void SendBattleEnd();
  Routine ShowResultAll(Dict reply, Ref<UserInfo> player);
  static float RewardCellWidth(const List<Handle<UIListItemTrialTowerReward>>& rows);
  void FollowReward(const Node& row, float cell);
  void ShowAgain();
  void GoToMainMenu();
  void Retry();

  bool CanClose() override { return false; }

 private:
  void HideAll();
  Routine OpenRewards(List<Value> earned, List<Value> real, Ref<UserInfo> player);
  Routine ShowRank(Ref<UserInfo> player);
};
