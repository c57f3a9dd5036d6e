#pragma once

#include "ui/framework/fast_forward_screen.h"

class GameView;
class Label;
class LayoutContainer;
class RewardList;
class UserNameExpBar;
class WinLose;
struct UserInfo;

// "MastersLabResult": a lab battle's outcome, experience and rewards, and the way back to the lab or the map.
class MastersLabResult : public FastForwardScreen {
 public:
  Handle<Label> chapterName;
  Handle<UserNameExpBar> userNameExpBar;
  Handle<WinLose> winLose;
  Handle<RewardList> rewardList;
  Handle<LayoutContainer> btnGrid;
  Handle<Node> btnMenu;
  Handle<Node> btnRetry;
  Handle<Node> btnNext;
  Ref<UserInfo> user;
  Handle<GameView> gv;  // [optional] set by Init

  void Init(const Handle<GameView>& view, const Ref<UserInfo>& player);
  void SendBattleEnd();
  Routine OnBattleEndComplete(Dict reply);
  void GoMenu();
  void GoNext();
  void Retry();

  bool CanClose() override { return false; }

 protected:
  void OnCreate() override;
};
