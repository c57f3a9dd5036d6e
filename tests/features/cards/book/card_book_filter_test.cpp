// The filter drawer of the piece book: each category keeps its all button and its single buttons consistent, and the
// book shows only the heroes that pass every category.

#include "features/cards/book/card_book_filter.h"

#include "battle/model/card_info.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "features/cards/pieces/card_piece_book.h"
#include "ui/screen_fixture.h"

namespace {

using Type = CardBookFilter::FilterType;

class CardBookFilterTest : public ScreenTest {
 protected:
  Handle<CardPieceBook> OpenBook() {
    const auto book =
        Open<CardPieceBook>("CardPieceBook", [&](Handle<CardPieceBook> screen) { screen->Init(user, {}); });
    driver->Tap("allPiecesTab");
    Settle();
    return book;
  }
  // The master cards whose rows the book shows, by ID.
  static List<int> Shown(const Handle<CardPieceBook>& book) {
    List<int> ids =
        book->allItems.Where([](const auto& row) { return row->GetNode()->IsActive(); }).Select([](const auto& row) {
          return row->cp->MasterCardID;
        });
    ids.Sort();
    return ids;
  }
  static List<int> InBookWith(const std::function<bool(const MasterCard&)>& test) {
    List<int> ids;
    for (const auto& master : MasterTable::Instance().MasterCard) {
      if (master->isEnabled && master->ShowCardPieceBook && test(*master)) ids.Add(master->ID);
    }
    return ids;
  }
  static bool Selected(const Handle<CardPieceBook>& book, const std::string& name) {
    return book->GetNode()->FindDeep(name)->Get<CardBookFilterButton>()->isSelected;
  }
};

TEST_F(CardBookFilterTest, TheAllButtonAndTheSingleButtonsOfACategoryStayConsistent) {
  const auto book = OpenBook();
  const Handle<CardBookFilter> filter = book->filter;
  ASSERT_TRUE(filter);
  driver->Tap("filterHandle");
  Settle();
  EXPECT_TRUE(filter->IsOpen());
  EXPECT_FALSE(driver->IsVisible("filterCaption")) << "the closed drawer's caption goes while it is out";
  Shot("piece-book-filter");

  driver->Tap("atbFire");
  Settle();
  EXPECT_EQ(filter->atbFilter.Items(), std::vector{Type::Atb_Fire}) << "a single button clears the all button";
  EXPECT_FALSE(Selected(book, "atbAll"));
  EXPECT_EQ(Shown(book), InBookWith([](const MasterCard& card) { return card.Element == "Fire"; }));
  Shot("piece-book-fire");

  for (const char* name : {"atbWater", "atbEarth"}) driver->Tap(name);
  EXPECT_FALSE(Selected(book, "atbAll"));
  driver->Tap("atbWild");  // the last single button: the all button takes over
  Settle();
  EXPECT_EQ(filter->atbFilter.Items(), std::vector{Type::Atb_All});
  for (const char* name : {"atbFire", "atbWater", "atbEarth", "atbWild"}) EXPECT_FALSE(Selected(book, name)) << name;

  driver->Tap("atbAll");  // off: every single button but the last
  Settle();
  EXPECT_EQ(filter->atbFilter.Items(), (std::vector{Type::Atb_Fire, Type::Atb_Water, Type::Atb_Earth}));
  EXPECT_FALSE(Selected(book, "atbWild"));

  for (const char* name : {"atbFire", "atbWater"}) driver->Tap(name);
  driver->Tap("atbEarth");  // the only one left chosen: clearing it chooses all again
  Settle();
  EXPECT_EQ(filter->atbFilter.Items(), std::vector{Type::Atb_All});
  EXPECT_EQ(Shown(book).Count(), book->allItems.Count());

  driver->Tap("job0");
  driver->Tap("tier0");
  Settle();
  EXPECT_EQ(Shown(book), InBookWith([](const MasterCard& card) { return card.Job == "Knight" && card.Tier == 0; }));
  driver->Tap("filterHandle");
  Settle();
  EXPECT_FALSE(filter->IsOpen());
  EXPECT_TRUE(driver->IsVisible("filterCaption"));
  Shot("piece-book-filtered");
}

TEST_F(CardBookFilterTest, AWildOrACategoryJobPassesTheJobsItStandsFor) {
  auto& masters = MasterTable::Instance().MasterCard;
  const Ref<CardBookFilter> filter = New<CardBookFilter>();
  filter->tierFilter = {Type::Tier_All};
  filter->atbFilter = {Type::Atb_All};
  const auto card = [&](const std::string& job) {
    masters[0]->Job = job;
    return CardInfo::CreateMockCardInfo(-1, 0);
  };
  struct Case {
    std::string job;
    List<Type> chosen;
    bool passes;
  };
  for (const Case& test : {Case{"Knight", {Type::Job_Knight}, true}, Case{"Knight", {Type::Job_Monk}, false},
                           Case{"Wild", {Type::Job_Priest}, true}, Case{"Wild", {}, false},
                           Case{"Sword", {Type::Job_Thief}, true}, Case{"Sword", {Type::Job_Warrior}, true},
                           Case{"Sword", {Type::Job_Monk}, false}, Case{"Faith", {Type::Job_Paladin}, true}}) {
    filter->jobFilter = test.chosen;
    EXPECT_EQ(filter->Passes(*card(test.job)), test.passes) << test.job << " " << test.chosen.Count();
  }
  filter->jobFilter = {Type::Job_All};
  filter->tierFilter = {};
  EXPECT_FALSE(filter->Passes(*card("Knight"))) << "an empty category passes nothing";

  filter->OnValueChanged(Type::Tier_2, true);
  filter->OnValueChanged(Type::Tier_2, true);
  EXPECT_EQ(filter->tierFilter.Count(), 1) << "a type is held once";
  filter->isMyCards = false;
  const List<Ref<CardInfo>> cards = filter->GetFilteredCards();
  ASSERT_FALSE(cards.Empty());
  EXPECT_TRUE(cards.All([](const Ref<CardInfo>& shown) { return shown->tier() == 2 && shown->ID == -1; }));
  for (int i = 1; i < cards.Count(); ++i) EXPECT_LE(cards[i - 1]->CompareCardInfo(cards[i]), 0);
  filter->OnValueChanged(Type::Tier_2, false);
  EXPECT_TRUE(filter->tierFilter.Empty());
}

}  // namespace
