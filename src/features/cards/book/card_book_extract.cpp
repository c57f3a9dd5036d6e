/*
 * Lets the player trade spare copies of heroes for essence in one batch. Gestures on a row become
 * a pick, a lock or an info box, and the row passes each on to the book. The book keeps the picked
 * rows in batchExtractTargetList, which must agree with every row's isSelected, so both change
 * together and UpdateExtractInfo follows. A request goes from the picked rows through a summary
 * pop-up and a second question to the server, and the player's cards change only from its answer.
 */
#include "features/cards/book/card_book.h"

#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "data/master/enchant_event.h"
#include "data/master/gacha_shop_price.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/master/master_user_level.h"
#include "data/player/noti_data.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/myth/myth_card_menu.h"
#include "platform/scene/clock.h"
#include "ui/framework/parts/combo_box.h"
#include "ui/widgets/optional_widgets.h"
using ClientUtil::GetLocalStr;

namespace {

const Color kLit{1, 1, 1, 1};
const Color kDim{0.8f, 0.8f, 0.8f, 0.8f};

}  // namespace

// The book's extraction rows: a card the player owns, picked for essence or locked from it.

void UIListItemExtractCardBook::Apply(const Ref<CardInfo>& card) {
  UIListItemCardBook::Apply(card);
  mc = card->GetMasterCard();
  masterDust = mc ? mc->GetMasterDust() : nullptr;
  selectedUI->SetActive(isSelected);
  lockedUI->SetActive(card->BatchExtractLock);
  ShowIfBound(newNoti, false);
}

void UIListItemExtractCardBook::SetSelected(bool selected) {
  isSelected = selected;
  selectedUI->SetActive(selected);
}

// Changes the card's record and the icon only; the server is asked beforehand by
// CardBook::SetLockCardExtract.
void UIListItemExtractCardBook::SetLock(bool locked) {
  ci->BatchExtractLock = locked;
  lockedUI->SetActive(locked);
}

bool UIListItemExtractCardBook::CanExtract() const {
  return !ci->BatchExtractLock && ci->Plus >= 1 && mc && mc->ShowEssence;
}

// An amount of 30 on a card with Plus 4 gives 120; a card without dust data gives 0, so it can't
// raise the total.
int UIListItemExtractCardBook::Essence() const { return masterDust ? masterDust->ProductionAmount * ci->Plus : 0; }

void UIListItemExtractCardBook::OnClick() {
  const double now = FrameClock::RealNow();
  // EndPress stamps this time when it hides the info box, so the click that comes with the same
  // release doesn't also pick the card.
  if (now == clickCancelTime) return;
  // With a doubleClickTime of 0.3, clicks at 10.0 and 10.2 count 1 and 2, while a second click at
  // 10.4 starts again at 1. The pair resets the count to 0, so a quick third click is a new first
  // one.
  clickCount = now - lastClickTime >= doubleClickTime ? 1 : clickCount + 1;
  lastClickTime = now;
  if (clickCount == 1) {
    singleTap_.Stop();
    singleTap_ = StartRoutine(SingleTap());
  } else if (clickCount == 2) {
    clickCount = 0;
    singleTap_.Stop();
    if (cardBook) cardBook->ToggleLockCardExtract(this);
  }
}

Routine UIListItemExtractCardBook::SingleTap() {
  // The pick waits out the double-click time, so that a second click can stop it and lock the card
  // instead.
  co_await Seconds(doubleClickTime);
  if (cardBook) cardBook->ToggleExtractEssenceTarget(this);
}

Routine UIListItemExtractCardBook::LongPress() {
  co_await Seconds(showCardInfoPressTime);
  if (cardBook)
    cardBook->OnMessage(Ref<IPopup>(cardBook.Get()), EPopupMsg::ShowCardInfoBox, {ci, GetNode()->WorldPosition()});
  isShowCardInfo = true;
}

// Runs on release and on drag start. A box already shown is hidden; otherwise the waiting routine
// is stopped, so that a short press or a scroll never opens one. A second call after a drag finds
// the flag cleared and does no harm.
void UIListItemExtractCardBook::EndPress() {
  if (isShowCardInfo) {
    if (cardBook) cardBook->OnMessage(Ref<IPopup>(cardBook.Get()), EPopupMsg::HideCardInfoBox, {});
    clickCancelTime = FrameClock::RealNow();
  } else {
    longPress_.Stop();
  }
  isShowCardInfo = false;
}

void UIListItemExtractCardBook::OnPress(bool down) {
  if (down) {
    longPress_.Stop();
    longPress_ = StartRoutine(LongPress());
  } else {
    EndPress();
  }
}

void UIListItemExtractCardBook::OnDragStart() { EndPress(); }

// Batch extraction.

List<Handle<UIListItemExtractCardBook>> CardBook::ExtractRows() const {
  List<Handle<UIListItemExtractCardBook>> rows;
  for (const auto& row : allItems) {
    if (const auto extract = row.As<UIListItemExtractCardBook>()) rows.Add(extract);
  }
  return rows;
}

void CardBook::InitExtractMode(const Ref<UserInfo>& player) {
  user = player;
  extractMode = true;
  extractMenu->SetActive(true);
  bottomMenu->SetActive(false);
  plainRowTemplate->GetNode()->SetActive(false);
  cardList->itemTemplate = extractRowTemplate;
  title->SetText(GetLocalStr("LABEL_BATCH_EXTRACT"));
  // The old chooser is hidden before tier is pointed at the extraction one; afterwards this handle
  // no longer reaches it.
  tier->GetNode()->SetActive(false);
  tierForExtract->GetNode()->SetActive(true);
  tier = tierForExtract;
  const List<Ref<CardInfo>> cards = user->allCards.Where([](const Ref<CardInfo>& card) {
    const Ref<MasterCard> master = card->GetMasterCard();
    const Ref<MasterDust> dust = master ? master->GetMasterDust() : nullptr;
    return master && master->ShowEssence && dust && dust->Type == "HeroEssence";
  });
  UpdateCardList(cards, nullptr);
  UpdateExtractInfo();
  // The lesson needs a row to point at, so an empty list doesn't start it. The first row gets its
  // fixed name before the lesson begins.
  if (!user->EasterEggRewardHistory.Contains("Tutorial_BatchExtraction") && !allItems.Empty()) {
    allItems[0]->GetNode()->SetName("FirstExtractTargetCard");
    AppServices::Get().InitBatchExtraction(allItems[0]);
    AppServices::Get().StartTutorial("BatchExtraction");
  }
}

void CardBook::ToggleExtractEssenceTarget(const Handle<UIListItemExtractCardBook>& row) {
  SetExtractEssenceTarget(row, !row->isSelected);
}

void CardBook::SetExtractEssenceTarget(const Handle<UIListItemExtractCardBook>& row, bool select) {
  // Without this check a row picked twice would stand in the target list twice and count double in
  // the total.
  if (select == row->isSelected) return;
  // The lock refuses only picking. Unpicking a locked row has to work, because SetLockCardExtract
  // locks first and unpicks afterwards.
  if (select && row->ci->BatchExtractLock) return Toast(GetLocalStr("LABEL_CANT_SELECT"));
  if (select) {
    batchExtractTargetList.Add(row);
  } else {
    batchExtractTargetList.Remove(row);
  }
  row->SetSelected(select);
  UpdateExtractInfo();
}

void CardBook::AddExtractTargetAll() {
  const List<Handle<UIListItemExtractCardBook>> rows = ExtractRows();
  for (const auto& row : rows) {
    if (row->GetNode()->IsActive() && !row->ci->BatchExtractLock) row->SetSelected(true);
  }
  // Rebuilt from the flags rather than added to, so rows picked earlier are not repeated. Of five
  // unpicked rows with one hidden and one locked, three become targets.
  batchExtractTargetList = rows.Where([](const auto& row) { return row->isSelected; });
  UpdateExtractInfo();
}

void CardBook::RemoveExtractTargetAll() {
  for (const auto& row : ExtractRows()) row->SetSelected(false);
  batchExtractTargetList.Clear();
  UpdateExtractInfo();
}

void CardBook::ToggleLockCardExtract(const Handle<UIListItemExtractCardBook>& row) {
  SetLockCardExtract(row, !row->ci->BatchExtractLock);
}

void CardBook::SetLockCardExtract(const Handle<UIListItemExtractCardBook>& row, bool lock) {
  // Nothing to ask the server when the state is already the wanted one; the icon is just drawn
  // again.
  if (row->ci->BatchExtractLock == lock) return row->SetLock(lock);
  SendToFather(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("LockBatchExtract", {{"CardObjectID", row->ci->objectId}, {"Lock", lock}},
                          BindWeak([this, row, lock](const CloudResult& result) {
                            SendToFather(EPopupMsg::WaitBoxOff);
                            if (!result.Succeeded()) return Toast(RefusalText(result));
                            // The row may have gone while the server was answering.
                            if (!row) return;
                            row->SetLock(lock);
                            // A locked card must not stay among the targets; this also takes its
                            // essence off the total.
                            if (lock && row->isSelected) SetExtractEssenceTarget(row, false);
                          }));
}

void CardBook::UpdateExtractInfo() {
  int total = 0;
  for (const auto& row : batchExtractTargetList) total += row->Essence();
  extractTotal->SetText(ToText(total));
  // The colour is only a hint. A press with nothing to extract is still answered, by the toast in
  // ReqExtractBatchCards.
  if (extractBtnSprite) extractBtnSprite->SetColor(total > 0 ? kLit : kDim);
}

// Collects the IDs before the summary opens and hands that same list to the confirmation, so what
// is sent is what was picked at this moment.
void CardBook::ReqExtractBatchCards() {
  List<int> ids;
  for (const auto& row : batchExtractTargetList) {
    if (row->CanExtract()) ids.Add(row->ci->ID);
  }
  if (ids.Empty()) {
    Toast(GetLocalStr("LABEL_EMPTY_EXTRACT_ESSENCE"));
    return UpdateExtractInfo();
  }
  int essence = 0;
  // Indexed by tier: targets of tiers 3, 1 and 1 give {0, 2, 0, 1}. Init takes the counts from the
  // highest tier down, hence the reversed order below.
  std::array<int, 4> byTier{};
  for (const auto& row : batchExtractTargetList) {
    essence += row->Essence();
    if (row->mc && row->mc->Tier >= 0 && row->mc->Tier < 4) ++byTier[row->mc->Tier];
  }
  ClientUtil::LoadScene<BatchExtractConfirmPopup>(
      "BatchExtractConfirmPopup", BindWeak([this, ids, essence, byTier](Handle<BatchExtractConfirmPopup> popup) {
        popup->Init(byTier[3], byTier[2], byTier[1], byTier[0], essence,
                    BindWeak([this, ids] { ExtractBatchCards(ids); }));
      }),
      this);
}

void CardBook::ExtractBatchCards(const List<int>& ids) {
  SendToFather(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("BatchExtractCard", {{"UserCardIDs", Value(ids)}},
                          BindWeak([this](const CloudResult& result) {
                            SendToFather(EPopupMsg::WaitBoxOff);
                            if (!result.Succeeded()) return Toast(RefusalText(result));
                            // Both parts are needed, the rewards to show and the card records to
                            // take over; without either the book stays as it is.
                            if (!result.reply.Contains("Rewards") || !result.reply.Contains("UserCardInfos")) return;
                            List<Ref<CardInfo>> updated;
                            Util::CopySameNameValues(result.reply["UserCardInfos"].As<List<Value>>(), updated);
                            StartRoutine(ClientUtil::ShowRewardPopup(
                                father, result.reply["Rewards"].As<List<Value>>(), {}, {}, BindWeak([this, updated] {
                                  // Runs as the reward pop-up's callback, not on the answer
                                  // itself. Each record is completed before the player's list
                                  // takes it, and the message goes out last, so that its listeners
                                  // find the list up to date.
                                  for (const Ref<CardInfo>& card : updated) {
                                    card->UpdateBasicInfo(0, false);
                                    user->ApplyUpdatedCard(card);
                                    OnMessage(Ref<IPopup>(this), EPopupMsg::CardInfoUpdated, {card});
                                  }
                                  // Comes after the updates and empties the selection, which
                                  // brings the total to 0 and dims the button.
                                  RemoveExtractTargetAll();
                                })));
                          }));
}

// The summary.

void BatchExtractConfirmPopup::Init(int t3, int t2, int t1, int t0, int essence, Callback yes) {
  tier3 = t3;
  tier2 = t2;
  tier1 = t1;
  tier0 = t0;
  totalEssence = essence;
  yesAction = std::move(yes);
  // The labels are written from the fields, so this must follow the assignments; a later language
  // change calls it again without new arguments.
  OnLocalize();
}

void BatchExtractConfirmPopup::OnLocalize() {
  const std::string count = GetLocalStr("CODE_SUMMON_COUNT_MULTI");
  tier3Label->SetText(GetLocalStr("SCNDT_Tier3") + " " + Format(count, tier3));
  tier2Label->SetText(GetLocalStr("SCNDT_Tier2") + " " + Format(count, tier2));
  tier1Label->SetText(GetLocalStr("SCNDT_Tier1") + " " + Format(count, tier1));
  tier0Label->SetText(GetLocalStr("SCNDT_Tier0") + " " + Format(count, tier0));
  essenceLabel->SetText(GetLocalStr("CODE_SUMMON_EQUIPMENT_COUNT", false, totalEssence));
}

void BatchExtractConfirmPopup::OnLateFrame() {
  if (language_.Changed()) OnLocalize();
}

void BatchExtractConfirmPopup::YesAction() {
  std::string question = GetLocalStr("LABEL_EXTRACT_CONFIRM");
  // The warning goes in front of the usual question as soon as one tier 3 card is included.
  if (tier3 > 0) question = GetLocalStr("LABEL_EXTRACT_INCLUDE_LEGEND") + "\n\n" + question;
  ClientUtil::ShowYesNoPopupBox(question, this, BindWeak([this] {
                                  // The action starts before the pop-up that holds it closes.
                                  if (yesAction) yesAction();
                                  Close();
                                }));
}
