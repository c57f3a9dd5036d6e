#include "features/gacha/gacha_card_list.h"

#include "battle/model/card_info.h"
#include "data/master/enchant_event.h"
#include "data/master/gacha_shop_price.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/parts/combo_box.h"
#include "ui/screen_fixture.h"

namespace {

constexpr int kPickup = 3;  // two legends picked up, no myth drawn

class SummonHeroList : public ScreenTest {
 protected:
  Handle<GachaCardListMenu> Open(int shop) {
    return ScreenTest::Open<GachaCardListMenu>("GachaCardListMenu", [&](Handle<GachaCardListMenu> menu) {
      menu->Init(user, MasterTable::Instance().CardGachaShop[shop], {});
    });
  }
  static List<int> Listed(const Handle<GachaCardListMenu>& menu, bool shownOnly) {
    List<int> ids;
    for (const auto& row : menu->allItems) {
      if (!shownOnly || row->GetNode()->IsActive()) ids.Add(row->data->MasterCardID);
    }
    return ids;
  }
};

}  // namespace

TEST(SummonHeroListOrder, SortsBySortTierElementAndJob) {
  MasterCard card;
  card.Sort = 1;
  card.Tier = 3;
  card.Element = "Water";
  card.Job = "Thief";
  EXPECT_EQ(GachaCardListMenu::CalcOrder(card), 13102);
}

// The list holds the drawable heroes of the tiers that the odds open, those that a running event adds to this summon,
// and the picked-up heroes once each; a myth tier without a chance lists none, and a hero that an event adds to
// another summon is not listed here.
TEST_F(SummonHeroList, ListsWhatTheSummonCanGiveAndWhatEventsAdd) {
  const Ref<CardGachaShop> shop = MasterTable::Instance().CardGachaShop[kPickup];
  const auto& cards = MasterTable::Instance().MasterCard;
  // Two heroes that the summons do not give, for the length of the test.
  const List<Ref<MasterCard>> hidden =
      cards.Where([](const auto& card) { return card && card->isEnabled && card->Gachable && card->Tier == 1; })
          .Take(2);
  ASSERT_EQ(hidden.Count(), 2);
  for (const auto& card : hidden) card->Gachable = false;
  const std::shared_ptr<void> restore(nullptr, [&](void*) {
    for (const auto& card : hidden) card->Gachable = true;
  });
  const auto add = [&](const Ref<MasterCard>& card, const std::string& chanceType) {
    const auto adding = New<EnchantEvent>();
    adding->Action = "AddToGachaList";
    adding->Param = Dict{{"MasterCardID", card->ID}, {"ChanceType", chanceType}};
    services.running.Add(adding);
  };
  add(hidden[0], shop->ChanceType);
  add(hidden[1], "Cash");  // the hero summon's

  const List<int> listed = Listed(Open(kPickup), false);
  Shot("summon-heroes");
  EXPECT_TRUE(listed.Contains(hidden[0]->ID)) << "an event adds it to this summon";
  EXPECT_FALSE(listed.Contains(hidden[1]->ID)) << "an event adds it to another summon";
  EXPECT_EQ(listed.Contains(hidden[0]->ID), shop->GetGachableList(true).Any([&](const auto& card) {
    return card == hidden[0];
  })) << "the server draws from the same heroes";
  for (const int id : shop->PickupCardIDs) EXPECT_EQ(listed.Count([id](int one) { return one == id; }), 1) << id;
  for (const Ref<MasterCard>& card : cards) {
    if (!card) continue;
    const bool drawable = card->isEnabled && card->Gachable && card->Tier < 4;
    if (hidden.Contains(card)) continue;
    if (drawable) EXPECT_TRUE(listed.Contains(card->ID)) << card->ID;
    if (card->Tier >= 4) EXPECT_FALSE(listed.Contains(card->ID)) << card->ID;
  }
  for (int i = 1; i < listed.Count(); ++i) {
    EXPECT_LE(GachaCardListMenu::CalcOrder(*cards[listed[i - 1]]), GachaCardListMenu::CalcOrder(*cards[listed[i]]));
  }
}

// The filters narrow the list, the job of the wild heroes shows them too, and a closed list opens again as it was.
TEST_F(SummonHeroList, FiltersNarrowTheListAndAreKeptForTheNextTime) {
  auto menu = Open(kPickup);
  menu->tier->Init(3);
  menu->job->Init(9);
  menu->UpdateCardVisible();
  const auto& cards = MasterTable::Instance().MasterCard;
  const List<int> shown = Listed(menu, true);
  for (const int id : shown) {
    EXPECT_EQ(cards[id]->Tier, 3) << id;
    EXPECT_TRUE(cards[id]->IsWildCard() || cards[id]->Job == "Sword") << id;
  }
  EXPECT_EQ(menu->empty->IsActive(), shown.Empty());
  menu->Close();
  Settle();
  menu = Open(kPickup);
  EXPECT_EQ(menu->tier->GetSelectedIndex(), 3);
  EXPECT_EQ(menu->job->GetSelectedIndex(), 9);
  EXPECT_EQ(menu->element->GetSelectedIndex(), ComboBox::kAll);
  EXPECT_EQ(Listed(menu, true), shown);
}
