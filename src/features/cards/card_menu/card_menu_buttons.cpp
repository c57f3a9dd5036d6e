// The card menu's buttons for the centred card: what the player may do with it, as it stands.

#include "features/cards/card_menu/card_menu.h"

#include "battle/model/card_info.h"
#include "battle/model/tr_skill.h"
#include "core/bit_set.h"
#include "core/server_clock.h"
#include "core/text_util.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_card_skin.h"
#include "data/player/battle_setting.h"
#include "data/player/noti_data.h"
#include "data/player/user_info.h"
#include "features/cards/collection/card_collection.h"
#include "features/cards/decks/relative_card_popup.h"
#include "features/cards/growth/enchant_menu.h"
#include "features/cards/growth/essence_popup.h"
#include "features/cards/growth/evolve_menu.h"
#include "features/cards/growth/transcendence_menu.h"
#include "ui/framework/parts/combo_box.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/cards/tr_bg_selector.h"
#include "ui/widgets/optional_widgets.h"
using ClientUtil::GetLocalStr;

// Sets which buttons, badges and counts the card menu shows for one card. UpdateBtns writes what
// all cards share, then splits: a card the player does not own gets ShowNotOwnedBtns and nothing
// more, an owned one gets ShowOwnedBtns and then ShowTicketBtns. The nodes keep their state from
// card to card, so what one branch switches off the other has to switch on again. IsRepresentative
// compares the skill slot as well as the card, and slot 0 matches a stored index of 0 or below.
bool CardMenu::IsRepresentative(const Ref<CardInfo>& card) const {
  if (user->RepresentCardID != card->ID) return false;
  const int slot = GetTrSkillIdx(card->ID);
  return slot == 0 ? card->RepresentTRSlotIdx < 1 : slot == card->RepresentTRSlotIdx;
}

// A null card leaves the buttons as they were. The shared part has to come before the ownership
// split, because ShowNotOwnedBtns hides some of what is shown here, such as BTBtnRoot.
void CardMenu::UpdateBtns(const Ref<CardInfo>& ci, bool isOpen) {
  if (!ci) return;
  const Ref<MasterCard> mc = ci->GetMasterCard();
  ShowPreviewBtns(ci, isOpen);
  relativeCardBtn->SetActive(!Util::IsNullOrEmptyOrNone(mc->Type));
  collectionBtn->SetActive(false);
  BTBtnRoot->SetActive(ci->GetHeroPieceCnt(user) > 0 || ci->BTLevel > 0);
  BTBtnLabel->SetText(GetLocalStr("LABEL_BRAKETHROUGH") + Format(" Lv.{0} / {1}", ci->BTAddLevel, ci->BTLevel));
  // Three conditions must hold together: BTLevel is below its maximum, the pieces cover the next
  // step, and the card's grade has reached BTOpenGrade. With 20 pieces required, 19 leave the mark
  // off.
  BTNoti->SetActive(ci->BTLevel < mc->MaxBTLevel && ci->GetHeroPieceCnt(user) >= ci->GetReqHeroPiece() &&
                    ci->Grade >= MasterTable::Const()->BTOpenGrade);
  if (!IsOwned(ci)) return ShowNotOwnedBtns(ci);
  ShowOwnedBtns(ci, mc);
  ShowTicketBtns(ci, mc);
}

// The transform and transcendence previews: while the list still opens they wait for it.
void CardMenu::ShowPreviewBtns(const Ref<CardInfo>& ci, bool isOpen) {
  const bool transforms = ci->GetTransformableMasterCardId() != -1;
  if (isOpen) {
    ShowIfBound(transformCardBtn, false);
    ShowIfBound(previewTRCardBtn, false);
    // Buttons may be updated again while the list is still opening, so a wait that is already
    // running is not started twice.
    if (transforms && !showTransformCardBtnOnOpen.IsRunning()) {
      showTransformCardBtnOnOpen = StartRoutine(ShowPreviewBtnsWhenOpen(ci));
    }
  } else {
    // A wait left over from the opening would set these buttons later, over the state chosen here.
    showTransformCardBtnOnOpen.Stop();
    ShowIfBound(transformCardBtn, transforms);
    ShowIfBound(previewTRCardBtn, CanOnTRPreviewBtn(ci));
  }
}

// A card the player does not own is only looked at: no growth, no deck, and whether the player has another copy.
void CardMenu::ShowNotOwnedBtns(const Ref<CardInfo>& ci) {
  for (const Handle<Node>& node : {repCardBtn, repCardUsing, evolveGroup, essenceBtn, cardSkinBtn, startingMemberUsing,
                                   BTBtnRoot, illustrationFullBtn})
    node->SetActive(false);
  ShowIfBound(beforeTrGroup, false);
  ShowIfBound(rollbackBtn, false);
  ShowIfBound(canEvolveNoti, false);
  ShowIfBound(trPieceRoot, false);
  ShowIfBound(trTicketBtn, false);
  ShowIfBound(useTREvolveTicket, false);
  ShowIfBound(trOffBtn, false);
  ShowIfBound(afterTrBtnController, false);
  ShowIfBound(hasTRFreeMulliganNoti, false);
  startingMemberBtn->GetNode()->SetActive(false);
  sortBox->GetNode()->SetActive(false);
  // The enchant group stays visible with its button dead, so the card keeps its growth area but
  // cannot be grown.
  enchantGroup->SetActive(true);
  if (evolveBtnGray) evolveBtnGray->SetInteractable(false);
  enchantBtn->SetInteractable(false);
  ShowIfBound(haveCardRoot, showHaveUI);
  // Copies are matched by MasterCardID, since the ID of the card on view is not that of the
  // player's own copy.
  const bool hasOne = user->allCards.Any([&](const auto& own) { return own->MasterCardID == ci->MasterCardID; });
  ShowIfBound(haveCard, hasOne);
  ShowIfBound(notHaveCard, !hasOne);
  for (const auto& box : skillMenu->skillBoxes) {
    if (box->upgradeBtn) box->upgradeBtn->GetNode()->SetActive(false);
  }
}

void CardMenu::ShowOwnedBtns(const Ref<CardInfo>& ci, const Ref<MasterCard>& mc) {
  const int maxLevel = ci->maxLevel();
  // Being within 2 points of the last requirement already counts as the top level: with 1000
  // required, 998 passes and 997 does not.
  const bool topLevel =
      ci->level() > maxLevel || (ci->level() == maxLevel && ci->currentExp() >= ci->GetReqExp(maxLevel) - 2);
  const bool preview = ci->ID == -2;
  ShowIfBound(haveCardRoot, false);
  const bool inDeck = cardList && cardList->Contains(ci->ID);
  startingMemberBtn->GetNode()->SetActive(cardList && !inDeck);
  startingMemberUsing->SetActive(inDeck);
  // Rolling back makes sense when the stored deck holds a different card at this place than the
  // one now in the list.
  if (rollbackBtn) {
    const Ref<BattleSetting> stored = StoredDeck();
    rollbackBtn->SetActive(inDeck && stored && stored->CardList[cardIndex] != ci->ID);
  }
  const bool representative = IsRepresentative(ci);
  repCardUsing->SetActive(representative);
  repCardBtn->SetActive(!representative);
  const bool levelLimits = ci->grade() < mc->LvLimit.Count();
  // At most one of evolveGroup, enchantGroup and beforeTrGroup shows. Below the top level it is
  // enchanting; at the top level a TrGrade of -1 gives evolving and 0 or more gives beforeTrGroup.
  // A card with IsTr set, or the preview with ID -2, gets none of them.
  evolveGroup->SetActive(topLevel && !preview && !ci->IsTr && ci->TrGrade < 0);
  enchantGroup->SetActive(!topLevel && !preview && !ci->IsTr);
  // Undoes the dead state that ShowNotOwnedBtns leaves on the same button.
  enchantBtn->SetInteractable(true);
  if (evolveBtnGray) evolveBtnGray->SetInteractable(true);
  ShowIfBound(beforeTrGroup, topLevel && !preview && ci->TrGrade >= 0 && !ci->IsTr);
  ShowIfBound(trReadyBtn, false);
  ShowIfBound(trContinueBtn, true);
  WriteIfBound(trPrice, ToText(TranscendenceMenu::GetTrPrice(ci->tier())));
  essenceBtn->SetActive(mc->ShowEssence);
  if (hasTRFreeMulliganNoti) {
    const Ref<TrSkill> inUse = ci->GetTrSkill(GetTrSkillIdx(ci->ID));
    hasTRFreeMulliganNoti->SetActive(ci->TrMulliganCnt < MasterTable::Const()->TRMulliganCnt || !inUse ||
                                     inUse->ID == -1);
  }
  // Unpacked once here rather than for each skin that the search below tests.
  const List<int> ownedSkins = Util::ConvertBitArray(user->CardSkinList);
  cardSkinBtn->SetActive(mc->TRable || MasterTable::Instance().MasterCardSkin.Any([&](const auto& skin) {
    return skin && skin->IsSuitable(ci->MasterCardID, user, ownedSkins, Util::GetServerTime());
  }));
  if (trPieceRoot) {
    const auto pieces =
        user->TrPieces.Where([&](const auto& piece) { return piece->MasterCardID == ci->MasterCardID; });
    trPieceRoot->SetActive(!pieces.Empty());
    if (!pieces.Empty()) {
      trPieceCount->SetText(Format("x {0}", pieces[0]->Count));
      trPieceImage->SetSprite(Format("TrPiece_{0}", ci->MasterCardID));
    }
  }
  ShowIfBound(trOffBtn, ci->IsTr || ci->TrGrade >= 0);
  rightButtonGrid->Reposition();
  leftButtonGrid->Reposition();
  if (afterTrBtnController) afterTrBtnController->Apply(user, topLevel, ci);
  // At the last grade the button stays usable if the card is TRable; otherwise canNotEvolveText
  // takes the place of evolveText.
  evolveBtn->SetInteractable(levelLimits || mc->TRable);
  if (evolveBtnIcon) evolveBtnIcon->SetSprite(levelLimits ? "grade_icon2" : "grade_icon3");
  ShowIfBound(evolveText, levelLimits || mc->TRable);
  ShowIfBound(canNotEvolveText, !levelLimits && !mc->TRable);
}

void CardMenu::ShowTicketBtns(const Ref<CardInfo>& ci, const Ref<MasterCard>& mc) {
  // Tickets: the ticket button shows for a card not yet on the way, and says why when it cannot take them.
  if (trTicketCount) {
    trTicketCount->SetText(ToText(mc->TRTicketRatio));
    trTicketCount->color = user->TRTicket >= mc->TRTicketRatio ? ViewColor::kWhite : ViewColor::kWorse;
  }
  if (trTicketBtn) {
    // One ticket is enough to show the button, even when the price is higher: holding 3 against a
    // price of 10, the button shows and the count above is in the worse colour.
    trTicketBtn->SetActive(user->TRTicket >= 1 && !ci->IsTr && ci->TrGrade < 0);
    ShowIfBound(useTRTicket, mc->TRable);
    ShowIfBound(useTRTicketOff, !mc->TRable);
    ShowIfBound(useTRTicketLight, mc->TRable);
  }
  const int trGrades = mc->LvLimit.Count();
  WriteIfBound(trEvolveTicketCount, ToText(mc->TRTicketRatio * (ci->TrGrade + 1)));
  // Needs a ticket in hand, a TrGrade still below the number of level limits, and a card that has
  // already started, by IsTr or by a TrGrade of 0 or more.
  const bool evolveTicket = user->TREvolveTicket >= 1 && ci->TrGrade < trGrades && (ci->IsTr || ci->TrGrade >= 0);
  ShowIfBound(useTREvolveTicket, evolveTicket);
  ShowIfBound(useTREvolveTicketLight, evolveTicket && user->TREvolveTicket >= ci->TrGrade + 1);
  ShowIfBound(canEvolveNoti, user->IsShowCanEvolveNoti(ci->ID));
}

void CardMenu::ApplyTrLook(const Ref<CardInfo>& ci) {
  for (const Handle<TrBGSelector>& selector : trBGSelectors) {
    if (selector) selector->Apply(ci);
  }
}
