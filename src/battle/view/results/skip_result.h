#pragma once

#include "ui/framework/fast_forward_screen.h"

class Label;
class RewardList;
class ThreeCardPicker;
class UserNameExpBar;
class WinLose;
struct BattleSetting;
struct CloudResult;
struct SkipInfo;
struct UserInfo;

// The result of a dungeon cleared without its battle: the three-card pick as after a win, then the end call and its
// rewards. The scene "SkipResult". A skip whose end was never answered stays pending in the player's SkipInfo, and the
// hub opens this again at the next entry.
class SkipResult : public FastForwardScreen {
 public:
  Handle<Label> chapterName;
  Handle<UserNameExpBar> userNameExpBar;
  Handle<WinLose> winLose;
  Handle<ThreeCardPicker> threeCardPicker;
  Handle<RewardList> rewardList;
  Ref<UserInfo> user;
  std::string oriBGM;
  bool canClose = false;

  void Close() override;
  bool CanClose() override { return canClose; }
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

  void Init(const Ref<UserInfo>& player);
  Routine ShowSkip(std::string dungeonName, int stamina);
  void SendBattleEnd(const List<int>& discarded, bool freeMulligan, bool byAd);
  Routine OnBattleEndComplete(bool success, Dict reply, Ref<SkipInfo> skip);
  // The mine's skip, which has no pick.
  Routine ShowResult(Ref<UserInfo> player, std::string dungeonName, Ref<BattleSetting> deck, Dict reply);

  // Friend points that changing cards costs: the product is taken as a float before the ceiling.
  static int MulliganPrice(int stamina);

 private:
  void OnEndReply(Ref<SkipInfo> skip, const CloudResult& result);
  void ApplyGameUser(const Dict& reply);
  void Finish();
};
