/*
 * Runs the pop-up of a mine battle, both when the player has fallen and may continue, and when the
 * battle is over and its end must be reported. OnOpen ties it to the engine and the battle box,
 * and Show lists the rewards taken so far. From there Continue asks the server for a resurrection,
 * whose success goes back to the battle as a user action, while OnQuit gives up. Quitting and an
 * already finished battle both lead through SetWin to SendBattleEnd. Its successful answer starts
 * OnBattleEndComplete, which marks the rows as taken, adds up totals and finally shows the menu
 * button.
 */
#include "features/modes/mine/mine_result_popup.h"

#include "battle/engine/game_master.h"
#include "battle/engine/in_game_popup_box.h"
#include "battle/model/battle_model.h"
#include "battle/model/user_action.h"
#include "battle/rules/monsters/monster_drop.h"
#include "battle/view/scene/game_view.h"
#include "core/local_text.h"
#include "core/services/sound_manager.h"
#include "data/client/game_server_client.h"
#include "data/client/outside/ad_manager.h"
#include "data/master/enchant_event.h"
#include "data/master/general_reward.h"
#include "data/master/master_mine.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/master/rules_host.h"
#include "data/player/reward_data.h"
#include "data/player/user_info.h"
#include "features/modes/mode_battle.h"
#include "platform/scene/scene.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/widget.h"
#include "ui/framework/app_services.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/load_scene.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/screen.h"
#include "ui/widgets/boxes/ad_boxes.h"
#include "ui/widgets/results/reward_bar.h"
#include "ui/widgets/results/user_level_up.h"

namespace {

constexpr float kFirstPause = 0.2f;
// Each row waits twice for the current pause, which then shrinks: 0.2, 0.19, 0.1805 seconds and so
// on. Ten rows take about 3.2 seconds of waiting, and no number of rows in one run takes more than
// 8.
constexpr float kPauseShrink = 0.95f;
constexpr int kTotalsInView = 6;

bool FixedContinuePrice() {
  return RulesHost::Get().GetCurrEvent().Any(
      [](const Ref<EnchantEvent>& event) { return event->Action == "FixContinuePrice"; });
}

// The count label of a box pops into view.
void Pop(const Handle<ItemBox>& box) {
  if (!box || !box->gemNum) return;
  // The label starts from nothing, so the tween has a size to grow from even on a box that already
  // showed a count.
  box->gemNum->GetNode()->SetLocalScale(0);
  Tween::Scale(box->gemNum, 1, 0.15f).Eased(Ease::OutBack);
}

}  // namespace

void MineResultPopup::OnCreate() {
  resultObj->SetActive(false);
  buttonRoot->SetActive(false);
  rewardBox->SetActive(false);
  totalItemTemplate->GetNode()->SetActive(false);
  membershipItemTemplate->GetNode()->SetActive(false);
}

void MineResultPopup::Open(const PopupListener& listener) {
  InGamePopupView::Open(listener);
  // Fast forward is switched on while the pop-up is open, and Close switches it off again.
  Send(EPopupMsg::FFMode, {true});
}

void MineResultPopup::Close() {
  // The two inner pop-ups are closed first, so neither outlives the one that opened it.
  freeContinueBox->Close();
  continuePopup->Close();
  InGamePopupView::Close();
  Send(EPopupMsg::FFMode, {false});
}

void MineResultPopup::OnOpen(const Ref<GameMaster>& engine, const Handle<BattleBoard>& view,
                             const Ref<InGamePopupBox>& box) {
  // The box must be kept before anything else runs, because resurrecting and quitting both put its
  // ID into their user action.
  info = box;
  Init(view->User(), engine, view);
  // Over a won battle, and over one given up whose end did not reach the server before the game was cut off (the box
  // stays open over it), the box ends the battle as it opens.
  const Ref<IGPB_MineContinuePopup> mine = box.As<IGPB_MineContinuePopup>();
  if (mine && (mine->Finished || engine->battleStatus->IsOver)) SetWin();
}

void MineResultPopup::Init(const Ref<UserInfo>& player, const Ref<GameMaster>& engine,
                           const Handle<BattleBoard>& view) {
  user = player;
  master = engine;
  gv = view;
  modID = master->battleStatus->GetIntModID();
  const Ref<MasterMine> mine = MasterTable::Instance().MasterMine.GetOr(master->battleOrigin->GetIntModID());
  chapterName->SetText(mine ? mine->GetName() : "");
  if (const Handle<GameView> screen = Scenes::Find<GameView>()) userNameExpBar->Init(user, screen);
  StartRoutine(Show(false), "Show");
}

// Quest items and drops without a reward are left out, so the rows, the stage count and the empty
// notice rest on the same selection. Quest items are reported separately when the battle has
// ended.
List<Ref<GeneralReward>> MineResultPopup::TakenRewards() const {
  List<Ref<GeneralReward>> rewards;
  for (const Ref<DroppedItem>& item : master->battleStatus->takenItems) {
    if (item && !item->IsQuestItem && item->Reward) rewards.Add(item->Reward);
  }
  return rewards;
}

// Adds rows for rewards not yet listed. createdCount carries over between runs, so with 3 rows
// made and 5 rewards taken only indexes 3 and 4 are added. With directTaking, rows already
// standing are marked as taken first, and new ones as they appear.
Routine MineResultPopup::Show(bool directTaking) {
  const List<Ref<GeneralReward>> rewards = TakenRewards();
  // Continue and quit are offered only while the battle is neither won nor over.
  const bool fallen = !master->battleStatus->Clear && !master->battleStatus->IsOver;
  title->SetActive(!directTaking);
  buttonRoot->SetActive(!directTaking && fallen);
  total->SetActive(directTaking);
  if (buttonRoot->IsActive()) SetButtons(true);
  // The list cannot be scrolled by hand while rows are being added; it is released at the end.
  scrollView->SetEnabled(false);
  empty->SetActive(rewards.Empty());
  float pause = kFirstPause;
  if (directTaking) {
    for (int index = 0; index < created.Count(); ++index) {
      co_await Seconds(pause);
      Taken(created[index], rowRewards[index]);
      co_await Seconds(pause);
      pause *= kPauseShrink;
    }
  }
  for (int index = createdCount; index < rewards.Count(); ++index) {
    co_await Seconds(pause);
    const Handle<RewardBar> row = Instantiate(rewardBox, grid->GetNode());
    row->GetNode()->SetLocalPosition({});
    row->SetActive(true);
    row->Apply(Dict{{rewards[index]->RewardType, rewards[index]->RewardValue}}, this, 1);
    row->rewardName->SetText(FormatLocal("MINE_REWARD_LABEL", index + 1));
    if (directTaking) Taken(row, rewards[index]);
    created.Add(row);
    // created and rowRewards grow together, so one index gives a row and its reward. The loops
    // that mark rows as taken depend on this.
    rowRewards.Add(rewards[index]);
    if (soundComplete) SoundManager::Instance()->PlaySfx(soundComplete);
    grid->Reposition();
    co_await Seconds(pause);
    createdCount += 1;
    pause *= kPauseShrink;
    // A row below the window pins the list to its end.
    const Handle<Widget> cellWidget = row->GetNode()->Get<Widget>();
    const float cell = cellWidget ? cellWidget->Height() : 0;
    // Rows run downward with negative y. With a window of 450 and a cell of 100, a row at -400
    // gives 350 < 400 and moves the list, while one at -300 does not.
    if (scrollView->Height() - cell < -row->GetNode()->LocalPosition().y) {
      scrollView->contentPivot = Pivot::Bottom;
      scrollView->SetEnabled(true);
      scrollView->ResetPosition();
      scrollView->SetEnabled(false);
    }
  }
  grid->Reposition();
  scrollView->SetEnabled(true);
}

void MineResultPopup::Taken(const Handle<RewardBar>& row, const Ref<GeneralReward>& reward) {
  const Handle<MineReward> mark = row ? row->GetNode()->Get<MineReward>() : Handle<MineReward>();
  // A row without its mark, or without a reward, adds nothing to the totals.
  if (!mark || !reward) return;
  mark->eff->SetActive(true);
  mark->success->SetActive(true);
  AddTotal(reward->RewardType, reward->RewardValue);
}

// Keeps one box for each reward type. Rewards of 30 and then 20 of the same type leave a single
// box showing 50, which pops again on the second.
void MineResultPopup::AddTotal(const std::string& key, int value) {
  totals.Set(key, totals.GetOr(key, 0) + value);
  Handle<ItemBox> box = dicTotal.GetOr(key);
  if (!box) {
    box = Instantiate(totalItemTemplate, totalGrid->GetNode());
    box->GetNode()->SetLocalPosition({});
    box->GetNode()->SetActive(true);
    dicTotal.Set(key, box);
  }
  box->SetBox(key, totals[key], -1);
  Pop(box);
  totalGrid->Reposition();
}

// Marks the rows that already stand, at the same pace as Show, but adds none.
Routine MineResultPopup::ShowRewardTaken() {
  title->SetActive(false);
  buttonRoot->SetActive(false);
  total->SetActive(true);
  float pause = kFirstPause;
  for (int index = 0; index < created.Count(); ++index) {
    co_await Seconds(pause);
    Taken(created[index], rowRewards[index]);
    co_await Seconds(pause);
    pause *= kPauseShrink;
  }
  co_await Seconds(0.3f);
}

Routine MineResultPopup::ShowStateResult() {
  co_await Seconds(1);
  resultObj->SetActive(true);
  title->SetActive(false);
  victory->SetActive(true);
  clearInfo->SetActive(true);
  chapterName->SetActive(true);
  clearStageCount->SetText(ToText(TakenRewards().Count()));
  newRecordEff->SetActive(true);
  co_await Seconds(0.3f);
}

// Both a finished battle and a quit come through here. The result animation and the request run
// side by side, so the answer can arrive before the animation ends.
void MineResultPopup::SetWin() {
  StartRoutine(ShowStateResult(), "ShowStateResult");
  // If the pop-up is not visible in the scene, the parts belonging to the choice of continuing are
  // put away at once.
  if (!GetNode()->IsActiveInScene()) {
    title->SetActive(false);
    buttonRoot->SetActive(false);
    total->SetActive(false);
    scrollView->SetEnabled(false);
    empty->SetActive(false);
  }
  SendBattleEnd();
}

void MineResultPopup::SetButtons(bool enabled) {
  for (const Handle<Button>& button : buttons) {
    if (button) button->SetInteractable(enabled);
  }
}

void MineResultPopup::SendBattleEnd() {
  // The buttons stay locked until the answer comes, so a second press cannot send another end or a
  // continue meanwhile.
  SetButtons(false);
  Dict params = ModeBattle::EndParams(*master, {});
  for (const char* pickKey : {"FreeMulligan", "Rejected", "ByAd"}) params.Remove(pickKey);
  Send(EPopupMsg::WaitBoxOn, {});
  const Handle<MineResultPopup> self = this;
  const auto received = [self](bool success, Dict& reply) {
    // If the pop-up is gone, it can no longer send the message that ends the waiting, so the wait
    // box is taken down through the app services.
    if (!self) return AppServices::Get().WaitBoxOff();
    self->Send(EPopupMsg::WaitBoxOff, {});
    self->SetButtons(true);
    if (success) {
      self->buttonRoot->SetActive(false);
      // The saved battle is dropped here only after the server has accepted the end.
      AppServices::Get().ClearBattleProgress();
      // The reply's rewards are taken before its answer returns, as the server client requires.
      New<RewardData>()->Apply(reply, self->user);
      // The routine gets its own reply, since the callback holds only a reference and the routine
      // outlives it.
      self->StartRoutine(self->OnBattleEndComplete(reply), "OnBattleEndComplete");
      return;
    }
    const std::string error = reply.GetOr("ErrNo").ToString();
    // The two callbacks are the ways on from a failure: leave for the map, or send the end again
    // with freshly built parameters.
    ModeBattle::EndFailed(
        self, error, ModeBattle::EndsTheBattle(error),
        [self] {
          if (self) self->GoMenu();
        },
        [self] {
          if (self) self->SendBattleEnd();
        });
  };
  GameServerClient::Instance().CallCloudFunc(master->battleStatus->Mod + "End", received, params,
                                             ModeBattle::EndCallId(*master));
}

// Plays its steps strictly in turn: experience, rewards, membership bonus, quest counts. The menu
// button comes after them, so the player is not offered the way out before the counts have been
// sent.
Routine MineResultPopup::OnBattleEndComplete(Dict reply) {
  totalItemScrollview->SetEnabled(false);
  const Ref<UserInfo> player = user;
  co_await userNameExpBar->ShowUserExpGauge(player);
  // directShow chooses between Show, which also adds missing rows, and a pass over the rows
  // already there.
  co_await (directShow ? Show(true) : ShowRewardTaken());
  if (const Value bonus = reply.GetOr("MembershipBonus"); bonus.IsList()) {
    if (gemBonusMemberIcon) gemBonusMemberIcon->SetSprite(player->GetMembershipBonusIcon("button_icon_25"));
    for (const Value& entry : bonus.AsList()) {
      if (!entry.IsMap()) continue;
      const auto reward = New<GeneralReward>();
      for (const auto& [key, value] : entry.AsMap()) {
        // Apart from these two keys, an entry's key is the reward type and its value the amount:
        // "Gold" with 50 becomes 50 of "Gold". If several such keys are present, the last one read
        // counts.
        if (key == "Name" || key == "Extra") continue;
        reward->RewardType = key;
        reward->RewardValue = value.To<int>();
      }
      const Handle<ItemBox> box = Instantiate(membershipItemTemplate, totalGrid->GetNode());
      box->GetNode()->SetLocalPosition({});
      box->GetNode()->SetActive(true);
      box->SetBox(reward);
      Pop(box);
      totalGrid->Reposition();
      // From the seventh box on, the strip is moved to its right end so that the newest box is in
      // view. The view is enabled just for the reset.
      if (totalGrid->ArrangedChildren().Count() > kTotalsInView) {
        totalItemScrollview->contentPivot = Pivot::Right;
        totalItemScrollview->SetEnabled(true);
        totalItemScrollview->ResetPosition();
        totalItemScrollview->SetEnabled(false);
      }
      co_await Seconds(0.2f);
    }
  }
  // Scrolling by hand is given back only when there are more boxes than fit.
  if (totalGrid->ArrangedChildren().Count() > kTotalsInView) totalItemScrollview->SetEnabled(true);
  for (const auto& [type, count] : master->battleStatus->GetTakenItemDictionary(true)) {
    Send(EPopupMsg::AddQuestCount, {"TakeQuestItem", type, count});
  }
  Send(EPopupMsg::AskFriend, {Value(Ref<Object>(this))});
  btnGoMenu->SetActive(true);
  Send(EPopupMsg::NewUserInfoReceived, {player});
  Send(EPopupMsg::FFMode, {false});
}

// ---- Going on ----

void MineResultPopup::OpenContinuePopup() {
  continuePopup->Open(this);
  UpdateEvent();
  // The earlier timer is cancelled first, so opening the pop-up repeatedly does not stack timers.
  CancelCalls("UpdateEvent");
  Every(1, 1, [this] { UpdateEvent(); }).Named("UpdateEvent");
}

// Runs each second, so a price event or a membership that starts or ends while the pop-up is open
// shows up in it.
void MineResultPopup::UpdateEvent() {
  cashPrice->SetText(ToText(user->GetContinuePrice("Cash", "Mine", modID, -1)));
  goldPrice->SetText(ToText(user->GetContinuePrice("Gold", "Mine", modID, -1)));
  fixCashPrice->SetActive(FixedContinuePrice());
  UpdateDoubleMemberBtn(user->IsDoubleMember());
}

void MineResultPopup::UpdateDoubleMemberBtn(bool doubleMember) {
  membershipIcon->SetSprite(user->GetMembershipBonusIcon("button_icon_13"));
  doubleMemberBtn->SetActive(doubleMember);
  freeContinueBtn->SetActive(!doubleMember);
  // Both free ways share one allowance: once FreeContinueTime is no longer 0, whichever button is
  // showing is locked.
  const bool freeLeft = user->FreeContinueTime == 0;
  doubleMemberBtn->SetInteractable(freeLeft);
  freeContinueBtn->SetInteractable(freeLeft);
  resurrectionBtnGrid->Reposition();
}

// The flags name the way of paying: gold sets none, cash sets isCash, an ad sets isAd, and the
// membership sets both isAd and isFree.
void MineResultPopup::Continue(bool isCash, bool isAd, bool isFree) {
  const Handle<MineResultPopup> self = this;
  GameServerClient::Instance().BattleContinue("Mine", modID, isCash, isAd, isFree, master->battleStatus->userActions,
                                              [self](bool success, Dict& reply) {
                                                if (self) self->OnResurrection(success, reply);
                                              });
}

void MineResultPopup::OnFreeResurrect() {
  freeContinueBox->Open(continuePopup);
  const Handle<MineResultPopup> self = this;
  freeContinueBox->Apply(
      [self] {
        if (self) self->ResurrectionAD();
      },
      [self] {
        if (self) self->ResurrectionGold();
      },
      [self] {
        if (self) self->OnResurrectionDoubleMember();
      });
}

void MineResultPopup::ResurrectionGold() {
  // The price is read again at the press, as it may have changed since the label was last written.
  // If OnUsing refuses, no request is sent.
  const int price = user->GetContinuePrice("Gold", "Mine", modID, -1);
  if (!user->OnUsing("Gold", price, {.listener = Ref<Object>(Handle<MineResultPopup>(this).Lock())})) return;
  Continue(false, false, false);
}

void MineResultPopup::ResurrectionCash() {
  const int price = user->GetContinuePrice("Cash", "Mine", modID, -1);
  if (!user->OnUsing("Cash", price, {.listener = Ref<Object>(Handle<MineResultPopup>(this).Lock())})) return;
  Continue(true, false, false);
}

void MineResultPopup::ResurrectionAD() {
  const Handle<MineResultPopup> self = this;
  // The continue is requested from the first callback alone; the second only tells the player that
  // there are no ads.
  AdManager::Instance().ShowAd(
      "Resurrection",
      [self] {
        if (self) self->Continue(false, true, false);
      },
      [self] {
        if (self) ClientUtil::ShowPopupBox(GetLocalStr("NO_MORE_ADS"), self);
      });
}

void MineResultPopup::OnResurrectionDoubleMember() {
  if (user->FreeContinueTime >= 1) return;
  // The membership can end while the button is still showing, so it is checked again here, and the
  // buttons are switched before the message appears.
  if (!user->IsDoubleMember()) {
    UpdateDoubleMemberBtn(false);
    return ShowDoubleMemberMsg();
  }
  Continue(false, true, true);
  if (father) father->OnMessage(Ref<IPopup>(), EPopupMsg::ShowAdRemovedToast, {Value("Resurrection")});
}

void MineResultPopup::ShowDoubleMemberMsg() { ClientUtil::ShowPopupBox(GetLocalStr("DOUBLE_MEMBER_ONLY"), this); }

// On success the server's HP ratio goes into the battle as a user action and the pop-up closes. On
// failure it stays open, so another way of continuing can be chosen.
void MineResultPopup::OnResurrection(bool success, Dict& reply) {
  if (success) {
    gv->SendUserAction(New<UserAction>(GameMaster::actionCodeResurrect, reply.GetOr("HPRatio").To<int>(), info->ID));
    Close();
    return;
  }
  // The server has the last word on the membership: its refusal brings the ordinary free button
  // back.
  if (reply.GetOr("ErrNo") == Value("NOT_DOUBLE_MEMBERSHIP")) {
    UpdateDoubleMemberBtn(false);
    Send(EPopupMsg::RequireToastMsg, {GetLocalStr("NOT_DOUBLE_MEMBERSHIP")});
  }
}

// ---- Leaving ----

void MineResultPopup::OnQuit() {
  const auto quit = New<UserAction>("Quit");
  quit->Param2 = info->ID;
  // The quit is handed to the battle before SetWin, because SetWin builds the end parameters from
  // the engine straight away.
  gv->SendUserAction(quit);
  SetWin();
}

void MineResultPopup::GoMenu() {
  Send(EPopupMsg::GoToWorldMap, {});
  Close();
}

void MineResultPopup::Retry() {
  Send(EPopupMsg::Retry, {});
  Close();
}
