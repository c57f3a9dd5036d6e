/*
 * Opens one popup on the rune summon with ID 1 and takes it through its odds, filters, held-rune
 * tooltip and name search in turn. The steps share that popup, so each filter is set back to all
 * before a later step counts on the whole list. Filtering leaves the groups in allItems and only
 * switches their nodes on or off, which is why the checks ask for the shown groups afresh after
 * each change.
 */
#include "features/runes/rune_chance.h"
#include "core/local_text.h"
#include "core/text_util.h"
#include "data/master/gacha_shop_price.h"
#include "data/master/master_rune.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "features/runes/rune_info.h"
#include "features/runes/rune_rows.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/framework/parts/combo_box.h"
#include "ui/screen_fixture.h"

namespace {

List<Handle<UIListItemRuneChanceGroup>> Shown(const Handle<RuneChancePopup>& popup) {
  return popup->allItems.Where([](const auto& row) { return row->GetNode()->IsActive(); });
}

// The shipped rune summon's odds add up to a whole, and its groups narrow by tier, by level range and by name.
TEST_F(ScreenTest, TheRuneSummonsOddsAddUpAndNarrowByTierLevelAndName) {
  const Ref<RuneGacha> gacha =
      MasterTable::Instance().RuneGacha.Find([](const auto& row) { return row && row->ID == 1; });
  // The lines below read the gacha's fields, so the test stops here if the table has no such row.
  ASSERT_TRUE(gacha);
  const auto popup = Open<RuneChancePopup>("RuneChancePopup", [&](auto screen) { screen->ApplyRuneChance(gacha); });
  ASSERT_FALSE(popup->allItems.Empty());
  // The shares are summed as floating-point numbers, which may miss 1 by a rounding error, hence
  // the tolerance.
  EXPECT_NEAR(popup->allItems.Sum([](const auto& row) { return row->data->chance; }), 1.0, 1e-9);
  for (const auto& row : popup->allItems) {
    EXPECT_LE(row->data->level, gacha->MaxLevel);
    EXPECT_EQ(row->allItems.Count(), row->data->runeIDs.Count());
    // Every rune it lists is one of the table's own, named; the places that no rune holds are not listed.
    for (const int id : row->data->runeIDs) {
      EXPECT_FALSE(FindByID(MasterTable::Instance().MasterRune, id)->Name.empty()) << id;
    }
  }
  Shot("rune-summon-odds");

  popup->tierFilter->Init(1);
  popup->OnChangeFilter();
  EXPECT_TRUE(Shown(popup).All([](const auto& row) { return row->data->tier == 1; }));
  // All() also holds for an empty list, so without this a filter that hid everything would pass.
  EXPECT_FALSE(Shown(popup).Empty());
  popup->tierFilter->Init(ComboBox::kAll);
  // The value picks a range, not a level: a group of level 5 must go, while 6 and 10 stay.
  popup->levelFilter->Init(1);  // 6 ~ 10
  popup->OnChangeFilter();
  EXPECT_TRUE(Shown(popup).All([](const auto& row) { return row->data->level > 5 && row->data->level <= 10; }));
  popup->levelFilter->Init(ComboBox::kAll);

  const Handle<UIListItemRuneChanceItem> first = popup->allItems.First()->allItems.First();
  // A held rune tells what it is, whether or not the player owns it: over the rune, or under it near the list's top.
  first->OnPressed();
  ASSERT_TRUE(popup->runeTooltip->IsShown());
  EXPECT_EQ(popup->runeTooltip->desc->GetText(), FindByID(MasterTable::Instance().MasterRune, first->data)->GetDesc());
  first->OnReleased();
  EXPECT_FALSE(popup->runeTooltip->IsShown());
  // Compares the heights while the rune is held, then lets go, so each call leaves the tooltip
  // free for the next.
  const auto heldAbove = [&](const Handle<UIListItemRuneChanceItem>& row) {
    row->OnPressed();
    const bool above = popup->runeTooltip->GetNode()->WorldPosition().y > row->GetNode()->WorldPosition().y;
    row->OnReleased();
    return above;
  };
  List<Handle<UIListItemRuneChanceItem>> heads =
      popup->allItems.Select([](const auto& group) { return group->allItems.First(); });
  // Highest first: First() is then the top rune, and the Find below gives the nearest one under
  // the limit.
  heads.Sort(
      [](const auto& a, const auto& b) { return a->GetNode()->WorldPosition().y > b->GetNode()->WorldPosition().y; });
  ASSERT_GT(heads.First()->GetNode()->WorldPosition().y, popup->tooltipLimitY);
  EXPECT_FALSE(heldAbove(heads.First())) << "the highest goes under";
  const auto low =
      heads.Find([&](const auto& row) { return row->GetNode()->WorldPosition().y < popup->tooltipLimitY; });
  ASSERT_TRUE(low);
  EXPECT_TRUE(heldAbove(low)) << "one below the line goes over";

  // Searching for a listed rune's own search name guarantees at least one match.
  popup->searchName->SetText(first->forSearchRuneName);
  Settle();
  EXPECT_TRUE(popup->clearSearchCardInputBtn->IsActive());
  EXPECT_FALSE(Shown(popup).Empty());
  EXPECT_TRUE(first->searched->IsActive());
  popup->searchName->SetText("nosuchrunewhatsoever");
  Settle();
  EXPECT_TRUE(Shown(popup).Empty());
  EXPECT_TRUE(popup->empty->IsActive());
  popup->ClearSearchText();
  // No Settle() comes before these checks, so clearing must bring every group back within the call
  // itself.
  EXPECT_EQ(Shown(popup).Count(), popup->allItems.Count());
  EXPECT_FALSE(first->searched->IsActive());
  EXPECT_FALSE(popup->empty->IsActive());
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

}  // namespace
