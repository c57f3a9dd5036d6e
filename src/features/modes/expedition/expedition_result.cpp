/*
 * Plays the end of an expedition as one scripted sequence. Init starts Show, which presents the
 * win and deals three predefined cards; the picker's claim comes back through OnMessage to
 * SendBattleEnd, and a successful server reply starts OnBattleEndComplete, which swaps cards,
 * fills the experience gauge and shows the rewards. The `timed` flag picks the expedition record,
 * the swap price and the server function, so it must be set before Init.
 */
#include "features/modes/expedition/expedition_menu.h"

#include "battle/view/results/reward_list.h"
#include "battle/view/results/three_card_picker.h"
#include "battle/view/widgets/win_lose.h"
#include "core/record_copy.h"
#include "data/master/expedition_rules.h"
#include "data/master/outpost_rules.h"
#include "data/master/rank_reward_data.h"
#include "data/player/refusal_text.h"
#include "data/player/reward_data.h"
#include "data/player/user_info.h"
#include "ui/framework/screen.h"
#include "ui/widgets/results/user_level_up.h"

void ExpeditionResult::Open(const PopupListener& listener) {
  FastForwardScreen::Open(listener);
  oriBGM = SoundManager::Instance()->GetCurMusicClipName();
}

void ExpeditionResult::Close() {
  FastForwardScreen::Close();
  SendToFather(EPopupMsg::NewUserInfoReceived, {});
  if (!oriBGM.empty()) SoundManager::Instance()->PlayMusic(oriBGM, true);
}

void ExpeditionResult::Init(const Ref<UserInfo>& player) {
  user = player;
  StartRoutine(Show(), "Show");
}

Routine ExpeditionResult::Show() {
  // Only the record that matches `timed` is dereferenced below, so the other one need not exist.
  const Ref<FreeExpeditionInfo> free = user->FreeExpeditionInfo;
  const Ref<ExpeditionInfo> away = user->ExpeditionInfo;
  const Ref<BattleSetting> deck = timed ? away->BattleSetting : free->BattleSetting;
  rewardList->Init({}, deck->CardBackID, "Default");
  chapterName->SetText(ClientUtil::GetLocalStr("ExpeditionEnd"));
  userNameExpBar->Init(user, this);
  winLose->Init(true);
  co_await Seconds(1.5f);

  int price = 0;
  if (timed) {
    price = OutpostRules::PickSwapPrice(away->DungeonStamina);
  } else {
    const List<Ref<GeneralReward>> rewards = free->GetAcquirableRewards();
    const Ref<GeneralReward> gold =
        rewards.Find([](const Ref<GeneralReward>& reward) { return reward->RewardType == "Gold"; });
    // The price follows the gold found; with no "Gold" among the rewards it is worked out from 0.
    price = ExpeditionRules::FreeExpeditionSwapPrice(gold ? gold->RewardValue : 0);
  }
  threeCardPicker->Init(this, user, "FriendPoint", price, deck->CardList, deck->CardTrSkillIdxList, "Default");
  List<Ref<CardInfo>> cards;
  // The predefined values are places in the deck's card list, not card ids. A place beyond the
  // list is looked up as -1, and a lookup that finds no card is left out, so fewer than three
  // cards may be dealt.
  for (const int place : timed ? away->PreDefinedThreeCards : free->PreDefinedThreeCards) {
    if (const Ref<CardInfo> card = user->GetCardInfo(deck->CardList.GetOr(place, -1))) cards.Add(card);
  }
  if (timed) {
    co_await threeCardPicker->Peek(cards, true, away);
  } else {
    co_await threeCardPicker->Peek(cards, true, free);
  }
}

void ExpeditionResult::SendBattleEnd(const List<int>& discardIndex, bool freeMulligan, bool byAd) {
  SendToFather(EPopupMsg::WaitBoxOn, {});
  Dict params{{"FreeMulligan", freeMulligan}, {"Rejected", discardIndex}, {"ByAd", byAd}};
  if (!timed) params.Set("SaveBattleSettingIndex", saveBattleSettingIndex);
  const Handle<ExpeditionResult> self = this;
  user->CallCloudFunction(timed ? "ExpeditionEnd" : "FreeExpeditionEnd", params, [self](const CloudResult& result) {
    // The reply can arrive after the screen is gone or closed. The wait box is then switched off
    // through AppServices, as there is no open screen left to pass the message on.
    if (!self || self->sceneClosed) return AppServices::Get().WaitBoxOff();
    self->SendToFather(EPopupMsg::WaitBoxOff, {});
    if (!result.Succeeded()) return ClientUtil::ShowPopupBox(RefusalText(result), self);
    self->StartRoutine(self->OnBattleEndComplete(result.reply));
  });
}

Routine ExpeditionResult::OnBattleEndComplete(Dict data) {
  const auto rewards = New<RewardData>();
  rewards->Apply(data, user);
  List<Value> popups;
  // Walks backwards so that RemoveAt does not shift entries still to be visited. From [A,
  // ThreeStarReward, B, ChapterClearReward] the reward list keeps [A, B], and the popups come out
  // in reverse: ChapterClearReward, then ThreeStarReward.
  for (int index = rewards->extraRewards.Count() - 1; index >= 0; --index) {
    const Value& entry = rewards->extraRewards[index];
    const Value name = entry.IsMap() ? entry.AsMap().GetOr("Name") : Value();
    if (name == Value("ThreeStarReward") || name == Value("ChapterClearReward") || name == Value("ChapterStarReward")) {
      popups.Add(rewards->extraRewards.RemoveAt(index));
    }
  }
  // The player's data is renewed before the swap is shown, because Mulligan below is given the
  // expedition record read from `user` after this copy.
  if (const Value* gameUser = data.Find("GameUser"); gameUser && gameUser->IsMap()) {
    Util::CopySameNameValues(gameUser->AsMap(), user);
    user->ApplyLocalData();
  }
  threeCardPicker->BlockCardInput();
  if (timed) {
    co_await threeCardPicker->Mulligan(rewards->mulliganCards, user->ExpeditionInfo);
  } else {
    co_await threeCardPicker->Mulligan(rewards->mulliganCards, user->FreeExpeditionInfo);
  }
  co_await userNameExpBar->ShowUserExpGauge(user);
  threeCardPicker->Hide();
  co_await rewardList->Show(rewards, true);
  if (!popups.Empty()) {
    co_await Seconds(0.25f);
    for (const Value& entry : popups) co_await ClientUtil::ShowRewardPopup(this, List<Value>{entry});
  }
  SendToFather(EPopupMsg::FFMode, {false});
  SendToFather(EPopupMsg::ShowBackBtnUILayer, {Value(Ref<Object>(this))});
  // CanClose answers false until here, after the last reward popup has been awaited.
  canClose = true;
}

void ExpeditionResult::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  if (msg == EPopupMsg::ThreeCardPickerClaim) {
    // The message carries the rejected cards' indices, the free-swap flag and the by-ad flag, in
    // that order; a missing flag counts as false.
    SendBattleEnd(param.GetOr(0).To<List<int>>(), param.GetOr(1, false).To<bool>(), param.GetOr(2, false).To<bool>());
  }
}
