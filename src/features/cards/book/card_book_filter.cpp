/*
 * Decides which cards a list shows from the toggles the player sets in a drawer. A pressed button
 * tells its group, the group settles the all button against the single ones, and each change
 * reaches the filter's chosen lists through OnValueChanged. GetFilteredCards then reads those
 * lists, so a button's look and its list entry have to change together. Enumerator names and their
 * order carry meaning here: prefixes choose the category, endings are compared with card data, and
 * tiers are counted from Tier_0.
 */
#include "features/cards/book/card_book_filter.h"

#include "battle/model/card_info.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/app_services.h"

namespace {

using FilterType = CardBookFilter::FilterType;

std::string NameOf(FilterType type) { return EnumName(type); }

// The part of the name that the filter compares: "Fire" of Atb_Fire.
std::string Compared(FilterType type) {
  const std::string name = NameOf(type);
  // Without an underscore find gives npos, which plus 1 wraps to 0, so the whole name is kept.
  return name.substr(name.find('_') + 1);
}

bool IsAll(FilterType type) { return Compared(type) == "All"; }

void ShowIf(const Handle<Node>& node, bool show) {
  if (node) node->SetActive(show);
}

}  // namespace

void CardBookFilter::OnOpen() {
  if (Arrow) Arrow->flip = Flip::Nothing;
  ShowIf(simpleViewer, false);
}

void CardBookFilter::OnClose() {
  if (Arrow) Arrow->flip = Flip::Vertically;
  ShowIf(simpleViewer, true);
}

void CardBookFilter::Drag(float delta) {
  SlidePanel::Drag(delta);
  ShowIf(simpleViewer, false);
}

void CardBookFilter::DragEnd() {
  SlidePanel::DragEnd();
  // Drag hid the viewer at the first movement; a drag that leaves the drawer shut has to bring it
  // back. IsOpen is read after the base class has settled the drag.
  if (!IsOpen() && simpleViewer && !simpleViewer->IsActive()) simpleViewer->SetActive(true);
}

List<FilterType>& CardBookFilter::ListOf(FilterType type) {
  const std::string name = NameOf(type);
  if (name.starts_with("Tier")) return tierFilter;
  if (name.starts_with("Atb")) return atbFilter;
  // Whatever has neither prefix counts as a job, so a new category needs its own test above.
  return jobFilter;
}

void CardBookFilter::OnValueChanged(FilterType type, bool isSelected) {
  List<FilterType>& chosen = ListOf(type);
  // Removing first keeps a type from being listed twice when it is reported as selected again.
  chosen.Remove(type);
  if (isSelected) chosen.Add(type);
}

bool CardBookFilter::Passes(const CardInfo& card) const {
  const Ref<MasterCard> master = card.GetMasterCard();
  if (!master) return false;
  const bool tier = tierFilter.Any([&](FilterType type) {
    // Tier_2 lies two places after Tier_0 and so matches tier 2; the tier enumerators must stay
    // consecutive and in rising order.
    return IsAll(type) || static_cast<int>(type) - static_cast<int>(FilterType::Tier_0) == card.tier();
  });
  const bool element = atbFilter.Any([&](FilterType type) { return IsAll(type) || Compared(type) == master->Element; });
  const bool job = jobFilter.Any([&](FilterType type) {
    // The all type is answered here, so "All" never reaches ParseEnum. A master card whose job is
    // Wild passes on whichever type is chosen.
    if (IsAll(type) || master->Job == "Wild") return true;
    const Job value = ParseEnum<Job>(Compared(type));
    // Matches the card's exact job, or a master card that names only the category: Job_Knight also
    // passes a card whose master job is the category of Knight.
    return value == card.job || EnumName(CardInfo::GetJobCategory(value)) == master->Job;
  });
  return tier && element && job;
}

List<Ref<CardInfo>> CardBookFilter::GetFilteredCards() const {
  List<Ref<CardInfo>> cards;
  // With no current user the player's list stays empty. Otherwise every enabled master card gets a
  // mock record, so that both sources can go through the same test and sorting.
  if (isMyCards) {
    if (const Ref<UserInfo> user = AppServices::CurrentUser()) cards = user->allCards;
  } else {
    for (const Ref<MasterCard>& master : MasterTable::Instance().MasterCard) {
      if (master && master->isEnabled) cards.Add(CardInfo::CreateMockCardInfo(-1, master->ID));
    }
  }
  List<Ref<CardInfo>> kept = cards.Where([this](const Ref<CardInfo>& card) { return card && Passes(*card); });
  kept.Sort([](const Ref<CardInfo>& a, const Ref<CardInfo>& b) { return a->CompareCardInfo(b) < 0; });
  return kept;
}

void CardBookFilterButton::ToggleBtn() {
  ToggleBtnBase::ToggleBtn();
  if (fbg) fbg->OnSelctChanged(this, isSelected);
}

// Sets the button directly instead of through ToggleBtn, which would call back into
// OnSelctChanged.
void FilterBtnGroup::Set(const Handle<CardBookFilterButton>& button, bool isSelected) {
  button->isSelected = isSelected;
  button->UpdateUI();
  cbf->OnValueChanged(button->filterType, isSelected);
}

void FilterBtnGroup::OnSelctChanged(const Handle<CardBookFilterButton>& button, bool isSelected) {
  cbf->OnValueChanged(button->filterType, isSelected);
  if (button == allBtn) {
    // Switched off, the all button leaves the category's last button as it was, so that something stays chosen.
    for (int i = 0; i < otherBtnList.Count(); ++i) {
      if (!isSelected && i == otherBtnList.Count() - 1) continue;
      // Switching all on clears the others, and switching it off picks them. Of four tier buttons
      // the first three come on and the last stays off, as it was under all.
      Set(otherBtnList[i], !isSelected);
    }
    return;
  }
  // The pressed button has already changed, so it is counted in its new state.
  const int selected = otherBtnList.Count([](const Handle<CardBookFilterButton>& other) { return other->isSelected; });
  if (selected > 0 && selected < otherBtnList.Count()) {
    if (isSelected && allBtn->isSelected) Set(allBtn, false);
    return;
  }
  // Reached with none or all of the single buttons picked. Picking the fourth of four, or
  // unpicking the only one, both turn into the all button alone.
  Set(allBtn, true);
  for (const Handle<CardBookFilterButton>& other : otherBtnList) Set(other, false);
}
