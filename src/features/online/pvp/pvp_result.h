#pragma once

#include "ui/framework/scene_popup_controller.h"

class Count;
class Label;
class PvPRankItem;
class UserNameExpBar;
class WinLose;
struct BattleSeed;
struct MasterPvPRankTier;
struct PvPRankRecord;
struct PvPResultInfo;
struct UserInfo;

// "PvPResult": the end of a ranked match as the room decided it. The player's record before and after, the points won
// or lost, the inhibitors felled and the wins, then the player's state as the backend changed it; only then the way on.
class PvPResult : public ScenePopupController {
 public:
  Handle<WinLose> winLose;
  Handle<Label> win;   // [no-reflect] the banner's words: a ranked match ends in a plain win or loss
  Handle<Label> lose;  // [no-reflect]
  Handle<Label> userNameLv;
  Handle<UserNameExpBar> userInfo;
  Handle<Node> btns;
  Handle<Label> wins;
  Handle<Label> upTemplate;
  Handle<Label> downTemplate;
  Handle<PvPRankItem> myRank;
  Handle<Count> destroyedInhibiCnt;
  bool isWin = false;
  Ref<PvPResultInfo> resultInfo;
  Ref<UserInfo> user;
  Ref<MasterPvPRankTier> oldTier;
  Ref<MasterPvPRankTier> newTier;
  float tierUpTerm = 0.65f;
  float tierDownTerm = 0.35f;
  Ref<PvPRankRecord> oldRec;
  Ref<PvPRankRecord> newRec;
  Handle<Label> pointChange;  // [no-reflect] the copy of a template that tells it

  void Init(const Ref<UserInfo>& player, const List<Ref<BattleSeed>>& seeds, const Ref<PvPResultInfo>& result);
  void GoToMainMenu();
  void Retry();
  void Dev_ReplayResult();
  bool CanClose() override { return false; }

 protected:
  void OnCreate() override;

 private:
  Routine ShowResult();
};
