#pragma once

#include "ui/framework/fast_forward_screen.h"

class Label;
class LayoutContainer;
class RewardBar;
struct GameMaster;
struct RewardData;
struct UserInfo;

// "RedDragonResult": every battle with the dragon ends as a win. Its turns, the times its gauge was emptied and the
// damage dealt, then the experience, the gold and the way back.
class RedDragonResult : public FastForwardScreen {
 public:
  Handle<LayoutContainer> resultGrid;
  Handle<LayoutContainer> rewardGrid;
  Handle<Label> turn;
  Handle<Label> cancelCount;
  Handle<Label> damage;
  Handle<RewardBar> rewardBarTemplate;
  Handle<Node> btns;
  Handle<Node> rewardRoot;
  Handle<Node> userExpRoot;
  Handle<Label> userExpLabel;
  Ref<GameMaster> master;
  Ref<UserInfo> clonedUser;
  Ref<UserInfo> user;
  bool battleResultShowing = true;

  void Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player);
  Routine ShowBattleResult();
  void SendBattleEnd(const Ref<UserInfo>& player);
  Routine ShowReward(Ref<RewardData> rewards, Ref<UserInfo> player, double expRatio);
  void GoToMainMenu();
  void Retry();

  bool CanClose() override { return false; }

 protected:
  void OnCreate() override;
};
