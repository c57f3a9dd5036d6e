/*
 * Fills a card picker from a list of cards, sorts and filters it, and hands the chosen master card
 * to a callback. Init has to run first, since it stores the banned cards, the old choice and the
 * preference prefix that the later steps read. UpdateCardList then builds the rows, while
 * UpdateCardVisible only switches rows on and off, so a change of filter leaves the order and the
 * choice alone. The rows pass clicks and long presses back through their father. Closing stores
 * the three filter entries under the same prefix, whether or not a card was saved.
 */
#include "features/cards/decks/select_card_popup.h"

#include "battle/model/card_info.h"
#include "core/enum_util.h"
#include "core/text_util.h"
#include "data/master/master_card.h"
#include "platform/device/preferences.h"
#include "platform/scene/attribute.h"
#include "platform/widgets/label.h"
#include "ui/framework/parts/combo_box.h"
#include "ui/framework/parts/search_input_field.h"
#include "ui/framework/screen.h"

using ClientUtil::GetLocalStr;

namespace {

// Tier entries 0 to 2 are those tiers, 3 and 4 tier 3 by sub-tier, and 5 on the tier one less.
constexpr int kSplitTier = 3;
constexpr int kFirstWholeEntry = 5;
constexpr float kEmptyBottomShade = 0.55f;  // of the muted colour, at the foot of an empty entry

// The row holds the element as text; the parsed number is both a digit of the sort key and the
// value compared with the filter entry.
int ElementOf(const MasterCard& row) { return static_cast<int>(ParseEnum<CardAttribute>(row.Element)); }
int JobOf(const MasterCard& row) { return static_cast<int>(ParseEnum<Job>(row.Job)); }

}  // namespace

void UIListItemSelectCardViewer::Apply(const Ref<CardInfo>& card) {
  UIListItemCardViewer::Apply(card);
  // The search compares its text with the node's name, so the row has to carry the card's name to
  // be found.
  GetNode()->SetName(card->GetName());
}

// Pressing starts the timer of the long press. Releasing either hides the details, if the timer
// had run out, or stops the timer, so a short tap opens nothing.
void UIListItemSelectCardViewer::OnPress(bool down) {
  if (down) {
    longPress_ = StartRoutine(StartShowCardInfo());
    return;
  }
  if (isShowCardInfo) {
    father->HideCardInfo();
  } else {
    longPress_.Stop();
  }
  isShowCardInfo = false;
}

Routine UIListItemSelectCardViewer::StartShowCardInfo() {
  co_await Seconds(showCardInfoPressTime);
  father->ShowCardInfo(this);
  // Set only once the wait is over: OnPress reads it on release to tell a finished long press from
  // a pending one.
  isShowCardInfo = true;
}

void UIListItemSelectCardViewer::OnClick() { father->Select(this); }

// A drag is no long press, so the pending timer ends here and details already open are hidden.
void UIListItemSelectCardViewer::OnDragStart() {
  father->HideCardInfo();
  longPress_.Stop();
}

bool SelectCardPopup::TierEntryAdmits(int entry, int masterTier, int subTier) {
  if (entry < kSplitTier) return masterTier == entry;
  // Entry 4 admits tier 3 with sub-tier 4 - 3 = 1; entry 5 falls through to the last line and
  // admits tier 4.
  if (entry < kFirstWholeEntry) return masterTier == kSplitTier && subTier == entry - kSplitTier;
  return masterTier == entry - 1;
}

// Packs four fields into one number, the list sort first: sort 2, tier 3, element 1 and job 4 give
// 23104. The fields stay apart only while tier and element are below 10 and job below 100.
int SelectCardPopup::CalcOrder(const CardInfo& card) {
  const Ref<MasterCard> row = card.GetMasterCard();
  return row->Sort * 10000 + row->Tier * 1000 + ElementOf(*row) * 100 + JobOf(*row);
}

void SelectCardPopup::Init(const std::string& titleKey, const List<Ref<CardInfo>>& cards, int selectedMID,
                           const List<int>& banned, std::function<void(int)> save, bool useOriginJob, bool useOriginAtb,
                           bool unselect, const std::string& preferencePrefix) {
  bancardMIDs = banned;
  prefix = preferencePrefix;
  oldSelectMID = selectedMID;
  allowUnselect = unselect;
  const auto rowTemplate = cardList->itemTemplate.As<UIListItemSelectCardViewer>();
  // The flags go on the row template, so they have to be in place before UpdateCardList fills the
  // list.
  rowTemplate->cardViewer->UseMasterCardJob = useOriginJob;
  rowTemplate->cardViewer->UseMasterCardAtb = useOriginAtb;
  title->SetText(GetLocalStr(titleKey));
  tier->Init(Preferences::GetInt(prefix + "Tier", ComboBox::kAll));
  element->Init(Preferences::GetInt(prefix + "Element", ComboBox::kAll));
  job->Init(Preferences::GetInt(prefix + "Job", ComboBox::kAll));
  // Nothing differs from the old choice yet. ReqClose reads this same button state to decide
  // whether to ask before closing.
  selectBtn->SetInteractable(false);
  UpdateCardList(cards);
  UpdateCardVisible();
  onSave = std::move(save);
}

void SelectCardPopup::UpdateCardList(const List<Ref<CardInfo>>& cards) {
  // Rows that the filter had switched off come back on before the list is refilled. The filter is
  // not applied again here, so UpdateCardVisible has to follow, as it does in Init.
  for (const auto& row : allItems) row->SetActive(true);
  List<Ref<CardInfo>> sorted = cards;
  const auto isBanned = [this](const Ref<CardInfo>& card) { return bancardMIDs.Contains(card->MasterCardID); };
  // A card with IsTr set ranks by both levels together: level 60 with TrLevel 5 counts as 65 and
  // stands before a plain 64.
  const auto rank = [](const Ref<CardInfo>& card) { return card->level() + (card->IsTr ? card->TrLevel : 0); };
  // Banned cards go last, then the higher rank comes first, then the lower CalcOrder. Cards equal
  // in all three keep the order in which they were given.
  std::stable_sort(sorted.Items().begin(), sorted.Items().end(), [&](const Ref<CardInfo>& a, const Ref<CardInfo>& b) {
    if (isBanned(a) != isBanned(b)) return !isBanned(a);
    if (rank(a) != rank(b)) return rank(a) > rank(b);
    return CalcOrder(*a) < CalcOrder(*b);
  });
  cardList->Apply(sorted, {}, this);
  allItems = cardList->GetAllItems<UIListItemSelectCardViewer>();
  selectedCV = {};
  for (const auto& row : allItems) {
    row->father = this;
    row->SetBanned(isBanned(row->data));
    const bool chosen = row->data->MasterCardID == oldSelectMID;
    row->UpdateSelectState(chosen);
    if (chosen) selectedCV = row;
  }
  UpdateFilterComboBoxItem(cards);
}

void SelectCardPopup::UpdateFilterComboBoxItem(const List<Ref<CardInfo>>& cards) {
  // A label's place in this list is taken as its tier entry, so inactive labels are included to
  // keep the numbers in step.
  const List<Handle<Label>> entries = tier->grid->GetAllInChildren<Label>(Search::WithInactive);
  for (int entry = 0; entry < entries.Count(); ++entry) {
    const bool held = cards.Any([&](const Ref<CardInfo>& card) {
      const Ref<MasterCard> row = card->GetMasterCard();
      return TierEntryAdmits(entry, row->Tier, row->SubTier);
    });
    // A tier that no card of the set has is written in the empty look, a gradient of the muted colour.
    const Handle<Label>& label = entries[entry];
    label->applyGradient = !held;
    label->gradientTop = ThemeColor("muted");
    label->gradientBottom = ThemeColor("muted") * Color{kEmptyBottomShade, kEmptyBottomShade, kEmptyBottomShade, 1};
  }
}

void SelectCardPopup::UpdateCardVisible() {
  const int tierEntry = tier->GetSelectedIndex();
  const int elementEntry = element->GetSelectedIndex();
  const int jobEntry = job->GetSelectedIndex();
  bool anyShown = false;
  for (const auto& row : allItems) {
    const Ref<MasterCard> card = row->data->GetMasterCard();
    bool shown = tierEntry == ComboBox::kAll || TierEntryAdmits(tierEntry, card->Tier, card->SubTier);
    shown = shown && (elementEntry == ComboBox::kAll || ElementOf(*card) == elementEntry);
    if (jobEntry != ComboBox::kAll && JobOf(*card) != jobEntry) {
      // A card of another job still passes under the wild entry if it is a wild card; under other
      // job entries it is hidden.
      shown = shown && jobEntry == kWildJobEntry && card->IsWildCard();
    }
    shown = shown && searchCard->IsSearched(Util::ToForSearchString(row->GetNode()->Name()));
    row->SetActive(shown);
    anyShown = anyShown || shown;
  }
  cardList->RePositionGrid();
  cardList->UpdateVisible(true);
  if (scrollView) scrollView->ResetPosition();
  empty->SetActive(!anyShown);
}

// Tapping the chosen row again clears the choice if that is allowed, and otherwise keeps it. If
// the popup opened on card 12, choosing 15 enables the button and going back to 12 disables it.
void SelectCardPopup::Select(const Handle<UIListItemSelectCardViewer>& row) {
  if (selectedCV) selectedCV->UpdateSelectState(false);
  selectedCV = (row == selectedCV && allowUnselect) ? Handle<UIListItemSelectCardViewer>() : row;
  const bool changed = selectedCV ? selectedCV->data->MasterCardID != oldSelectMID : oldSelectMID != -99;
  selectBtn->SetInteractable(changed);
  if (selectedCV) selectedCV->UpdateSelectState(true);
}

void SelectCardPopup::ShowCardInfo(const Handle<UIListItemSelectCardViewer>& row) {
  Send(EPopupMsg::ShowCardInfoBox, {row->data, row->GetNode()->WorldPosition()});
}

void SelectCardPopup::HideCardInfo() { Send(EPopupMsg::HideCardInfoBox); }

void SelectCardPopup::Save() {
  // The callback runs before Close, while the choice is still held by the open popup.
  if (onSave) onSave(selectedCV ? selectedCV->data->MasterCardID : -1);
  Close();
}

void SelectCardPopup::ReqClose() {
  if (!selectBtn->IsInteractable()) return Close();
  ClientUtil::ShowYesNoPopupBox(GetLocalStr("ASK_CLOSE_NOT_SAVE"), this, BindWeak(&SelectCardPopup::Close));
}

void SelectCardPopup::Close() {
  ScenePopupController::Close();
  Preferences::SetInt(prefix + "Tier", tier->GetSelectedIndex());
  Preferences::SetInt(prefix + "Element", element->GetSelectedIndex());
  Preferences::SetInt(prefix + "Job", job->GetSelectedIndex());
  // A long press may still have its details open when the popup goes.
  HideCardInfo();
}
