#pragma once

#include "ui/framework/fast_forward_screen.h"

class AudioClip;
class Count;
class Label;
class LayoutContainer;
class PositionTweener;
class ScrollView;
class UIList;
class UIListItem_UserEventRank;
class WinLose;
struct GameMaster;
struct MasterCorridor;
struct UserInfo;

// The end of a walk: the score, the distance gained and its prizes, or the standing that changed. Its buttons'
// messages pass up through the battle to the corridor's menu.
class CorridorDungeonResult : public FastForwardScreen {
 public:
  Handle<WinLose> winLose;
  Handle<LayoutContainer> btnGrid;     // [optional]
  Handle<LayoutContainer> rewardGrid;  // [optional]
  Handle<UIList> rewardList;
  Handle<Node> btnMenu;
  Handle<Node> btnRetry;
  Handle<Node> btnNext;
  Handle<Node> winRoot;
  Handle<Node> loseRoot;
  Handle<Node> rewardEff;  // [optional]
  Handle<Node> rankRoot;
  Handle<ScrollView> scrollView;  // [optional]
  Handle<Node> resultRoot;
  Handle<Node> scoreRenewRoot;
  Handle<Node> baseScoreRoot;
  Handle<Node> turnScoreRoot;
  Handle<Node> scoreRatioRoot;
  Handle<Node> rewardRoot;
  Handle<Count> score;
  Handle<Label> baseScore;
  Handle<Label> turnScore;
  Handle<Label> scoreRatio;
  Handle<Label> addDistance;
  Handle<PositionTweener> oldRankMove;  // [optional] slides the old row off; the new one stands as far the other way
  Handle<UIListItem_UserEventRank> oldRank;
  Handle<UIListItem_UserEventRank> newRank;
  Ref<AudioClip> pointUpSound;  // [optional] while the score rolls
  Ref<GameMaster> master;
  Ref<UserInfo> user;
  Ref<MasterCorridor> mcd;

  bool CanClose() override { return false; }

  void Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player);
  void SendBattleEnd(const List<int>& discardIndex, bool freeMulligan, bool byAd);
  void OnError(const std::string& error);
  void GoMenu();
  void GoNext();
  void Retry();
  // The presentation of the end call's answer.
  Routine OnBattleEndComplete(Dict reply);

 protected:
  void OnCreate() override;

 private:
  Routine ShowRank(bool moved);
  Routine DealRewards();
};
