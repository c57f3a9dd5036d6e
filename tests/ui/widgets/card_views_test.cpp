#include "battle/model/card_info.h"
#include "data/player/user_info.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/optional_widgets.h"

namespace {

using CardViews = ScreenTest;

TEST_F(CardViews, ShowElementJobTierGradeAndStats) {
  const auto page = Show(R"(<Widget anchor="fill"><Plate style="backdrop"/><Grid cell="170 215" maxPerLine="3">
      <Use template="Cards/SimpleCard"/> <Use template="Cards/SimpleCard" named="true"/> <Use template="Cards/SimpleCard"/>
      <Use template="Cards/SimpleCard" scale="0.72"/> <Use template="Cards/SimpleCard" scale="0.5"/>
      <Use template="Cards/EmptyPlace"/> <Use template="Cards/MenuCard" exp="true" named="true"/>
      <Use template="Cards/MenuCard"/> <Use template="Cards/MenuCard"/> <Node/> <Use template="Cards/StatBox"/>
    </Grid></Widget>)");
  const List<Ref<CardInfo>> cards = {user->allCards[0], CardInfo::CreateMockCardInfo(901, 45),
                                     CardInfo::CreateMockCardInfo(CardInfo::NOT_OWNED_ID, 30), user->allCards[13],
                                     user->allCards[22]};
  cards[1]->Plus = 3;
  const auto simple = page->GetAllInChildren<CardViewerSimple>();
  const auto menu = page->GetAllInChildren<MenuCardViewer>();
  for (int i = 0; i < simple.Count(); ++i) simple[i]->Apply(cards[i]);
  for (int i = 0; i < menu.Count(); ++i) menu[i]->Apply(cards[i]);
  page->GetInChildren<EmptyCardPlace>()->Apply(CardAttribute::Water, Job::Sorcerer);
  page->GetInChildren<CardStatViewer>()->Apply(cards[1]);
  Settle();
  Shot("cards");
  EXPECT_EQ(simple[0]->grade->GetAllInChildren<Sprite>().Count(), 1);
  EXPECT_EQ(simple[1]->plus->GetText(), "+3");
  EXPECT_EQ(simple[2]->cardImage->color, ViewColor::kBlack);

  List<int> deck;
  for (int slot = 0; slot < DECK_SLOT_COUNT; ++slot) deck.Add(slot == 20 ? cards[0]->ID : -1);
  menu[0]->Apply(cards[0], 0, deck);
  EXPECT_EQ(menu[0]->color->SpriteName(), "CardInner_Earth");
  EXPECT_EQ(menu[0]->jobIcon->SpriteName(), "JobIcon3");
}

TEST_F(CardViews, FlipSwapsTheSidesHalfway) {
  const auto view = Show<MenuCardViewer>(R"(<Use template="Cards/MenuCard"/>)");
  view->Apply(user->allCards[0]);
  view->StartFlip(true);
  EXPECT_FALSE(view->HasCall());
  view->StartFlip(false, 10);
  engine->StepFor(0.15f);
  EXPECT_TRUE(view->frontSide->IsActive());
  engine->StepFor(0.08f);
  EXPECT_FALSE(view->frontSide->IsActive());
  EXPECT_TRUE(view->backSide->IsActive());
}

TEST_F(CardViews, ExperienceFillsTheBarOncePerLevel) {
  const auto view = Show<MenuCardViewer>(R"(<Use template="Cards/MenuCard" exp="true"/>)");
  view->Apply(CardInfo::CreateMockCardInfo(900, 0, 1, 0));
  const Ref<CardInfo> grown = CardInfo::CreateMockCardInfo(900, 0, 4, 0);
  grown->SetCurrentExp(2);
  int levelUps = 0;
  view->onCardLevelUp = [&] { ++levelUps; };
  view->StartRoutine(view->UpdateExpBar(grown));
  engine->StepFor(8);
  EXPECT_EQ(levelUps, 3);
  EXPECT_EQ(view->ci, grown);
  EXPECT_EQ(view->level->GetText(), "Lv 4");
}

}  // namespace
