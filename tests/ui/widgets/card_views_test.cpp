/*
 * Applies cards to the card views and checks what they draw, how they flip, gain experience and
 * sort, and how the stat pop and the shooting star behave over time. The tests build a page from
 * templates, call Apply on the viewers found in it and read their widgets back. Those about motion
 * step the engine by set times and look just before and just after a change is due. The last test
 * goes through the content's tables page by page and leaves its judgement mostly to the pictures
 * and the log.
 */
#include "battle/model/card_info.h"
#include "data/master/master_card.h"
#include "data/master/master_card_skin.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "platform/physics/physics.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderers.h"
#include "platform/widgets/panel.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/counters/count.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/cards/shooting_star.h"
#include "ui/widgets/optional_widgets.h"

namespace {

using CardViews = ScreenTest;

// Repeats a piece of layout to fill a grid; a count of zero or less gives an empty string.
std::string Times(int count, const std::string& xml) {
  std::string all;
  for (int i = 0; i < count; ++i) all += xml;
  return all;
}

// Takes the shown page away before the next one.
void Close(const Handle<Widget>& page) { page->GetInParents<ScenePopupController>()->Close(); }

// The page holds five simple cards and three menu cards, found in the order of the layout. The
// five entries of the list below serve both kinds: the menu cards take the first three of the same
// cards.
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
  // Set before Apply, since the view writes its "+3" while it is being filled.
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
  // The third card carries NOT_OWNED_ID, and a card the player lacks shows its picture as a black
  // shape.
  EXPECT_EQ(simple[2]->cardImage->color, ViewColor::kBlack);

  // A deck is a list of card IDs by slot, with -1 for a free one. Here slot 20 alone holds the
  // card, so its ID is met once.
  List<int> deck;
  for (int slot = 0; slot < DECK_SLOT_COUNT; ++slot) deck.Add(slot == 20 ? cards[0]->ID : -1);
  menu[0]->Apply(cards[0], 0, deck);
  EXPECT_EQ(menu[0]->color->SpriteName(), "CardInner_Earth");
  EXPECT_EQ(menu[0]->jobIcon->SpriteName(), "JobIcon3");
}

// The sides trade places between 0.15 s and 0.23 s after the delayed call is set going, and the
// two steps of the engine stand on either side of that moment.
TEST_F(CardViews, FlipSwapsTheSidesHalfway) {
  const auto view = Show<MenuCardViewer>(R"(<Use template="Cards/MenuCard"/>)");
  view->Apply(user->allCards[0]);
  view->StartFlip(true);
  // The first call leaves nothing pending, so the timing below belongs to the second call alone.
  EXPECT_FALSE(view->HasCall());
  view->StartFlip(false, 10);
  engine->StepFor(0.15f);
  EXPECT_TRUE(view->frontSide->IsActive());
  engine->StepFor(0.08f);
  EXPECT_FALSE(view->frontSide->IsActive());
  EXPECT_TRUE(view->backSide->IsActive());
}

// The bar runs from level 1 to level 4, so it fills three times and reports three level-ups. Its
// speed follows from the same count: 2 + 0.1 * 3 = 2.3.
TEST_F(CardViews, ExperienceFillsTheBarOncePerLevelAndEndsOnTheNewState) {
  const auto view = Show<MenuCardViewer>(R"(<Use template="Cards/MenuCard" exp="true"/>)");
  view->Apply(CardInfo::CreateMockCardInfo(900, 0, 1, 0));
  // The grown state is a second object with the same card ID. The viewer starts from the old one
  // and must end up holding this very object, which the comparison of ci checks by reference.
  const Ref<CardInfo> grown = CardInfo::CreateMockCardInfo(900, 0, 4, 0);
  grown->SetCurrentExp(2);
  int levelUps = 0;
  // Hooked up before the routine starts, or the first level-up could pass uncounted.
  view->onCardLevelUp = [&] { ++levelUps; };
  view->StartRoutine(view->UpdateExpBar(grown));
  engine->StepFor(1);
  EXPECT_FLOAT_EQ(view->expBar->aniSpeed, 2.3f) << "two and a tenth for each level to come";
  // Nine seconds in all, enough for the three fills and the last stretch to the 2 points of
  // experience left over at level 4.
  engine->StepFor(8);
  EXPECT_EQ(levelUps, 3);
  EXPECT_EQ(view->ci, grown);
  EXPECT_EQ(view->level->GetText(), "Lv 4");
  EXPECT_DOUBLE_EQ(view->expBar->getTargetValue(), 2);
}

// Screens lift a card onto another layer without naming an order: the card keeps the one it has.
TEST_F(CardViews, ALayerChangeWithoutAnOrderKeepsTheCardsOrder) {
  const auto view = Show<MenuCardViewer>(R"(<Use template="Cards/MenuCard"/>)");
  view->Apply(user->allCards[0]);
  // The order must be set before the layer changes, since kUnchanged refers to whatever order the
  // card has at that time. 40 then has to outlast the move to Top and the move back.
  view->SetSortingOrder(40);
  view->SetSort("Top", ScenePopupController::kUnchanged);
  EXPECT_EQ(view->panel->DrawnSorting(), (std::pair<std::string, int>("Top", 40)));
  view->SetSort("Default", ScenePopupController::kUnchanged);
  EXPECT_EQ(view->panel->DrawnSorting(), (std::pair<std::string, int>("Default", 40)));
}

// The count of copies lies where a figure's head may stand: it is drawn in front of every part of the figure, wherever
// the card is sorted.
TEST_F(CardViews, TheCopiesCountStandsInFrontOfTheFigure) {
  const auto view = Show<MenuCardViewer>(R"(<Use template="Cards/MenuCard"/>)");
  const Ref<CardInfo> card = user->allCards[0];
  // Without extra copies the count might not be shown, and the test needs the label active in the
  // scene to have something to compare.
  card->Plus = 2;
  view->Apply(card);
  for (const int order : {0, 40}) {
    view->SetSortingOrder(order);
    engine->StepFrames(2);
    ASSERT_TRUE(view->charAni && view->plus->IsActiveInScene());
    // The label is drawn with its panel, so the panel's sorting is what counts against the
    // figure's renderers. Orders compare only within one layer, hence the check of the layer
    // before that of the order.
    const Handle<Panel> over = view->plus->GetInParents<Panel>();
    for (const Handle<SpriteRenderer>& part : view->charAni->parts) {
      EXPECT_EQ(over->DrawnSorting().first, part->sortingLayer);
      EXPECT_GT(over->DrawnSorting().second, part->sortingOrder) << order;
    }
  }
}

// Three things are followed here: a pop made on its own, the pop of a menu card, and a shooting
// star. The lone pop has no gravity, so the speed read after two frames is that of its launch.
TEST_F(CardViews, AStatPopFliesUpAndAStarJoinsItsBackAfterAMoment) {
  const auto pop = Show<StatUpEff>(R"(<StatUpEff body="#pop" initSpeed="10"><RigidBody2D name="pop" gravityScale="0"/>
      <Sprite id="icon" size="24"/><Label id="txt"/></StatUpEff>)");
  // The stat picks the picture only: the pop's parts stay where its template puts them, whichever the stat.
  for (const auto& [stat, sprite] :
       {std::pair{"Attack", "main_stat_1"}, {"Heal", "main_stat_2"}, {"Health", "main_stat_3"}, {"", "main_stat_0"}}) {
    // An empty stat name is a valid input and falls back to main_stat_0.
    pop->SetIcon(stat);
    EXPECT_EQ(pop->icon->SpriteName(), sprite) << stat;
    EXPECT_EQ(pop->icon->GetNode()->LocalPosition(), Vec3{}) << stat;
    EXPECT_EQ(pop->txt->GetNode()->LocalPosition(), Vec3{}) << stat;
  }
  pop->SetValue(18);
  EXPECT_EQ(pop->txt->GetText(), "18") << "the number as it stands";
  pop->SetText("MAX");
  EXPECT_EQ(pop->txt->fontSize, 30);
  EXPECT_FALSE(pop->txt->GetNode()->IsActive()) << "the number is hidden as the pop is made";
  engine->StepFrames(2);
  EXPECT_GT(pop->body->velocity.y, 0) << "up, a little askew";
  // The launch speed is 10 in three dimensions, while the body keeps two, so its length may come
  // out smaller. The extra 0.001 leaves room for rounding.
  EXPECT_LE(pop->body->velocity.Length(), 10.001f) << "the launch speed, of which the depth is lost";
  // The node's handle is kept because the pop destroys itself. A handle turns false once its
  // object is gone, and that is how the end of its life is seen.
  const Handle<Node> gone = pop->GetNode();
  engine->StepFor(0.8f);
  EXPECT_TRUE(gone) << "a pop lives 0.9 s";
  // The two steps come to 0.95 s besides the two frames, just past the 0.9 s of its life.
  engine->StepFor(0.15f);
  EXPECT_FALSE(gone);

  // The card's pop shows its number all the same, by its clip.
  const auto card = Show<MenuCardViewer>(R"(<Use template="Cards/MenuCard" exp="true"/>)");
  const Handle<Node> shown = Instantiate(card->statUpTemplate, card->statEffectPos);
  shown->SetActive(true);
  EXPECT_TRUE(shown->Get<StatUpEff>()->txt->GetNode()->IsActive());

  const auto star = Show<ShootingStar>(R"(<Use template="Cards/ShootingStar"/>)");
  star->Go(false);
  engine->StepFor(0.1f);
  EXPECT_EQ(star->back->Parent(), star->GetNode());
  // At 0.1 s the back still hangs from the star's own node; by 0.4 s it has moved under the part
  // that flies.
  engine->StepFor(0.3f);
  EXPECT_EQ(star->back->Parent(), star->star);
  ASSERT_EQ(star->starEffect.Count(), 1);
  EXPECT_TRUE(star->starEffect[0]->IsEmitting());
  // Switching the star off must stop its particles too, not just hide the node.
  star->SetActive(false);
  EXPECT_FALSE(star->starEffect[0]->IsEmitting());
}

// A contact sheet: every hero of the content in every view, at every size that a screen shows it, with grades from
// none to the highest, transcended ones where the content has them, and ones the player lacks. Missing art fails the
// test through the log.
TEST_F(CardViews, EveryHeroOfTheContentShowsInEveryViewAtEverySize) {
  List<Ref<CardInfo>> cards;
  for (const Ref<MasterCard>& row : MasterTable::Instance().MasterCard) {
    if (row->Element.empty()) continue;  // a place of the table that no card takes
    // The index counts the cards taken so far, not the table's rows, so skipped rows leave no gaps
    // in the cycles below.
    const int n = cards.Count();
    // Every seventh card is lacked and every fifth may be transcended: indices 6, 13 and 20 are
    // lacked, 4, 9 and 14 may be transcended, and 34 falls under both.
    const bool lacked = n % 7 == 6;
    const bool transcended = n % 5 == 4 && !row->TrSTR.Empty();  // only where the content has the curve
    // The level runs from 1 to 60 and the grade from 0 to 5, each starting over at its end. Index
    // 59, for one, gives level 60 and grade 5, and index 60 gives level 1 and grade 0.
    cards.Add(CardInfo::CreateMockCardInfo(lacked ? CardInfo::NOT_OWNED_ID : 1000 + n, row->ID, 1 + n % 60, n % 6, true,
                                           transcended));
  }
  // A floor under the number of cards, so that a table that failed to load cannot pass as an empty
  // run of loops.
  ASSERT_GE(cards.Count(), 57);
  // Every skin the content sells, on its own hero, owned and at its highest grade.
  int skinned = 0;
  for (const Ref<MasterCardSkin>& skin : MasterTable::Instance().MasterCardSkin) {
    // A skin with a negative card ID belongs to no hero and has nothing to be drawn on.
    if (skin->CardID < 0) continue;
    cards.Add(CardInfo::CreateMockCardInfo(5000 + skin->ID, skin->CardID, -1, -1, true, false, skin->ID));
    ++skinned;
  }
  ASSERT_GE(skinned, 2);
  struct Sheet {
    std::string name, card;
    int perLine, perPage;
    float cell;
  };
  // The sizes of the deck viewer's rows and myth card, the builder's places and heroes, and the full card.
  for (const Sheet& sheet :
       {Sheet{"deck-row", R"(face="Cards/SmallFace" scale="0.39")", 10, 60, 54},
        Sheet{"myth", R"(face="Cards/SmallFace" scale="0.36")", 10, 60, 50},
        Sheet{"builder-place", R"(face="Cards/SmallFace" scale="0.42")", 9, 60, 58},
        Sheet{"builder-hero", R"(face="Cards/SmallFace" scale="0.62")", 6, 36, 86}, Sheet{"full", "", 4, 20, 132}}) {
    // The last page may be short. With 70 cards and 60 to a page, the second page gets 10 views,
    // so first + i stays inside the list below.
    for (int first = 0; first < cards.Count(); first += sheet.perPage) {
      // The inner Format makes one card, Times repeats it and the outer Format puts the lot in the
      // grid. A cell is 1.32 times as high as it is wide, plus 4: a width of 50 gives a height of
      // 70.
      const auto page = Show(Format(R"(<Widget anchor="fill"><Plate style="backdrop"/>
          <Grid cell="{0} {1}" maxPerLine="{2}">{3}</Grid></Widget>)",
                                    sheet.cell, sheet.cell * 1.32f + 4, sheet.perLine,
                                    Times(std::min(sheet.perPage, cards.Count() - first),
                                          Format(R"(<Use template="Cards/SimpleCard" {0}/>)", sheet.card))));
      const auto views = page->GetAllInChildren<CardViewerSimple>();
      for (int i = 0; i < views.Count(); ++i) views[i]->Apply(cards[first + i]);
      Settle();
      Shot(Format("cards-{0}-{1}", sheet.name, first / sheet.perPage + 1));
      // The page is closed before the next one is shown, or the pages would pile up and show in
      // the later pictures.
      Close(page.As<Widget>());
    }
  }
  // The same walk for the menu cards, at one size and twelve to a page.
  for (int first = 0; first < cards.Count(); first += 12) {
    const auto page =
        Show(Format(R"(<Widget anchor="fill"><Plate style="backdrop"/>
        <Grid cell="172 232" maxPerLine="3">{0}</Grid></Widget>)",
                    Times(std::min(12, cards.Count() - first), R"(<Use template="Cards/MenuCard" named="true"/>)")));
    const auto views = page->GetAllInChildren<MenuCardViewer>();
    for (int i = 0; i < views.Count(); ++i) views[i]->Apply(cards[first + i]);
    Settle();
    Shot(Format("cards-menu-{0}", first / 12 + 1));
    Close(page.As<Widget>());
  }
  const auto places =
      Show(R"(<Widget anchor="fill"><Plate style="backdrop"/><Grid cell="58 76" maxPerLine="9">)" +
           Times(DECK_SLOT_COUNT, R"(<Use template="Cards/EmptyPlace" scale="0.42"/>)") + "</Grid></Widget>");
  const auto empty = places->GetAllInChildren<EmptyCardPlace>();
  for (int slot = 0; slot < DECK_SLOT_COUNT; ++slot) {
    // Slots run through the jobs first and then go on to the next element, so dividing by
    // JOB_COUNT gives the element and the remainder gives the job. Slot 0 is the first job of the
    // first element, and slot JOB_COUNT the first job of the second.
    empty[slot]->Apply(static_cast<CardAttribute>(slot / JOB_COUNT), static_cast<Job>(slot % JOB_COUNT));
  }
  Settle();
  Shot("cards-empty-places");
}

}  // namespace
