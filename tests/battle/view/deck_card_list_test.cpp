/*
 * Checks the two ways of looking through a pile: the list box that borrows the front sides of the
 * battle's card views, and the previewer that lays the views themselves out in slots. Both work on
 * the same map of views by id, so the main concern is that each card comes back as it was. The
 * fixtures build on each other: one puts the deck's views on the board, and the others add the
 * widget under test.
 */
#include "battle/view/widgets/deck_card_list.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/view/board_fixture.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/panel.h"

namespace {

// The battle's card views by id, as the screen keeps them: those of the deck lie face down on the pile.
class DeckViews : public BoardTest {
 protected:
  DeckViews() {
    for (const int id : state->deck) Add(master->GetBCB(id));
    Settle();
  }

  Handle<CardViewer> Add(const Ref<CardInfoInBattle>& card) {
    const auto view = Place<CardViewer>("Card", -200 + 8 * cardMap.Count(), -400);
    view->SetCib(card);
    view->Init();
    view->ImmidateFlip(false);
    // The place and the order both use the count before this card is added, so each later card
    // lies 8 units to the right of the last and one step above it.
    view->SetSortingOrder(cardMap.Count() - 300);
    cardMap.Add(card->ID, view);
    return view;
  }
  // Cards that the battle does not know, for long lists.
  List<int> Extra(int count) {
    List<int> ids;
    for (int index = 0; index < count; ++index) {
      const Ref<CardInfoInBattle> card = Clone(master->GetBCB(state->deck[0]));
      // The id is unique because Add enlarges the map before the next one is worked out: with 36
      // views present the next ids are 5036, 5037 and so on.
      card->ID = 5000 + cardMap.Count();
      Add(card);
      ids.Add(card->ID);
    }
    return ids;
  }

  Map<int, Handle<CardViewer>> cardMap;
};

class DeckList : public DeckViews {
 protected:
  DeckList() {
    list = Place<DeckCardList>("DeckCardList", 0, 0);
    list->Open(hub);
  }

  void ShowDeck(const List<int>& ids) { list->ShowCardList("CARDS_IN_DECK", state, ids, cardMap, "NO_CARD_IN_DECK"); }

  Handle<DeckCardList> list;
};

TEST_F(DeckList, LaysOutUpToFortyNineCardsSixOrSevenToALine) {
  // The rows sit on the limits: 36 is the last count with six to a line, 37 the first with seven,
  // and 60 goes beyond the 49 that are shown.
  const struct {
    int count, perLine, shown;
    float scale;
  } lists[] = {{36, 6, 36, 0.7f}, {37, 7, 37, 0.6f}, {60, 7, 49, 0.6f}};
  for (const auto& each : lists) {
    SCOPED_TRACE(each.count);
    List<int> ids = state->deck;
    // Extra adds cards to the map but not to the battle's deck, so each round starts again from
    // the real deck and fills up only what is missing.
    ids.AddRange(Extra(each.count - ids.Count()));
    ShowDeck(ids);
    EXPECT_EQ(list->grid->maxPerLine, each.perLine);
    EXPECT_FLOAT_EQ(list->grid->GetNode()->LocalScale().y, each.scale);
    EXPECT_EQ(list->cachedData.Count(), each.shown);
    // The title gives the whole count, so it says 60 even where just 49 cards are laid out.
    EXPECT_EQ(list->titleText->ShownText(), Format("Cards in the deck: {0}", each.count));
    // Division rounded up, so a started line counts as a full one: 37 cards at seven to a line
    // give 43 / 7 = 6 rows.
    const int rows = (each.shown + each.perLine - 1) / each.perLine;
    // The line lies half the box's height below the centre. For 36 cards that is 50 + 6 * 172 *
    // 0.7 = 772.4, so y = -386.2.
    EXPECT_FLOAT_EQ(list->line->LocalPosition().y, -(50 + rows * 172 * each.scale) / 2);
    EXPECT_FALSE(list->empty->IsActive());
  }
}

TEST_F(DeckList, ListsByKindThenIdAndLeavesTheBattleAlone) {
  List<int> ids = state->deck;
  // Handed over in reverse, so a list that merely kept the given order would fail.
  ids.Reverse();
  ShowDeck(ids);
  const List<int> shown = list->cachedData.Select([](const auto& cached) { return cached->card->cib()->ID; });
  List<int> expected = state->deck;
  // Pairs compare by their first part and then by the second, so the id decides between cards of
  // the same kind.
  expected.SortBy([&](int id) { return std::pair(master->GetBCB(id)->cardIndex(), id); });
  EXPECT_EQ(shown, expected);
  Shot("deck-card-list");

  // Side by side, no card's job covers its neighbour's element, and the whole list lies on the screen.
  const auto seen = [](const Handle<Node>& node) { return Widget::On(*node)->BoundsIn(Handle<Node>()); };
  const Rect screen = seen(list->GetNode());  // it covers the screen
  for (int i = 0; i + 1 < list->cachedData.Count(); ++i) {
    const Handle<Node> left = list->cachedData[i]->frontPanel->GetNode();
    const Handle<Node> right = list->cachedData[i + 1]->frontPanel->GetNode();
    if (left->LocalPosition().y != right->LocalPosition().y) continue;  // the next line
    const Rect element = seen(left->FindDeep("element")->Parent());
    const Rect job = seen(right->FindDeep("jobIcon"));
    EXPECT_FALSE(element.Overlaps(job)) << "cards " << i << " and " << i + 1;
    EXPECT_GE(seen(left).Left(), screen.Left());
    EXPECT_LE(seen(right).Right(), screen.Right());
  }
}

TEST_F(DeckList, AnEmptyListShowsItsTextAtTheLeastHeight) {
  list->ShowCardList("CARDS_IN_USED", state, {}, cardMap, "NO_CARD_IN_USED");
  EXPECT_TRUE(list->empty->IsActive());
  EXPECT_EQ(list->empty->ShownText(), "No card has been used yet.");
  // The title and the line stand equally far above and below the centre, so the box stays 265
  // units high even without a row of cards.
  EXPECT_FLOAT_EQ(list->titleText->GetNode()->LocalPosition().y, 132.5f);
  EXPECT_FLOAT_EQ(list->line->LocalPosition().y, -132.5f);
  Shot("deck-card-list-empty");
}

TEST_F(DeckList, EveryCardGoesBackOnceAsItWas) {
  const Handle<CardViewer> first = cardMap[state->deck[0]], second = cardMap[state->deck[1]];
  // One front side is shown and the other left hidden, so the test can tell a state that is really
  // restored from one that is merely set to a fixed value.
  first->frontSide->SetActive(true);
  const Handle<Node> home = first->frontSide->Parent();
  const int depth = first->panelDepth();

  ShowDeck({state->deck[0], state->deck[1]});
  EXPECT_TRUE(second->frontSide->IsActive());
  EXPECT_TRUE(first->frontSide->IsInside(list->grid->GetNode()));
  ShowDeck({state->deck[1]});  // the first list's cards come back before the second borrows
  EXPECT_EQ(first->frontSide->Parent(), home);
  EXPECT_EQ(list->cachedData.Count(), 1);

  list->Close();
  for (const auto& [card, shown] : {std::pair(first, true), std::pair(second, false)}) {
    EXPECT_EQ(card->frontSide->Parent(), card->GetNode());
    EXPECT_EQ(card->frontSide->IsActive(), shown);
    EXPECT_EQ(card->frontSidePanel->sortingLayer, "Card");
    // Each step of a card's depth is worth 100 in its front panel's order, and the order has to
    // follow that again after the return.
    EXPECT_EQ(card->frontSidePanel->sortingOrder, card->panelDepth() * 100);
  }
  EXPECT_EQ(first->panelDepth(), depth);
  EXPECT_TRUE(list->cachedData.Empty());
  // A second close has nothing left to give back and must not move the cards again.
  list->Close();
  EXPECT_EQ(first->frontSide->Parent(), home);
}

class Previewer : public DeckViews {
 protected:
  Previewer() {
    previewer = Place<DeckPreviewer>("DeckPreviewer", 0, 0);
    previewer->gv = board.As<BattleBoard>();
    Settle();
  }

  Handle<DeckPreviewer> previewer;
};

TEST_F(Previewer, LaysTheDeckOutByKindAndSendsItBack) {
  EXPECT_FALSE(previewer->IsActive()) << "hidden until it is shown";
  // Show and Hide answer whether they did anything: hiding what is not showing, or repeating
  // either one while it is under way, returns false.
  EXPECT_FALSE(previewer->Hide());
  ASSERT_TRUE(previewer->Show());
  EXPECT_FALSE(previewer->Show()) << "while it is showing";
  Settle();
  previewer->TakeResult(previewer->ShowDeckPreview2(cardMap.Values(), nullptr));
  engine->StepFor(1.5f);
  for (const int id : state->deck) {
    const Handle<CardViewer> card = cardMap[id];
    // The slot is chosen by the card's kind and not by its place in the deck.
    EXPECT_EQ(card->GetNode()->Parent(), previewer->slots[card->cib()->cardIndex()]);
    EXPECT_TRUE(card->showFrontSide);
  }
  Shot("deck-previewer");

  // The first card is now in the used pile and still in the deck list, so on hiding it is expected
  // in both sets of calls.
  Change([&] { state->used = {state->deck[0]}; });
  board->heard.Clear();
  ASSERT_TRUE(previewer->Hide());
  EXPECT_FALSE(previewer->Hide()) << "while it is hiding";
  engine->StepFor(2);
  // The used pile is sent back first and then the deck from its first card on, each call with the
  // card's place in its own pile.
  List<std::string> expected = {Format("GoToUsed {0} 0", state->used[0])};
  for (int index = 0; index < state->deck.Count(); ++index)
    expected.Add(Format("GoToDeck {0} {1}", state->deck[index], index));
  EXPECT_EQ(board->heard, expected);
  EXPECT_FALSE(previewer->IsActive());
}

TEST_F(Previewer, AnEmptyDeckIsNotShown) {
  // A copy, since the deck is emptied next and is needed again for the second half.
  const List<int> deck = state->deck;
  Change([&] { state->deck.Clear(); });
  EXPECT_FALSE(previewer->Show());
  EXPECT_FALSE(previewer->IsActive());
  // Show refuses an empty deck, but the toggle still makes the previewer active and sets its flag.
  previewer->TooglePreview();
  EXPECT_TRUE(previewer->IsActive());
  EXPECT_TRUE(previewer->toggle);

  Change([&] { state->deck = deck; });
  previewer->TooglePreview();
  EXPECT_FALSE(previewer->toggle);
  Settle();
  // The third call sets the flag again but ends with the previewer inactive, so the flag alone
  // does not tell whether it is visible.
  previewer->TooglePreview();
  engine->StepFor(2);
  EXPECT_FALSE(previewer->IsActive());
  EXPECT_TRUE(previewer->toggle);
}

}  // namespace
