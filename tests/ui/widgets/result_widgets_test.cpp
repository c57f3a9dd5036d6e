/*
 * Drives the widgets of a battle's result, along with talk balloons, two popup boxes and a card
 * illustration. A test shows or opens a widget from its template, feeds it data, in several cases
 * from the fixture's `user`, and reads back its public parts. Routines and animations move on as
 * the engine is stepped, so the place of a check among the steps decides which moment it sees.
 */
#include "battle/model/card_info.h"
#include "data/master/master_card.h"
#include "data/player/user_info.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/counters/count.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/boxes/ad_boxes.h"
#include "ui/widgets/boxes/talk_balloon.h"
#include "ui/widgets/cards/card_illustration.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/optional_widgets.h"
#include "ui/widgets/results/card_exp_reward_bar.h"
#include "ui/widgets/results/user_level_up.h"

namespace {

using ResultWidgets = ScreenTest;

TEST_F(ResultWidgets, ExperienceBarWaitsForTheLevelUpToBeRead) {
  const auto bar = Show<UserNameExpBar>(R"(<Use template="Results/UserExpBar" pos="0 400"/>)");
  // The bar has to meet the user before the level is raised: the same object is changed below, and
  // the gain is counted from where it stood here.
  bar->Init(user, hub);
  // `GetMaxExp` answers for the level the user holds at that moment, so it is read once before
  // each raise.
  const int64_t firstLevel = user->GetMaxExp();
  user->Level = 2;
  const int64_t secondLevel = user->GetMaxExp();
  user->Level = 3;
  user->CurrentExp = 4;
  const RoutineHandle gain = bar->StartRoutine(bar->ShowUserExpGauge(user));
  driver->WaitFor("UserLevelUpPopup/close");
  // The gain is the two full levels plus the 4 points into the third: were the levels to take 100
  // and 150, it would read +254.
  EXPECT_EQ(bar->expUp->GetText(), Format("+{0}", firstLevel + secondLevel + 4));
  // This request and three more seconds do not end the routine; the tap on the popup's close
  // button does.
  Top()->ReqClose();
  engine->StepFor(3);
  Shot("level-up");
  EXPECT_TRUE(gain.IsRunning());
  driver->Tap("close");
  engine->StepFor(1);
  EXPECT_FALSE(gain.IsRunning());
}

// Each raised figure gets its own line, set straight in the grid even when the template stands turned and shrunk.
TEST_F(ResultWidgets, TheLevelUpListsEachRaisedFigureOnAStraightLine) {
  // The copy keeps the old figures, as `user` itself is changed on the next line and the popup
  // compares the two.
  const Ref<UserInfo> before = Clone(user);
  user->Level = 12;
  const auto popup = Open<UserLevelupPopup>("UserLevelUpPopup", [&](Handle<UserLevelupPopup> screen) {
    const Handle<Node> model = screen->changedStat->GetNode();
    // The template is turned and shrunk before `Init` fills the grid, or the lines made from it
    // would have nothing to shed.
    model->SetLocalScale(0.5f);
    model->SetLocalRotation(Quat::FromEuler({0, 0, 30}));
    screen->Init(before, user);
  });
  Settle();
  // The template may stand in the grid beside its copies. It keeps its scale of 0.5 and would fail
  // the checks, so it is left out.
  const auto lines = popup->statGrid->GetAllInChildren<ChangedUserStat>().Where(
      [&](const Handle<ChangedUserStat>& line) { return line != popup->changedStat; });
  ASSERT_FALSE(lines.Empty()) << "a higher level raises at least one figure";
  for (const Handle<ChangedUserStat>& line : lines) {
    EXPECT_FLOAT_EQ(line->GetNode()->LocalScale().x, 1);
    // The w of a rotation is the cosine of half its angle: 1 means no turn, while the template's
    // 30 degrees give about 0.966.
    EXPECT_FLOAT_EQ(line->GetNode()->LocalRotation().w, 1);
  }
}

TEST_F(ResultWidgets, LevelledCardsComeForwardSixAtATime) {
  const auto bar = Show<CardExpRewardBar>(R"(<Use template="Results/CardExpBar"/>)");
  const auto deck = user->BattleSetting[0]->CardList;
  bar->Apply({{"Name", "BasicReward"}, {"CardExp", 12345}}, nullptr, 1.5f);
  bar->InitCards(deck.Select([&](int id) { return user->GetCardInfo(id); }), 0, "");
  bar->SetName(bar->GetName() + "[ff8534] x1.50");  // as the result's list marks a multiplied row
  bar->ApplyMultiplier(1.5f);
  bar->ShowBonus({40, 1200});
  // The cards at places 0, 3, 6 and so on gain levels, nine in all: six come forward at once and
  // three wait for the tap below.
  bar->StartRoutine(bar->FeedExp(12345, deck.Where([&](int id) { return deck.IndexOf(id) % 3 == 0; })));
  engine->StepFor(3);
  Shot("card-exp");
  EXPECT_EQ(bar->highlightRoot->GetAllInChildren<CardViewerSimple>().Count(), 6);
  EXPECT_EQ(bar->nextCardCount->GetText(), "3");
  for (const Handle<CardViewerSimple>& card : bar->highlightRoot->GetAllInChildren<CardViewerSimple>()) {
    // Both rectangles are taken in the bar's space, since widgets under different parents cannot
    // be compared by their local positions.
    EXPECT_FALSE(card->Get<Widget>()->BoundsIn(bar).Overlaps(bar->nextCardRoot->Get<Widget>()->BoundsIn(bar)))
        << "the fan covers the button for the next cards";
  }
  for (const Handle<Label>& text : {bar->rewardName, bar->rewardValue, bar->expUp}) {
    EXPECT_FALSE(bar->nextCardRoot->Get<Widget>()->BoundsIn(bar).Overlaps(text->BoundsIn(bar)))
        << "it leaves the row readable";
    for (const Handle<CardViewerSimple>& card : bar->highlightRoot->GetAllInChildren<CardViewerSimple>()) {
      EXPECT_FALSE(card->Get<Widget>()->BoundsIn(bar).Overlaps(text->BoundsIn(bar)))
          << "the fan covers " << text->GetText();
    }
  }
  driver->Tap("nextCardRoot");
  engine->StepFor(2);
  EXPECT_EQ(bar->highlightRoot->GetAllInChildren<CardViewerSimple>().Count(), 3);
  // The last three are out and no batch is left, so the button goes away.
  EXPECT_FALSE(bar->nextCardRoot->IsActive());
}

// The fronts stand on the layer the result asks for, the backs in the row: in the stack by their place, in the fan
// by their place in the batch, and back in the stack by their place again.
TEST_F(ResultWidgets, LevelledCardsFanAboveTheStackAndGoBackUnderIt) {
  const auto deck = user->BattleSetting[0]->CardList;
  List<Ref<CardInfo>> cards;
  for (int i = 0; i < 8; ++i) cards.Add(user->GetCardInfo(deck[i]));
  const auto bar = Show<CardExpRewardBar>(R"(<Use template="Results/CardExpBar"/>)");
  bar->Apply({{"CardExp", 60}, {"Name", "BasicReward"}}, nullptr, 1);
  bar->InitCards(cards, 0, "Top");
  const auto front = [](const Handle<CardViewerSimple>& view) { return view->frontSide->Get<Panel>(); };
  const auto back = [](const Handle<CardViewerSimple>& view) {
    // The search includes inactive nodes, because a card that shows its front may have its back
    // switched off.
    return view->backSide->GetInChildren<Picture>(Search::WithInactive);
  };
  const List<Handle<CardViewerSimple>> views = bar->cardRoot->GetAllInChildren<CardViewerSimple>();
  ASSERT_EQ(views.Count(), 8);
  for (int i = 0; i < views.Count(); ++i) {
    EXPECT_EQ(front(views[i])->sortingLayer, "Top");
    EXPECT_EQ(back(views[i])->depth, i);
  }
  // All eight cards gain levels here, so the first fan takes six and two are left for the next.
  bar->StartRoutine(bar->FeedExp(60, cards.Select([](const Ref<CardInfo>& card) { return card->ID; })));
  engine->StepFor(3);
  Shot("card-exp-fan");
  const List<Handle<CardViewerSimple>> fan = bar->highlightRoot->GetAllInChildren<CardViewerSimple>();
  ASSERT_EQ(fan.Count(), 6);
  for (const Handle<CardViewerSimple>& view : fan) {
    // In the fan the backs count up from 30 and the fronts from 400: the card at place 2 has its
    // back at 32 and its front at 402.
    const int place = back(view)->depth - 30;
    EXPECT_GE(place, 0);
    EXPECT_EQ(front(view)->depth, place + 400);
    EXPECT_EQ(view->GetNode()->Parent()->Name(), "Holder");
  }
  driver->Tap("nextCardRoot");
  engine->StepFor(2);
  // `fan` still holds the first six viewers, so the loop looks at the cards that went back and not
  // at the two that have just come forward.
  for (const Handle<CardViewerSimple>& view : fan) {
    // A place in the batch need not be the place in the stack, so the latter is looked up by the
    // card's ID.
    const int place = bar->startingCards.IndexOf(view->ci->ID);
    EXPECT_EQ(back(view)->depth, place) << "back in the stack at its place";
  }
}

TEST_F(ResultWidgets, ExperienceCardsShowTheirOwnElements) {
  // The three picked cards of a battle, from places of three elements: the first of them is not the deck's first.
  const auto deck = user->BattleSetting[0]->CardList;
  const List<Ref<CardInfo>> picked{user->GetCardInfo(deck[13]), user->GetCardInfo(deck[1]),
                                   user->GetCardInfo(deck[23])};
  const auto bar = Show<CardExpRewardBar>(R"(<Use template="Results/CardExpBar"/>)");
  bar->Apply({{"Name", "BasicReward"}, {"CardExp", 60}}, nullptr, 1);
  bar->InitCards(picked, 0, "");
  const auto views = bar->cardRoot->GetAllInChildren<CardViewerSimple>();
  ASSERT_EQ(views.Count(), 3);
  for (const Handle<CardViewerSimple>& view : views) {
    // Each viewer is held against its own card, so a mark taken from the first card or from the
    // deck's order would fail.
    EXPECT_EQ(view->marks->element->SpriteName(), "element_" + EnumName(view->ci->atb)) << view->ci->GetName();
  }
  // Guards the test itself: with two cards of one element, a mark from the wrong card could pass
  // unnoticed.
  EXPECT_NE(picked[0]->atb, picked[1]->atb);
}

TEST_F(ResultWidgets, BalloonsFitTheirTextAndKeepTheirOwnTime) {
  // The list follows the layout: 0 and 1 are `Talk`, 2 is `TalkMini` and 3 is `Shout`. Inactive
  // balloons are included, as one that has not spoken yet may be switched off.
  const auto balloons = Show(R"(<Widget anchor="fill"><Plate style="backdrop"/><Use template="Boxes/Talk" pos="0 250"/>
      <Use template="Boxes/Talk" pos="0 100"/><Use template="Boxes/TalkMini"/><Use template="Boxes/Shout" pos="0 -200"/>
      </Widget>)")
                            ->GetAllInChildren<TalkBalloon>(Search::WithInactive);
  balloons[0]->Show("I", 0, false);
  // A single letter still gets a balloon of 70 by 70, the same size that "Hm." gets further down.
  EXPECT_EQ(balloons[0]->balloon->Size(), (Vec2{70, 70}));
  balloons[0]->Show("The road to the beacon is long, and the goblins have eaten all of the signposts.", 5, false);
  EXPECT_EQ(balloons[0]->balloon->Width(), 400);
  EXPECT_EQ(balloons[0]->label->maxWidth, 400 - 24) << "the long text wraps inside the cap";
  // This text is shown as an emotion sprite.
  balloons[1]->Show("<!>", 5, false);
  EXPECT_EQ(balloons[1]->emotion->SpriteName(), "story_emoticon05");
  balloons[2]->Show("Over here!", 5, 100, 0, 1, "bottom-right", false);
  balloons[3]->Show("Who dares to wake me?", 5, false);
  // A shout's balloon keeps the size of its scene, and its text its own size, on one line, however wide.
  EXPECT_EQ(balloons[3]->balloon->Size(), (Vec2{280, 96}));
  EXPECT_EQ(balloons[3]->label->Width(), balloons[3]->label->PrintedSize().x);
  EXPECT_LT(balloons[3]->label->PrintedSize().y, 40) << "one line";
  engine->StepFor(3);
  Shot("balloons");
  // It was given 5 seconds and only 3 have passed.
  EXPECT_TRUE(balloons[0]->IsActive());

  // A short text after a long one is measured afresh, not held to the long one's wrapping.
  balloons[0]->Show("Hm.", 5, false);
  EXPECT_EQ(balloons[0]->label->maxWidth, 0);
  EXPECT_EQ(balloons[0]->balloon->Size(), (Vec2{70, 70}));

  // Two seconds of typing, then 2.2 of reading.
  balloons[0]->Show(std::string(60, 'i'), 0, false);
  engine->StepFor(4.1f);
  EXPECT_TRUE(balloons[0]->IsActive());
  engine->StepFor(0.3f);
  EXPECT_FALSE(balloons[0]->IsActive());
}

TEST_F(ResultWidgets, AdAndPurchaseBoxesAnswer) {
  bool accepted = false;
  Open<AdSuggestPopup>("AdSuggestPopup", [&](auto box) {
    box->Apply(
        "Watch a short film about the lanterns of the northern marches and the caravan waits for you, with "
        "its 1,000,000 gold pieces and every one of its 24 heroes, for another 30 minutes?",
        [&] { accepted = true; }, {});
  });
  Shot("ad-suggest");
  driver->Tap("yes");
  EXPECT_TRUE(accepted);
  Settle();
  const auto bought =
      Open<BuySuccessPopup>("BuySuccessPopup", [](auto box) { box->SetData("Thanks!", {}, {}, "Cash3"); });
  // The box is given `Cash3` but shows the `Cash` texture, so the item's name cannot serve as the
  // texture's name unchanged.
  EXPECT_EQ(bought->itemImg->GetTexture(), Texture::Load("Cash"));
  Shot("bought");
}

TEST_F(ResultWidgets, IllustrationComesOutOfTheDark) {
  const auto view = Show<CardIllustration>(R"(<Use template="Cards/Illustration"/>)");
  const Ref<MasterCard> card = user->allCards[0]->GetMasterCard();
  // The illustration is built here from the card's ordinary image, so the test does not rest on
  // what the master row holds.
  card->Illustration = New<IllustrationInfo>();
  card->Illustration->Image = "CharImg/" + card->Img;
  card->Illustration->ImageWidth = card->Illustration->ImageHeight = 280;
  card->Illustration->Scale = 1;
  view->Apply(card, false, CardIllustration::ImageType::Default);
  // `GachaReady` blackens the image, which is where the fade starts. White is the end of it, since
  // a white tint leaves a picture's own colours as they are.
  view->GachaReady();
  EXPECT_EQ(view->image->color, ViewColor::kBlack);
  view->root->SetActive(true);
  view->FadeIn();
  engine->StepFor(1);
  Shot("illustration");
  EXPECT_EQ(view->image->color, ViewColor::kWhite);
}

}  // namespace
