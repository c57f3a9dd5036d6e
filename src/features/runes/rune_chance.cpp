/*
 * Shows the odds of a rune summon as groups of runes and narrows them by tier, level range and
 * name. ApplyRuneChance turns the odds into group data, fills the list and keeps the resulting
 * rows in allItems, and each group row then splits its own chance over its runes. Filter changes,
 * typing and clearing the search all end in OnChangeFilter, which works on the rows in allItems,
 * so these have to be collected before it runs.
 */
#include "features/runes/rune_chance.h"
#include "core/local_text.h"
#include "core/text_util.h"
#include "data/master/gacha_shop_price.h"
#include "data/master/master_rune.h"
#include "data/master/record_helpers.h"
#include "data/master/tier_color.h"
#include "features/gacha/gacha_screens.h"
#include "features/runes/rune_book.h"
#include "features/runes/rune_info.h"
#include "features/runes/rune_rows.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"
#include "ui/framework/parts/combo_box.h"
#include "ui/framework/popup_msg.h"
#include "ui/framework/screen.h"

using ClientUtil::GetLocalStr;

namespace {

// At most three decimals are shown and trailing zeros are dropped: 0.0125 gives 1.25%, 0.05 gives
// 5%.
std::string Percent(const std::string& color, double chance) { return Format("[{0}]{1:0.###%}", color, chance); }

}  // namespace

// A group of the odds.

void UIListItemRuneChanceGroup::Apply(const Ref<RuneChanceGroupData>& group) {
  UIListItem::Apply(group);
  const std::string color = GetTierColorHTML(group->tier);
  const std::string level = !group->overrideLevelText.empty()
                                ? group->overrideLevelText
                                : Format("{0} {1}", GetLocalStr("FILTER_ABILITY_LV"), group->level);
  title->SetText(Format("[{0}]{1}[-] / {2}", color, GetLocalStr(Format("SCNDT_Tier{0}", group->tier)), level));
  chance->SetText(Percent(color, group->chance));
  runeUIList->Apply(group->runeIDs, {});
  allItems = runeUIList->GetAllItems<UIListItemRuneChanceItem>();
  // The runes of a group share its chance equally: a group at 0.06 with four rows shows 1.5% on
  // each. With no rows the loop never runs, so nothing is divided by zero.
  for (const auto& row : allItems) row->chance->SetText(Percent(color, group->chance / allItems.Count()));
}

bool UIListItemRuneChanceGroup::CheckSearch(const std::string& key) {
  bool any = false;
  // The loop does not stop at the first hit, because each row's mark has to be set or cleared for
  // the new key.
  for (const auto& row : allItems) {
    const bool hit = row->forSearchRuneName.find(key) != std::string::npos;
    if (row->searched) row->searched->SetActive(hit);
    any = any || hit;
  }
  return any;
}

void UIListItemRuneChanceGroup::OffSearched() {
  for (const auto& row : allItems) {
    if (row->searched) row->searched->SetActive(false);
  }
}

// The pop-up.

// Held near the top of the list, the details go under the rune, where they still show.
void RuneChancePopup::ShowRuneTooltip(const Handle<UIListItemRuneChanceItem>& row) {
  // -1 means not measured yet. The limit lies a fifth of the view's height below its top: 100
  // units down for a height of 500.
  if (tooltipLimitY == -1) {
    const Rect view = scrollView->LocalRect();
    tooltipLimitY = scrollView->GetNode()->ToWorld(Vec3{0, view.Top() - view.height / 5, 0}).y;
  }
  PlaceRuneTooltip(runeTooltip, row, tooltipLimitY);
  runeTooltip->Open(row->data, nullptr);
}

void RuneChancePopup::CloseRuneTooltip() { runeTooltip->Close(); }

void RuneChancePopup::ApplyRuneChance(const Ref<RuneGacha>& gacha) {
  Send(EPopupMsg::ShowBackBtnUILayer, {Handle<RuneChancePopup>(this)});
  clearSearchCardInputBtn->SetActive(false);
  runeTooltip->Close();
  empty->SetActive(false);

  // The tiers' line is the one that the summon's page shows of its chance table.
  desc->SetText(GetLocalStr("LABEL_CHANCE_BY_GRADE") + "\n" + GachaDetailMenu::GetTooltip(gacha->ChanceType) + "\n\n" +
                FormatLocal("DESC_RUNE_GACHA_CHANCE", gacha->ExpRuneChance));

  List<Ref<RuneChanceGroupData>> groups;
  for (const RuneGachaOdds::Group& odds : RuneGachaOdds::Groups(*gacha, true)) {
    const auto group = New<RuneChanceGroupData>();
    group->tier = odds.tier;
    group->level = odds.level;
    group->chance = odds.chance;
    // This replaces only the level part of the title; the level filter still goes by group->level.
    if (odds.experience) group->overrideLevelText = GetLocalStr("RUNE_NAME_EXP");
    for (const Ref<MasterRune>& rune : odds.runes) group->AddRuneID(rune->ID);
    groups.Add(group);
  }
  groupUIList->Apply(groups, {});
  allItems = groupUIList->GetAllItems<UIListItemRuneChanceGroup>();

  // The level ranges reach the highest level of every rune, not only of this summon's.
  RuneBook::FillLevelFilter(levelFilter, levelFilterItemTemplate);
  OnChangeFilter();
}

void RuneChancePopup::OnChangeFilter() {
  const int t = tierFilter->GetSelectedIndex();
  const int k = levelFilter->GetSelectedIndex();
  const std::string search = Util::ToForSearchString(searchName ? searchName->GetText() : "");
  const int shown = groupUIList->ShowOnly(allItems, [&](const Handle<UIListItemRuneChanceGroup>& row) {
    const Ref<RuneChanceGroupData>& group = row->data;
    if (search.empty()) row->OffSearched();
    // The tests run from left to right, so CheckSearch renews the marks only in groups that pass
    // the tier and level filters. A group left out by those may keep old marks, but it cannot come
    // back under a search without passing through CheckSearch again.
    return (t == ComboBox::kAll || t == group->tier) &&
           (k == ComboBox::kAll || RuneBook::InLevelRange(k, group->level)) &&
           (search.empty() || row->CheckSearch(search));
  });
  empty->SetActive(shown == 0);
}

void RuneChancePopup::OnSearchTextChanged() {
  clearSearchCardInputBtn->SetActive(searchName && !searchName->GetText().empty());
  OnChangeFilter();
}

void RuneChancePopup::ClearSearchText() {
  if (searchName) {
    searchName->SetText("", false);
    searchName->SetFocused(false);
  }
  clearSearchCardInputBtn->SetActive(false);
  // Runs after the text is emptied, so that the filter reads an empty search and takes the marks
  // off.
  OnChangeFilter();
}
