// The card book opened on the player's own heroes.

#include "features/cards/book/card_book.h"

#include "battle/model/card_info.h"
#include "core/local_text.h"
#include "data/master/gacha_shop_price.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/decks/select_card_popup.h"
#include "platform/device/preferences.h"
#include "platform/render/screen.h"
#include "platform/scene/seen_places.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/parts/combo_box.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/cards/card_viewer_base.h"

namespace {

class CardBookTest : public ScreenTest {
 protected:
  // Ordinary heroes enough for a list far longer than its window; gives the ID of the last.
  int GiveManyHeroes(int count) {
    int id = 5000;
    for (const Ref<MasterCard>& master : MasterTable::Instance().MasterCard) {
      if (count == 0) break;
      if (!master || !master->isEnabled || master->Tier >= 4) continue;
      const auto card = New<CardInfo>();
      card->ID = ++id;
      card->MasterCardID = master->ID;
      card->objectId = Format("book{0}", id);
      card->Level = 1;
      card->UpdateBasicInfo();
      user->allCards.Add(card);
      --count;
    }
    return id;
  }
};

TEST_F(CardBookTest, TheLastFedHeroIsScrolledUpToTheTopOfTheWindowAndOpened) {
  const int last = GiveManyHeroes(60);
  Preferences::SetInt("LastFeedCardID", last);
  const auto book = Open<CardBook>("CardBook", [this](Handle<CardBook> opened) { opened->Init(user, {}, true, true); });
  ASSERT_TRUE(book);
  Settle();
  const Handle<UIListItemCardBook> row = book->allItems.Find([&](const auto& each) { return each->ci->ID == last; });
  ASSERT_TRUE(row);
  // The row stands just below the window's top edge, not past its bottom.
  const Rect window = *Widget::BoundsOf(book->scrollView->GetNode()->Parent(), book->GetNode());
  const Rect shown = *Widget::BoundsOf(row->GetNode(), book->GetNode());
  EXPECT_LE(shown.Top(), window.Top()) << "window " << window.Top() << " " << window.Bottom();
  EXPECT_GE(shown.Bottom(), window.Bottom()) << "row " << shown.Top() << " " << shown.Bottom();
  EXPECT_TRUE(Top<CardMenu>()) << "the fed hero's menu opens over the book";
}

// The own/all switch rebuilds the list when tapped, and only then: its tabs take the state that the opener chose.
TEST_F(CardBookTest, TheBookKeepsTheListItsOpenerChoseAndTheSwitchRebuildsOnATap) {
  GiveManyHeroes(3);
  const auto book =
      Open<CardBook>("CardBook", [this](Handle<CardBook> opened) { opened->Init(user, {}, false, false); });
  ASSERT_TRUE(book);
  Settle();
  const int everyHero = MasterTable::Instance().MasterCard.Count([](const auto& row) { return row && row->isEnabled; });
  EXPECT_FALSE(book->isMyCards);
  EXPECT_EQ(book->allItems.Count(), everyHero);
  EXPECT_TRUE(book->allCardsTab->IsOn());
  EXPECT_FALSE(book->myCardsTab->IsOn());
  Shot("card-book-all");

  driver->Tap("myCardsTab");
  Settle();
  EXPECT_TRUE(book->isMyCards);
  EXPECT_EQ(book->allItems.Count(), user->allCards.Count());
  EXPECT_TRUE(book->myCardsTab->IsOn());
}

// A tier that none of the listed heroes has is written dimmed, and the dimmed ones follow the list.
TEST_F(CardBookTest, TheTiersThatTheListLacksAreWrittenDimmed) {
  const auto book =
      Open<CardBook>("CardBook", [this](Handle<CardBook> opened) { opened->Init(user, {}, true, false); });
  ASSERT_TRUE(book);
  const auto dimmed = [&] {
    List<int> entries;
    const List<Handle<Label>> labels = book->tier->grid->GetAllInChildren<Label>(Search::WithInactive);
    for (int entry = 0; entry < labels.Count(); ++entry) {
      if (labels[entry]->applyGradient && labels[entry]->gradientBottom != Color{}) entries.Add(entry);
    }
    return entries;
  };
  const auto lacking = [&] {
    List<int> entries;
    for (int entry = 0; entry < 6; ++entry) {
      if (!book->allItems.Any([&](const auto& row) {
            return SelectCardPopup::TierEntryAdmits(entry, row->ci->tier(), row->ci->subTier());
          }))
        entries.Add(entry);
    }
    return entries;
  };
  const List<int> ownLacks = lacking();
  EXPECT_EQ(dimmed(), ownLacks);
  book->tier->Open();
  engine->StepFor(0.5f);
  Shot("card-book-tiers");
  book->tier->Close();

  driver->Tap("allCardsTab");
  Settle();
  EXPECT_EQ(dimmed(), lacking());
  EXPECT_LT(lacking().Count(), ownLacks.Count()) << "a new player holds heroes of some tiers only";
}

}  // namespace

// The title names what the book lists: a summon's heroes by the summon, the player's own and all heroes by their
// words, under the hub's bar in every form.
TEST_F(CardBookTest, TheTitleNamesTheHeroesListed) {
  const Ref<CardGachaShop> shop = MasterTable::Instance().CardGachaShop[3];
  auto book = Open<CardBook>("CardBook", [&](Handle<CardBook> opened) { opened->Init(user, shop, {}); });
  ASSERT_TRUE(book);
  Settle();
  EXPECT_TRUE(driver->IsVisible("CardBook/title"));
  driver->Expect("CardBook/title", ClientUtil::GetLocalStr(shop->Name));
  Shot("card-book-summon");
  book->Close();
  Settle();

  book = Open<CardBook>("CardBook", [this](Handle<CardBook> opened) { opened->Init(user, {}, true, false); });
  ASSERT_TRUE(book);
  Settle();
  EXPECT_TRUE(driver->IsVisible("CardBook/title"));
  driver->Expect("CardBook/title", ClientUtil::GetLocalStr("LABEL_MY_CARD_CNT"));
  driver->Tap("allCardsTab");
  Settle();
  driver->Expect("CardBook/title", ClientUtil::GetLocalStr("LABEL_TOTAL_CARD_CNT"));
  Shot("card-book-all");
  EXPECT_FALSE(book->GetNode()->FindDeep("back")) << "the hub's back button closes either";
}

// Every own hero's face reads what it brings to a battle, its family's share counted, before and after one of them
// was opened and its face filled again: one list, one kind of figure.
TEST_F(CardBookTest, EveryOwnHerosFaceCountsItsFamilysShareBeforeAndAfterAMenuOpenedOne) {
  const Ref<MasterCard> master = MasterTable::Instance().MasterCard.Find(
      [](const Ref<MasterCard>& row) { return row && row->isEnabled && row->Tier < 4; });
  ASSERT_TRUE(master);
  for (int id = 801; id <= 803; ++id) {  // one family: the same job and element
    const auto card = New<CardInfo>();
    card->ID = id;
    card->MasterCardID = master->ID;
    card->objectId = Format("family{0}", id);
    card->Level = 30;
    card->UpdateBasicInfo();
    user->allCards.Add(card);
  }
  user->ClearCachedCardInfo();  // as a count of the deck's stats leaves the records
  const auto book =
      Open<CardBook>("CardBook", [this](Handle<CardBook> opened) { opened->Init(user, {}, true, false); });
  ASSERT_TRUE(book);
  Settle();
  const auto faces = [&book] {
    List<std::string> shown;
    for (const auto& row : book->allItems) {
      if (row->ci->ID > 800) shown.Add(row->mv->marks->attack->GetText() + "/" + row->mv->marks->recover->GetText());
    }
    return shown;
  };
  const List<std::string> before = faces();
  ASSERT_EQ(before.Count(), 3);
  const Ref<CardInfo> first = user->allCards.Find([](const auto& card) { return card->ID == 801; });
  first->CalcTeamBonus(user);
  EXPECT_GT(first->attack(), first->GetBaseStat(StatType::Atk)) << "a family that adds to the hero";
  for (const std::string& face : before) {
    EXPECT_EQ(face, ToText(first->attack()) + "/" + ToText(first->recover())) << "the share counted";
  }
  user->ClearCachedCardInfo();
  book->ShowCardInfo(book->allItems.Find([](const auto& row) { return row->ci->ID == 801; }));
  Settle();
  const Handle<CardMenu> menu = Top<CardMenu>();
  ASSERT_TRUE(menu);
  menu->Close();
  Settle();
  book->OnMessage(Ref<IPopup>(), EPopupMsg::CardInfoUpdated, {first});  // as a growth of the opened hero tells it
  Settle();
  EXPECT_EQ(faces(), before);
}

// A hero opened from the book with the buttons a grown player's hero may have (enchant, breakthrough, ticket): its
// menu's rows of buttons stand on the screen, with room at its edges, at every size.
TEST_F(CardBookTest, AHerosMenuOverTheBookKeepsItsButtonsOnTheScreen) {
  GiveManyHeroes(30);
  user->TRTicket = 99;
  const auto book = Open<CardBook>("CardBook", [this](Handle<CardBook> opened) { opened->Init(user, {}, true, true); });
  ASSERT_TRUE(book);
  Settle();
  book->allItems[0]->ci->BTLevel = 1;
  book->ShowCardInfo(book->allItems[0]);
  Settle();
  const Handle<CardMenu> menu = Top<CardMenu>();
  ASSERT_TRUE(menu);
  ASSERT_TRUE(menu->BTBtnRoot->IsActiveInScene() && menu->trTicketBtn->IsActiveInScene());
  for (const Vec2 size : {Vec2{540, 960}, Vec2{768, 1024}, Vec2{540, 1260}}) {
    Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
    engine->StepFrames(3);
    const float margin = 8 * std::min(size.x / 540, size.y / 960);  // design units, in pixels
    for (const Handle<Node>& grid : {menu->leftButtonGrid->GetNode(), menu->rightButtonGrid->GetNode()}) {
      for (const Handle<Button>& button : grid->GetAllInChildren<Button>()) {
        const Rect seen = SeenPlace(*frontEnd, button->GetNode());
        if (seen.IsEmpty()) continue;
        EXPECT_GE(seen.Left(), margin) << button->GetNode()->Name() << " at " << size.x << "x" << size.y;
        EXPECT_LE(seen.Right(), frontEnd->Size().x - margin)
            << button->GetNode()->Name() << " at " << size.x << "x" << size.y;
      }
    }
    // Nothing of the book shows through the menu's dim beside the hero's picture: an opaque plate of the menu is
    // drawn over every part of the book that is drawn.
    const auto opaque = [](const Handle<Node>& node) {
      const Handle<Plate> plate = node->Get<Plate>();
      if (!plate || plate->fill.top.a < 1 || plate->fill.bottom.a < 1) return false;
      float alpha = 1;  // a widget's alpha fades all that is below it
      for (Handle<Node> up = node; up; up = up->Parent()) {
        if (const Handle<Widget> widget = up->Get<Widget>()) alpha *= widget->color.a;
      }
      return alpha >= 0.99f;
    };
    const List<SeenWidget> drawn = frontEnd->VisibleWidgets();
    for (int i = 0; i < drawn.Count(); ++i) {
      if (!drawn[i].node->IsInside(book->GetNode())) continue;
      const Rect place = drawn[i].place.Intersection(Rect{0, 0, frontEnd->Size().x, frontEnd->Size().y});
      if (place.IsEmpty()) continue;
      bool covered = false;
      for (int j = i + 1; j < drawn.Count() && !covered; ++j) {
        covered = drawn[j].node->IsInside(menu->GetNode()) && opaque(drawn[j].node) &&
                  drawn[j].place.Intersection(place) == place;
      }
      EXPECT_TRUE(covered) << "the book's " << drawn[i].node->Path() << " seen at " << size.x << "x" << size.y;
    }
  }
  Screen::SetSize(540, 960);
  engine->StepFrames(3);
  Shot("book-card-menu");
}
