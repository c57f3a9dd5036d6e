#pragma once

#include "ui/framework/boxes/npc_func.h"

class Button;
class LayoutContainer;
class Label;
class MembershipBox;
class ProgressBar;
struct CloudResult;

// "DailyLoginPresent", at a character of the world map: the run of days the player has come in a row, the gift of
// each date, and today's gift to take. While the login booster runs every gift counts double.
class DailyLoginPresent : public NpcFuncPopup {
 public:
  Handle<Label> chainLoginText;
  Handle<Label> informText;
  Handle<Label> rewardDesc;  // [optional] as the scene writes it
  Handle<LayoutContainer> date;
  Handle<LayoutContainer> diaList;
  Handle<Button> takeBtn;
  Handle<ProgressBar> presentBar;
  Handle<MembershipBox> diaMemberUsing;
  Handle<MembershipBox> loginBoostUsing;
  Handle<MembershipBox> goldMemberUsing;
  List<int> oriRewardValue;  // each date's base amount, as the scene writes it in its cell
  bool takeTodayChainLoginReward = false;

  void Init(const Ref<UserInfo>& player, Callback closed, const Handle<WorldMapNPC>& character) override;
  void Close() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  void UpdateLoginReward(const Ref<UserInfo>& player);
  void OnReqBtn();
  void OnReward(const Dict& reply);

  // The bar of the run: five dates fill it.
  static float BarValue(int chainLogin) { return 0.1f + static_cast<float>(chainLogin - 1) * 0.225f; }

 private:
  void OnCreate() override;
  List<Handle<MembershipBox>> Boxes() const;
  Routine UpdateButton();
  Routine UpdateEnterTime();
  Routine UpdateRewardValue();
  void OnReqReply(const CloudResult& result);
  void SendUp(EPopupMsg msg, const List<Value>& param = {});
};
