#pragma once

#include "ui/framework/scene_popup_controller.h"

class Label;
class WinLose;
struct BattleSeed;
struct PvPResultInfo;
struct UserInfo;

// "PvPArenaResult": the end of an arena match. The run's wins and losses as they were, then as the match left them,
// then the player's state as the backend changed it; only then the way on.
class PvPArenaResult : public ScenePopupController {
 public:
  static constexpr float kBeforeSeconds = 1.5f;
  static constexpr float kAfterSeconds = 0.5f;

  Handle<WinLose> winLose;
  Handle<Label> win;
  Handle<Label> lose;
  Handle<Label> userNameLv;
  Handle<Label> wins;
  Handle<Label> loses;            // [optional]
  List<Handle<Node>> losePoints;  // one for each loss a run may have, in order
  Handle<Node> btns;
  Handle<Node> up;  // shown on a win
  bool isWin = false;
  Ref<UserInfo> user;
  Ref<PvPResultInfo> resultInfo;

  void Init(const Ref<UserInfo>& player, const List<Ref<BattleSeed>>& seeds, const Ref<PvPResultInfo>& result);
  void GoToMainMenu();
  void Retry();
  bool CanClose() override { return false; }

 protected:
  void OnCreate() override;

 private:
  Routine Show();
  void ShowCounts(int wonCount, int lostCount);
};
