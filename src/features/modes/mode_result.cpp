/*
 * Reports a finished battle to the server and turns the answer into the screen's next step. A
 * claim comes from the pick's message, the claim button or a deal without places, and passes
 * through SendBattleEnd, which keeps it in lastClaim. OnEndReply then closes the screen after a
 * loss, starts the rewards of an accepted win, or leaves a way to claim again. The battle and the
 * user must be set first, as the methods read them unchecked.
 */
#include "features/modes/mode_result.h"

#include <tuple>

#include "battle/engine/game_master.h"
#include "battle/engine/three_card_pick.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/battle_user.h"
#include "battle/model/card_info.h"
#include "battle/view/results/three_card_picker.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "platform/device/preferences.h"
#include "ui/framework/screen.h"

bool ModeResult::Won() const { return master->battleStatus->Clear; }

void ModeResult::SendBattleEnd(const List<int>& rejected, bool freeMulligan, bool byAd) {
  // ClaimAgain passes in the list held by lastClaim itself, so the new claim is built whole before
  // it replaces the old one.
  lastClaim = {.rejected = rejected, .freeMulligan = freeMulligan, .byAd = byAd, .picked = Won() && offersPick};
  // Hidden while the call is under way, so the button cannot send a second claim; OnEndReply shows
  // it again after a failure.
  if (btnClaim) btnClaim->SetActive(false);
  ModeBattle::SendEnd(master, lastClaim, this, Bind(&ModeResult::OnEndReply), battleHearsEnd);
}

void ModeResult::ClaimAgain() { SendBattleEnd(lastClaim.rejected, lastClaim.freeMulligan, lastClaim.byAd); }

void ModeResult::OnEndReply(bool success, Dict& reply) {
  // A loss deletes the saved battle whatever the answer: the game relies on starting afresh.
  if (!Won()) {
    AppServices::Get().ClearBattleProgress();
    return Close();
  }
  if (success) {
    AppServices::Get().ClearBattleProgress();
    // The screen shows the rewards itself.
    StartRoutine(OnBattleEndComplete(reply));
    // Taken out only after the routine has been handed the reply, so that the code reading it next
    // does not show the rewards a second time.
    reply.Remove("Rewards");
    return;
  }
  if (const Value* errorKey = reply.Find("ErrNo")) {
    const std::string key = errorKey->ToString();
    if (ModeBattle::EndsTheBattle(key)) {
      AppServices::Get().ClearBattleProgress();
      ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr(key), this, Bind(&ModeResult::GoMenu));
      return;
    }
    // The saved battle is kept here, as it is without an error key, so the win can still be
    // claimed.
    ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr(key), this);
    OnClaimRefused(key);
  } else {
    ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr("UNABLE_TO_CONNECT_CHECK_NETWORK"), this);
  }
  // Where the pick still offers its claim, the player tries again there. Where it claimed by itself, or dealt no
  // cards, nothing else on the screen leads on: the screen's own claim sends the last claim again.
  const Handle<ThreeCardPicker> pick = GetInChildren<ThreeCardPicker>(Search::WithInactive);
  const bool pickClaims = pick && pick->claimBtn && pick->claimBtn->IsActiveInScene();
  if (btnClaim) btnClaim->SetActive(!pickClaims);
}

void ModeResult::GoMenu() {
  SendToFather(EPopupMsg::GoToWorldMap, {});
  Close();
}

void ModeResult::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  if (msg == EPopupMsg::ThreeCardPickerClaim) {
    // The message carries the discards, the free mulligan and the ad by position; either flag
    // counts as false when left out.
    SendBattleEnd(param.GetOr(0).To<List<int>>(), param.GetOr(1, false).To<bool>(), param.GetOr(2, false).To<bool>());
  }
}

// Once a device, after a battle that the pick went well for.
Routine ModeResult::AskForReview(float multiplier) {
  constexpr const char* kAsked = "AskReview_Dungeon";
  if (multiplier < MasterTable::Const()->AskReviewMultiplier || !user->CheckOpen("AskReview") ||
      user->EasterEggRewardHistory.Contains("MarketReview") || Preferences::HasKey(kAsked)) {
    co_return;
  }
  List<Ref<CardInfo>> best = user->allCards.Where([](const Ref<CardInfo>& card) { return card->tier() > 2; });
  best.SortByDescending(
      [](const Ref<CardInfo>& card) { return std::tuple{card->tier(), card->subTier(), card->level()}; });
  const std::string image = best.Empty() ? "warrior_36" : best.First()->GetMasterCard()->Img;
  // Shared with both callbacks, so the routine ends once the pop-up closes or fails to open, and
  // whoever awaits it goes on then.
  const auto open = New<bool>(true);
  ClientUtil::ScreenRequest request = ClientUtil::ScreenRequest::For<IAskReviewPopup>(
      "AskReview", [player = user, image](Handle<IAskReviewPopup> ask) { ask->Init(player, image); }, this);
  request.closeCallback = [open] { *open = false; };
  request.failCallback = [open] { *open = false; };
  ClientUtil::OpenScreen(std::move(request));
  // Set on the request and not on an answer: a pop-up that fails to open is not tried again
  // either.
  Preferences::SetInt(kAsked, 1);
  while (*open) co_await NextFrame();
}

std::optional<List<Ref<CardInfo>>> ModeResult::DealPick(ThreeCardPicker& picker, int price) {
  const List<int> starting = ThreeCardPickRules::StartingCards(*master->battleOrigin);
  picker.Init(this, user, "FriendPoint", price, starting, master->battleOrigin->User->TrSkillSlotStates, "Top");
  if (user->PreDefinedThreeCards.Empty()) {
    SendBattleEnd({}, true, false);
    return std::nullopt;
  }
  List<Ref<CardInfo>> cards;
  // The places index the starting cards: with cards 11, 12, 13 and places 0 and 2, the deal is 11
  // and 13. A card that is not found is left out, so the deal can be shorter than the places.
  for (const int place : user->PreDefinedThreeCards) {
    if (const Ref<CardInfo> card = user->GetCardInfo(starting.GetOr(place, -1))) cards.Add(card);
  }
  return cards;
}
