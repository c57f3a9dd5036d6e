// The card menu's transcendence: readying a card and taking it back, the slots of its skills, and the previews of a
// transcended or transformed card.

#include "battle/model/card_info.h"
#include "battle/model/tr_skill.h"
#include "core/record_copy.h"
#include "data/client/game_server_client.h"
#include "data/client/rooms/lobby_connection.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"
#include "data/master/master_tr.h"
#include "data/player/battle_setting.h"
#include "data/player/player_host.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/growth/card_bt_menu.h"
#include "features/cards/growth/card_growth_calls.h"
#include "features/cards/growth/enchant_menu.h"
#include "features/cards/growth/evolve_menu.h"
#include "features/cards/growth/tr_info_popups.h"
#include "features/cards/growth/transcendence_menu.h"
#include "platform/widgets/widget.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/optional_widgets.h"

using ClientUtil::GetLocalStr;

// Asks first, then takes one of two ways. A card without a wild skill goes straight to the server
// call, while one with a wild skill first has its decks checked by CheckInvalidDeck, which runs
// the same call once nothing stands against it.
void CardMenu::TranscendenceOff() {
  const Ref<CardInfo> card = SelectedCard();
  if (!card) return;
  if (LobbyConnection::Searching()) return Toast(GetLocalStr("IN_PVP_SEARCHING"));
  ClientUtil::ShowYesNoPopupBox(
      GetLocalStr("POPUP_TR_OFF"), this, BindWeak([this, card] {
        const bool hasWild = card->TrSkill && card->TrSkill->ID >= 0 && card->TrSkill->IsWildSkill();
        const std::string objectId = card->objectId;
        // The server call is kept as a value so that both ways can share it. putBack undoes what
        // CheckInvalidDeck changed on the card; the direct way changed nothing and passes an empty
        // callback, hence the test before it is called.
        const auto off = BindWeak([this, objectId, hasWild](const Callback& putBack) {
          user->CallCloudFunction("TranscendenceOff", {{"CardObjectID", objectId}},
                                  BindWeak([this, objectId, hasWild, putBack](const CloudResult& result) {
                                    // A reply without the updated card counts as a refusal, since
                                    // there would be nothing to copy.
                                    if (!result.Succeeded() || !result.reply.Contains("UpdatedCard")) {
                                      if (putBack) putBack();
                                      return;
                                    }
                                    // The player's record is looked up again by objectId, because
                                    // the list may have changed while the call was under way.
                                    const Ref<CardInfo> own = user->allCards.Find(
                                        [&](const auto& each) { return each->objectId == objectId; });
                                    if (!own) return;
                                    Util::CopySameNameValues(result.reply["UpdatedCard"], own);
                                    // The copied fields come first: UpdateBasicInfo then works
                                    // from the server's values and the slot in use.
                                    own->UpdateBasicInfo(GetTrSkillIdx(own->ID), false);
                                    UpdateSelectedCard(own);
                                    Send(EPopupMsg::CardInfoUpdated, {own});
                                    // Losing a wild skill can alter the deck, so the parent screen
                                    // gets the stored lists again and this menu closes. The
                                    // closing does not depend on there being a deck or a parent.
                                    if (!hasWild) return;
                                    if (const Ref<BattleSetting> deck = StoredDeck(); deck && father)
                                      SendToFather(EPopupMsg::CardListUpdated, {deck->CardList, deck->MythCard});
                                    Close();
                                  }));
        });
        if (!hasWild) return off(Callback{});
        // A hero that loses its wild skill may no longer fit its place: the screen that keeps an edited deck saves it
        // and then has the decks checked. No other screen answers, and then nothing follows.
        const int cardId = card->ID;
        const Callback checkDecks = BindWeak(
            [this, off, cardId] { CheckInvalidDeck(user->GetCardInfo(cardId), off, "LABEL_TR_OFF_WILD_CARD3"); });
        Send(EPopupMsg::SaveDeckList, {Value(checkDecks)});
      }));
}

// Tries the hero without its transcendence against the player's decks, then runs the given change,
// at once or after a yes. The hero's record is altered during the trial and stays so until putBack
// runs or the server's answer is copied over it.
void CardMenu::CheckInvalidDeck(Ref<CardInfo> cardInfo, std::function<void(Callback putBack)> changeTRSkillAction,
                                const std::string& invalidLocalKey) {
  if (!cardInfo) return;
  const int trIdx = GetTrSkillIdx(cardInfo->ID);
  const Ref<TrSkill> trSkill = cardInfo->GetTrSkill(trIdx);
  const std::string trSkillName = trSkill ? trSkill->GetName() : "";
  // A no, or a change that the server refuses, leaves the hero as it was: a hero only readied stays untranscended.
  const Callback putBack = [cardInfo, trIdx, wasTr = cardInfo->IsTr] {
    cardInfo->IsTr = wasTr;
    cardInfo->UpdateBasicInfo(trIdx, false);
  };
  // The hero is judged in the form it is about to take: its own element and job, without the wild skill.
  cardInfo->IsTr = false;
  cardInfo->UpdateBasicInfo(trIdx, false);
  std::string presets;
  // A deck counts against the change only if it holds the hero and the hero no longer fits its
  // place there. Names are numbered from 1, so a misfit in decks 0 and 2 lists presets 1 and 3.
  for (int i = 0; i < user->BattleSetting.Count(); ++i) {
    const Ref<BattleSetting>& deck = user->BattleSetting[i];
    if (!deck) continue;
    const int slot = deck->CardList.IndexOf(cardInfo->ID);
    if (slot < 0 || !cardInfo->CheckInvalidCardIndex(slot)) continue;
    presets += GetLocalStr("LABEL_DECK_PRESET_WITH_NAME", false, i + 1, deck->GetDeckName()) + "\n";
  }
  // No deck is upset, so there is no question; putBack still goes along for a refusal by the
  // server.
  if (presets.empty()) return changeTRSkillAction(putBack);
  while (!presets.empty() && presets.back() == '\n') presets.pop_back();
  const Ref<MasterCard> master = cardInfo->GetMasterCard();
  // A yes hands putBack on to the change, and a no runs it right away, so both ways of failing
  // restore the same flag and slot.
  ClientUtil::ShowYesNoPopupBox(
      GetLocalStr(invalidLocalKey, false, master ? master->GetName() : "", presets, trSkillName), this,
      [change = std::move(changeTRSkillAction), putBack] { change(putBack); }, putBack);
}

// Climbs the chain of parents, starting above this menu, and gives up at the first one that is not
// a ScenePopupController.
bool CardMenu::OverDeckEditor() const {
  for (auto* up = dynamic_cast<ScenePopupController*>(father.Get()); up;
       up = dynamic_cast<ScenePopupController*>(up->father.Get())) {
    if (up->GetName() == "DeckEditor") return true;
  }
  return false;
}

// Readies the card for transcendence at the server's price: the server draws its first candidates.
void CardMenu::TranscendenceReady() {
  const Ref<CardInfo> card = SelectedCard();
  if (!card) return;
  // Worked out once, so the price in the question is the one handed to OnUsing after a yes, even
  // if the card changes in between.
  const int price = TranscendenceMenu::GetTrPrice(card->tier());
  ClientUtil::ShowYesNoPopupBox(
      GetLocalStr("POPUP_TR_READY", false, price), this, BindWeak([this, card, price] {
        // When OnUsing returns false, no request goes out and the card stays as it is.
        if (!user->OnUsing("Cash", price, {.listener = Ref<Object>(this)})) return;
        const std::string objectId = card->objectId;
        GameServerClient::Instance().CallCloudFunc(
            "TranscendenceReady", BindWeak([this, objectId](bool success, Dict& reply) {
              if (!success || !reply.Contains("UpdatedCard")) return;
              const Ref<CardInfo> own =
                  user->allCards.Find([&](const auto& each) { return each->objectId == objectId; });
              if (!own) return;
              Util::CopySameNameValues(reply["UpdatedCard"], own);
              own->UpdateBasicInfo(GetTrSkillIdx(own->ID), false);
              UpdateSelectedCard(own);
              // The candidates are stored before the page is opened, so that it does not open over
              // an earlier card's pool.
              transcendenceMenu->skillPool = TranscendenceMenu::ParseTrSkillList(reply.GetOr("TrSkillPool"));
              ShowTranscendenceMenu(false);
              Send(EPopupMsg::CardInfoUpdated, {own});
              Send(EPopupMsg::NewUserInfoReceived);
            }),
            {{"CardObjectID", objectId}});
      }));
}
// Transcendence slots.

void TRSlotItem::Apply(const Ref<CardInfo>& card, std::function<void(int, int)> clicked,
                       std::function<int(int)> slotInUse) {
  // The slot keeps the card and two callbacks but no choice of its own: it reports a click through
  // one and asks through the other which slot is in use.
  ci = card;
  TrSlotClicked = std::move(clicked);
  GetTrSkillIdx = std::move(slotInUse);
  UpdateUI();
}

void TRSlotItem::UpdateUI() {
  // Hidden before anything else, so that neither an absent card nor a locked slot keeps a mark
  // from the card shown before.
  ShowIfBound(usedMark, false);
  if (!ci) return;
  // A locked slot shows its lock alone, and its skill is not looked up.
  if (ci->TrSlotIsLocked(TrSkillIdx)) {
    ShowIfBound(emptyMark, false);
    ShowIfBound(icon, false);
    ShowIfBound(lockedIcon, true);
    return;
  }
  const Ref<TrSkill> skill = ci->GetTrSkill(TrSkillIdx);
  ShowIfBound(lockedIcon, false);
  ShowIfBound(emptyMark, !skill);
  ShowIfBound(icon, skill != nullptr);
  if (skill && icon) {
    // The skill's first parameter holds the ID of the master skill whose icon is drawn; a value of
    // 120 looks for the row with ID 120.
    const int skillId = ToInt32(skill->SkillParam1);
    const Ref<MasterSkill> granted = MasterTable::Instance().MasterSkill.Find(
        [&](const Ref<MasterSkill>& row) { return row && row->ID == skillId; });
    if (granted) ClientUtil::SetTexture(icon, "SkillIcon", granted->IconFullName);
  }
  // Compared by slot number, not by content, so an empty slot can carry the mark too. A card with
  // no stored choice reads as 0, which marks slot 0.
  ShowIfBound(usedMark, GetTrSkillIdx && GetTrSkillIdx(ci->ID) == TrSkillIdx);
}

void TRSlotItem::OnClick() {
  if (TrSlotClicked && ci) TrSlotClicked(ci->ID, TrSkillIdx);
}

// Places the one shared row of slots under the selected card's skills. It starts hidden, and each
// early return leaves it so: the card must be in the player's own list, by objectId, and be
// transcended.
void CardMenu::UpdateTrSkillSlot(const Ref<CardInfo>& ci) {
  trSkillSlotRoot->SetActive(false);
  ShowIfBound(trSkillSlotSpace, false);
  if (!ci || !user->allCards.Any([&](const auto& own) { return own->objectId == ci->objectId; }) || !ci->IsTr) return;
  // The last active skill box wins, and an active description button takes precedence over the
  // boxes. With boxes 0 and 1 active and box 2 hidden, the row hangs under box 1.
  Handle<Node> anchor;
  for (const auto& box : skillMenu->skillBoxes) {
    if (box->GetNode()->IsActive()) anchor = box->GetNode();
  }
  if (skillMenu->trDescBtn && skillMenu->trDescBtn->IsActive()) anchor = skillMenu->trDescBtn;
  if (!anchor) return;
  trSkillSlotRoot->SetActive(true);
  trSkillSlotRoot->SetParent(anchor);
  ClientUtil::InitTransform(trSkillSlotRoot);
  // An anchored row: under its anchor, in the room the skill list makes.
  if (Widget* placed = Widget::On(*trSkillSlotRoot)) placed->ResetToAnchors();
  if (trSkillSlotSpace) {
    trSkillSlotSpace->SetActive(true);
    // Kept last among its siblings, so the room it reserves comes after the skills.
    trSkillSlotSpace->MoveToLast();
  }
  for (const auto& slot : trSkillSlotItems) {
    slot->Apply(ci, BindWeak(&CardMenu::TrSlotClicked),
                [menu = Handle<CardMenu>(this)](int id) { return menu ? menu->GetTrSkillIdx(id) : 0; });
  }
  if (IsOwned(ci)) {
    // Exactly one of the two shows: the mark on the representative card, the button on another
    // owned card.
    repCardUsing->SetActive(IsRepresentative(ci));
    repCardBtn->SetActive(!IsRepresentative(ci));
  }
}

// Starts from the master card's own element and job, then lets the skill in the given slot turn
// either one wild. The two are tested separately, and an empty slot changes neither.
std::pair<CardAttribute, Job> CardMenu::AtbJobWithSlot(const Ref<CardInfo>& card, int trSlot) {
  const Ref<MasterCard> mc = card->GetMasterCard();
  CardAttribute atb = ParseEnum<CardAttribute>(mc->Element);
  Job job = ParseEnum<Job>(mc->Job);
  if (const Ref<TrSkill> skill = card->GetTrSkill(trSlot)) {
    const Ref<MasterSkill> granted = skill->GetMasterSkill();
    if (granted && granted->IsAtbWildSkill()) atb = CardAttribute::Wild;
    if (granted && granted->IsJobWildSkill()) job = Job::Wild;
  }
  return {atb, job};
}

// Tells whether the card could stand at a deck place if the given slot were in use; the card
// itself is not changed.
bool CardMenu::FitsDeckSlot(const Ref<CardInfo>& card, int trSlot, int deckSlot) {
  const auto [atb, job] = AtbJobWithSlot(card, trSlot);
  // A deck place is element times JOB_COUNT plus job: place 0 is element 0 with job 0, and place
  // JOB_COUNT is element 1 with job 0. Reordering either enum would shift the places.
  const CardAttribute slotAtb{deckSlot / JOB_COUNT};
  const Job slotJob{deckSlot % JOB_COUNT};
  if (atb != CardAttribute::Wild && atb != slotAtb) return false;
  const std::string category = EnumName(CardInfo::GetJobCategory(slotJob));
  // Besides a wild or equal job, a job named like the category of the place's job also fits.
  return job == Job::Wild || job == slotJob || EnumName(job) == category;
}

// A click on a locked slot offers to unlock it; on an open one it puts that slot in use, provided
// the card still fits its deck place.
void CardMenu::TrSlotClicked(int cid, int idx) {
  const Ref<CardInfo> card = SelectedCard();
  if (!card) return;
  if (card->TrSlotIsLocked(idx)) {
    // The price follows the first locked position, not the slot that was clicked: if positions 2
    // and 3 are locked, a click on either costs prices[2]. A card with no states yet is priced at
    // position 1, and a position outside the price list ends the click without a question.
    int position = card->TRSkillSlotStates.IndexOf(CardInfoBase::LOCKED_TR_SLOT);
    if (position < 0 && card->TRSkillSlotStates.Empty()) position = 1;
    const List<int>& prices = MasterTable::Const()->TRSkillSlotPrice;
    if (!prices.HasIndex(position)) return;
    const int price = prices[position];
    ClientUtil::ShowYesNoPopupBox(GetLocalStr("PopupDesc_Unlock_TrSkillSlot", false, price), this,
                                  BindWeak([this, card, idx, price] {
                                    if (user->OnUsing("Cash", price, {.listener = Ref<Object>(this)}))
                                      UnlockTrSkillSlot(card, idx);
                                  }));
    return;
  }
  // A cardIndex below 0 means that there is no deck place to respect, so the check is skipped.
  if (cardIndex >= 0 && !FitsDeckSlot(card, idx, cardIndex)) {
    const auto [atb, job] = AtbJobWithSlot(card, idx);
    const std::string atbText = atb == CardAttribute::Wild ? GetLocalStr("LABEL_AtbWild") : GetLocalStr(EnumName(atb));
    // The text keys count jobs from 1, so the job with value 0 reads CODE_JOB1.
    const std::string jobText =
        job == Job::Wild ? GetLocalStr("LABEL_JobWild") : GetLocalStr("CODE_JOB" + ToText(static_cast<int>(job) + 1));
    return Toast(GetLocalStr("CantChangeTrSlotIdxByMismatchAtbJob") + "\n" +
                 GetLocalStr("Origin_Atb_Job", false, atbText, jobText));
  }
  const std::string key = ToText(card->ID);
  // The slot already in use is left alone, which spares the redraws and the deck preview.
  if (const Value* current = trSkillSlotStates->Find(key); current && current->As<int>() == idx) return;
  // Stored before the redraws below, because the slots' used marks read the choice back through
  // GetTrSkillIdx.
  trSkillSlotStates->Set(key, idx);
  card->UpdateBasicInfo(idx, false);
  skillMenu->UpdateSelectedCardInfo(card, idx, IsOwned(card));
  selectedItem->cardViewer->Apply(card, idx, cardList ? *cardList : List<int>{});
  if (cardManageBox->GetCurPage() == CardManageBoxSpinner::PageType::Transcendence) {
    transcendenceMenu->OnTrSkillIdxChanged(idx);
  }
  UpdateTrSkillSlot(card);
  if (cardList) {
    SendDeckPreview(card->ID);
    infoBox->Apply(card, idx);
  }
  (void)cid;  // the slot acts on the centred card, whichever row sent it
}

// Calls the server only for a slot above 0 that is still locked; otherwise it just redraws the
// card, if that is the one selected.
void CardMenu::UnlockTrSkillSlot(const Ref<CardInfo>& ci, int slotIdx) {
  if (slotIdx <= 0 || !ci->TrSlotIsLocked(slotIdx)) {
    if (ci == SelectedCard()) {
      selectedItem->cardViewer->Apply(ci, slotIdx, cardList ? *cardList : List<int>{});
      UpdateTrSkillSlot(ci);
    }
    return;
  }
  Send(EPopupMsg::WaitBoxOn);
  CardGrowthCalls::UnlockTrSkillSlot(
      user, ci, Bind([this](const CloudResult& result, const Ref<CardInfo>& updated) {
        // The wait box goes first, so a refusal and an unlock both free the screen.
        Send(EPopupMsg::WaitBoxOff);
        if (!updated) return Toast(CardGrowthCalls::RefusalText(result));
        updated->UpdateBasicInfo(GetTrSkillIdx(updated->ID), false);
        // Sent before the test for a closed scene, so other screens learn of the unlocked slot
        // even if this menu has been left.
        Send(EPopupMsg::CardInfoUpdated, {updated});
        if (sceneClosed) return;
        // The player may have moved to another card during the call, so the row and slots are
        // redrawn only if the unlocked card is still selected.
        if (const auto shown = SelectedCard(); shown && shown->ID == updated->ID) {
          selectedItem->Apply(updated);
          UpdateTrSkillSlot(updated);
        }
        Toast(GetLocalStr("Toast_Unlock_TrSlot"));
        Send(EPopupMsg::NewUserInfoReceived);
        if (cardManageBox->GetCurPage() == CardManageBoxSpinner::PageType::Transcendence) {
          transcendenceMenu->OnTrSlotUnlocked(updated);
        }
      }));
}

// Previews.

void AfterTrBtnController::Apply(const Ref<UserInfo>& user, bool atTopLevel, const Ref<CardInfo>& ci) {
  (void)user;  // what the buttons offer depends on the card alone
  // The buttons appear for a transcended card only. Evolving is offered at the top level and
  // enchanting below it, never both at once, and a card with ID -2 gets neither.
  GetNode()->SetActive(ci->IsTr);
  if (!ci->IsTr) return;
  const bool real = ci->ID != -2;
  if (evolveBtn) {
    evolveBtn->GetNode()->SetActive(atTopLevel && real);
    constexpr int kTopTrGrade = 5;
    // At grade 5 the button stays visible but cannot be pressed; at grade 4 it still can.
    evolveBtn->SetInteractable(ci->grade() != kTopTrGrade);
  }
  if (enchantBtn) enchantBtn->GetNode()->SetActive(!atTopLevel && real);
}

// Only explains why a ticket cannot be used. A grade of 0 or more counts as transcended even when
// IsTr is false, and a card that could take a ticket gets no message.
void CardMenu::UseTRTicketDisable() {
  const Ref<CardInfo> card = SelectedCard();
  if (!card) return;
  if (card->IsTr || card->TrGrade >= 0) return Toast(GetLocalStr("ALREADY_TR"));
  if (!card->GetMasterCard()->TRable) Toast(GetLocalStr("CanNotTR"));
}

// Both the screen's permission and the card must allow it: not yet transcended, and of a master
// card that can be.
bool CardMenu::CanOnTRPreviewBtn(const Ref<CardInfo>& ci) const {
  return showTRPreviewBtn && ci && !ci->IsTr && ci->GetMasterCard() && ci->GetMasterCard()->TRable;
}

void CardMenu::SetShowTRPreviewBtn(bool canShow) {
  // The permission is remembered apart from the button's state, so CanOnTRPreviewBtn can answer
  // for another card later.
  showTRPreviewBtn = canShow;
  ShowIfBound(previewTRCardBtn, CanOnTRPreviewBtn(SelectedCard()));
}

// While the button is held: the card's transcended figure and grades, and the numbers of a transcended card at its
// highest level and grade.
void CardMenu::PreviewTRCard() {
  const Ref<CardInfo> card = SelectedCard();
  const Handle<MenuCardViewer> viewer = GetSelectedCardViewer();
  if (!card || !viewer) return;
  viewer->SetCharAni(CardInfo::GetCardImageString(card->GetMasterCard(), true, card->SkinID));
  if (viewer->grade) MenuCardViewer::SetCardGrade(card->Grade, card->Grade, true, viewer->grade);
  // The numbers come from a mock card built from the same master card, so the player's own record
  // is not written to and needs no restoring.
  infoBox->Apply(CardInfo::CreateMockCardInfo(-1, card->MasterCardID, -1, -1, true, true, 0, -1, true), 0);
  if (card->GetIllustrationInfo()) ShowIfBound(illustrationRoot, false);
  if (trCardPreviewBtnImg) trCardPreviewBtnImg->SetColor(ViewColor::kGrey);
}

// Redraws from the real card and its stored slot, which is enough because the preview altered only
// what was on show.
void CardMenu::CancelPreviewTRCard() {
  const Ref<CardInfo> card = SelectedCard();
  const Handle<MenuCardViewer> viewer = GetSelectedCardViewer();
  if (!card || !viewer) return;
  const int slot = GetTrSkillIdx(card->ID);
  viewer->Apply(card, slot, cardList ? *cardList : List<int>{});
  infoBox->Apply(card, slot);
  if (card->GetIllustrationInfo()) ShowIllustration(card);
  if (trCardPreviewBtnImg) trCardPreviewBtnImg->SetColor(ViewColor::kWhite);
}

// The card as its skill turns it in battle: the selected card itself takes the other form's hero and skills until
// ShowOriginalCard puts its own back.
void CardMenu::ShowTransformCard() {
  const Ref<CardInfo> card = SelectedCard();
  // A second call while the other form shows would save that form as the original, and the card's
  // own hero and skills would be lost.
  if (transformCardShowing || !card) return;
  const int transformID = card->GetTransformableMasterCardId();
  if (transformID == -1) return;
  const Ref<MasterCard> form = MasterTable::Instance().MasterCard.GetOr(transformID);
  if (!form) return;
  if (card->GetIllustrationInfo()) ShowIfBound(illustrationRoot, false);
  // Saved before the record is overwritten; a skill entry the card lacks is remembered as 0.
  originalCardMasterId = card->MasterCardID;
  oriSkillID1 = card->skillIDs.GetOr(0, 0);
  oriSkillID2 = card->skillIDs.GetOr(1, 0);
  oriSkillID3 = card->skillIDs.GetOr(2, 0);
  if (transformcardBtnImg) transformcardBtnImg->SetColor(ViewColor::kGrey);
  card->MasterCardID = transformID;
  card->skillIDs = {form->Skill1, form->Skill2, form->Skill3};
  const int slot = GetTrSkillIdx(card->ID);
  selectedItem->cardViewer->Apply(card, slot, cardList ? *cardList : List<int>{});
  infoBox->Apply(card, slot);
  // The form's skills are passed as not owned, whereas ShowOriginalCard asks IsOwned again.
  skillMenu->UpdateSelectedCardInfo(card, slot, false);
  // Set only once the swap is done, so a card without another form leaves ShowOriginalCard with
  // nothing to undo.
  transformCardShowing = true;
}

// Does nothing unless a form is showing, so it can be called at any time. The saved values go to
// the card selected now, so it has to run before the selection moves on.
void CardMenu::ShowOriginalCard() {
  if (!transformCardShowing) return;
  transformCardShowing = false;
  const Ref<CardInfo> card = SelectedCard();
  if (!card) return;
  // The record is restored before the redraws, which read the hero and skills from it.
  card->MasterCardID = originalCardMasterId;
  card->skillIDs = {oriSkillID1, oriSkillID2, oriSkillID3};
  if (transformcardBtnImg) transformcardBtnImg->SetColor(ViewColor::kWhite);
  const int slot = GetTrSkillIdx(card->ID);
  selectedItem->cardViewer->Apply(card, slot, cardList ? *cardList : List<int>{});
  infoBox->Apply(card, slot);
  skillMenu->UpdateSelectedCardInfo(card, slot, IsOwned(card));
  if (card->GetIllustrationInfo()) ShowIllustration(card);
}
