/*
 * Checks the snowman entry from two sides: the panel that offers the next entry, and the rule on
 * which heroes the deck must hold. The panel works from the player's count of entries used and the
 * date until which that count holds, and is read again after each Refresh. The deck rule compares
 * the cards needed with those found in the deck, and is driven by changing card types in the
 * shared master table, which the test puts back at its end.
 */
#include "features/meta/events/snowman_entry.h"
#include "battle/model/card_info.h"
#include "core/server_clock.h"
#include "data/master/dungeon_event_rules.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/player/battle_setting.h"
#include "data/player/user_info.h"
#include "platform/widgets/label.h"
#include "ui/screen_fixture.h"

namespace {

// The default content lets two free entries a day, then one by advert, then diamonds from 50, ten more each time.
TEST_F(ScreenTest, TheSnowmanPanelOffersTheDaysFreeThenAdvertThenDiamondEntriesAtARisingPrice) {
  const auto panel = Show<EnterSnowmanPopup>(R"(<Widget component="EnterSnowmanPopup">
      <Label id="freeEnterCount"/><Label id="adEnterCount"/><Label id="cashEnterPrice"/>
      <Widget id="freeEnter"/><Widget id="adEnter"/><Widget id="cashEnter"/></Widget>)");
  // With the date still ahead, the used count set below is taken as it stands.
  user->SnowmanEnterInitDate = Util::GetServerTime().AddDays(1);
  struct Case {
    int used;
    const char* open;
    const char* freeLeft;
    int price;
  };
  // Free entries left are 2 less those used and may go below zero: 3 used gives -1. The price
  // stays at 50 up to the first paid entry, then 5 used gives 50 + 2 * 10 = 70.
  for (const Case& day :
       {Case{0, "free", "( 2 / 2 )", 50}, Case{1, "free", "( 1 / 2 )", 50}, Case{2, "ad", "( 0 / 2 )", 50},
        Case{3, "cash", "( -1 / 2 )", 50}, Case{5, "cash", "( -3 / 2 )", 70}}) {
    user->SnowmanEnterCount = day.used;
    panel->Refresh();
    // This names only the first active choice, so the cash button gets a check of its own below.
    const std::string open = panel->freeEnter->IsActive() ? "free" : panel->adEnter->IsActive() ? "ad" : "cash";
    EXPECT_EQ(open, day.open) << day.used;
    EXPECT_EQ(panel->cashEnter->IsActive(), std::string(day.open) == "cash") << day.used;
    EXPECT_EQ(panel->freeEnterCount->GetText(), day.freeLeft) << day.used;
    EXPECT_EQ(panel->cashEnterPrice->GetText(), std::to_string(day.price)) << day.used;
  }
  // The count is still 5 from the last case; the past date alone brings back both free entries.
  user->SnowmanEnterInitDate = Util::GetServerTime().AddDays(-1);  // the count has started again
  panel->Refresh();
  EXPECT_TRUE(panel->freeEnter->IsActive());
  EXPECT_EQ(panel->freeEnterCount->GetText(), "( 2 / 2 )");
}

// The hill asks for every snowman hero the player owns in the deck, and of a player who owns none, every one there is.
TEST_F(ScreenTest, TheSnowmanHillAsksForEverySnowmanHeroOwnedInTheDeck) {
  List<Ref<MasterCard>>& cards = MasterTable::Instance().MasterCard;
  const List<std::string> savedTypes = cards.Select([](const Ref<MasterCard>& card) { return card->Type; });
  const List<int> deck = user->BattleSetting[0]->CardList;
  const auto owned = [&](const Ref<MasterCard>& card) {
    return user->allCards.Any([&](const Ref<CardInfo>& mine) { return mine->MasterCardID == card->ID; });
  };
  const auto inDeck = [&](const Ref<MasterCard>& card) {
    // The deck lists the ids of the player's own cards, not of their kinds, hence the match
    // through both ids.
    return user->allCards.Any(
        [&](const Ref<CardInfo>& mine) { return mine->MasterCardID == card->ID && deck.Contains(mine->ID); });
  };
  const Ref<MasterCard> taken = cards.Find(inDeck);
  const List<Ref<MasterCard>> others =
      cards.Where([&](const Ref<MasterCard>& card) { return card->Enabled && !owned(card); });
  // This stops the test before any type is changed, so an early return leaves the table intact.
  ASSERT_TRUE(taken && others.Count() >= 2);
  const Ref<MasterCard> unowned = others[0];
  const Ref<MasterCard> leftHome = others[1];
  // Owning this card without its id being in the deck makes leftHome a hero left out.
  const auto spare = New<CardInfo>();
  spare->ID = 987654;
  spare->MasterCardID = leftHome->ID;
  user->allCards.Add(spare);
  const auto passes = [&] {
    return SnowmanRules::CardsInDeck(*user, 0).Count() >= SnowmanRules::NeededCards(*user).Count();
  };
  EXPECT_TRUE(passes()) << "no snowman heroes at all";
  unowned->Type = "Snowman";
  EXPECT_EQ(SnowmanRules::NeededCards(*user), List<Ref<MasterCard>>{unowned});
  EXPECT_FALSE(passes()) << "a player without snowmen";
  taken->Type = "Snowman";
  EXPECT_EQ(SnowmanRules::NeededCards(*user), List<Ref<MasterCard>>{taken}) << "only the owned count once one is";
  EXPECT_TRUE(passes());
  leftHome->Type = "Snowman";
  // Two are needed now, taken and leftHome, and only one is in the deck.
  EXPECT_FALSE(passes()) << "one snowman left out of the deck";
  for (int i = 0; i < cards.Count(); ++i) cards[i]->Type = savedTypes[i];
}

}  // namespace
