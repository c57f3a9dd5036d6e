/*
 * Plays real battles up to the point where the dungeon offers cards, then works the offer's
 * selector and compares what the screen shows with what the battle holds. The fixtures put the
 * offering rules into the dungeon, let a bot play until the first monster turn and keep the
 * selector that the view has opened by then. The tests press, drag, redraw, rebuild or quit, let
 * the view play out or step on, and check the slots, the card map and the recorded actions. The
 * offer's rule leaves the battle with the pick, so ids needed afterwards are read beforehand.
 */
#include "battle/view/widgets/arena_cards_selector.h"

#include "battle/engine/battle_bots.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/battle_user.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/model/dungeon_info.h"
#include "battle/model/user_action.h"
#include "battle/rules/components/extra_component.h"
#include "battle/view/game_view_fixture.h"
#include "battle/view/widgets/card_controller.h"
#include "battle/view/widgets/leader_card_viewer.h"
#include "platform/render/draw_queue.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/framework/counters/count.h"

namespace {

// A battle whose dungeon offers a card after the first monster turn: one redraw, two pages of heroes.
class ArenaCardsSelectorTest : public GameViewTest {
 protected:
  ArenaCardsSelectorTest()
      : GameViewTest(7, 5, [](const Ref<BattleSnapShot>& dealt) {
          const auto rule = ExtraComponent::CreateExtraComponent(dealt, ComponentType::CardCandidate, 1, 1, 99999);
          // Three ids make a page: 3, 12 and 21 come first, and a redraw brings 4, 13 and 22.
          rule->IntParams = {3, 12, 21, 4, 13, 22};
          rule->customExpire = true;
          dealt->DungeonInfo->ExtraComponents.Add(rule);
        }) {
    checkEachTree = true;
    // The player's moves up to the first monster turn.
    for (int moves = 0; moves < 6 && master->battleStatus->turn == 0; ++moves) {
      // The bot chooses from the battle as it stands after the move before, so it is asked again
      // each time.
      const Ref<UserAction> move = BestCombinationBot(*master->battleStatus);
      Act(move->Action, move->Param1, move->Param2);
    }
    // This stays empty if the offer has not opened within the six moves, which is why each test
    // first asserts the selector.
    selector = view->arenaCardSelector;
  }

  // Looks the rule up in the live battle at each call, so the result is empty once the rule has
  // ended. Offered reads through it without a check and may be called only while the offer stands.
  Ref<ExtraComponent> Rule() const {
    return master->battleStatus->DungeonInfo->ExtraComponents.Find(
        [](const Ref<ExtraComponent>& c) { return c->GetCompoType() == ComponentType::CardCandidate; });
  }
  // Gives the battle ids in slot order and skips empty slots, so a comparison with Offered checks
  // the order and the number of cards as well as which they are.
  List<int> Shown() const {
    List<int> ids;
    for (const Handle<CandidateCardPlace>& slot : selector->candidates) {
      if (slot->cardddd) ids.Add(slot->cardddd->Get<CardViewer>()->cib()->ID);
    }
    return ids;
  }
  List<int> Offered() const { return Rule()->OfferedCards().Select(&CardInfoInBattle::ID); }

  Handle<ArenaCardsSelector> selector;
};

TEST_F(ArenaCardsSelectorTest, TheFirstUpdateOpensTheOfferWithItsCardsInTheSlotsAndTheTotalsOfTheDeck) {
  ASSERT_TRUE(selector) << "the rule's first page opens the selector";
  EXPECT_TRUE(selector->IsActive());
  EXPECT_EQ(selector->currentId, Rule()->IDInBattle);
  EXPECT_EQ(Shown(), Offered());
  for (const int id : Offered()) EXPECT_TRUE(view->cardMap.Contains(id)) << id;
  EXPECT_EQ(selector->labelMulliganCnt->GetText(), "1 / 1");
  EXPECT_TRUE(selector->btnMulligan->IsInteractable());

  double health = 0;
  for (const Ref<CardInfoInBattle> card : master->User()->cardinfos) health += card->Hlh;
  // The counter's target is compared, not its text, so the check does not depend on how far the
  // count has run.
  EXPECT_EQ(selector->totalHlh->getTargetValue(), health) << "the deck as it stands, the candidates apart";
  Shot("arena-cards-selector");
}

// The offer opens while the cards' combination sparks of the turn just played still fly: the board's effects go
// behind it, as everything of the board does, and its own cards stay in front of its plate.
TEST_F(ArenaCardsSelectorTest, NothingOfTheBoardIsDrawnInFrontOfTheOffer) {
  ASSERT_TRUE(selector);
  DrawQueue queue;
  queue.Collect();
  // Climbs from a node through its parents; the root counts as being under itself.
  const auto under = [](const Node* node, const Node& root) {
    for (; node; node = node->Parent().Get()) {
      if (node == &root) return true;
    }
    return false;
  };
  const Node& offer = *selector->GetNode();
  const std::span<const DrawQueue::Item> items = queue.Items();
  // The offer's first item splits the queue. Items before it are the board's, and from it on each
  // one has to belong to the offer: board, spark, offer, offer passes, while offer, spark, offer
  // fails at the spark.
  const auto first = std::ranges::find_if(items, [&](const DrawQueue::Item& item) { return under(item.node, offer); });
  ASSERT_NE(first, items.end());
  int effects = 0;
  for (auto item = items.begin(); item != first; ++item) {
    if (item->scope.order.layer >= SortingLayerRank("Effect")) ++effects;
  }
  // Without a spark in the queue the order check below would pass and prove nothing about effects,
  // so at least one is required.
  EXPECT_GT(effects, 0) << "the board's sparks are still playing, behind the offer";
  for (auto item = first; item != items.end(); ++item) {
    EXPECT_TRUE(under(item->node, offer)) << item->node->Path() << " of the board is drawn over the offer";
  }
}

TEST_F(ArenaCardsSelectorTest, ARedrawDealsTheSecondPageAndLeavesTheButtonOffWithNoneLeft) {
  ASSERT_TRUE(selector);
  const List<int> first = Shown();
  selector->Mulligan();
  EXPECT_TRUE(PlayOut());
  EXPECT_EQ(Shown(), Offered());
  // Compared by master id, since these are the numbers the rule was given; the ids in Shown and
  // Offered are the cards' own ids in the battle.
  EXPECT_EQ(Rule()->OfferedCards().Select(&CardInfoInBattle::MasterCardID), (List<int>{4, 13, 22}));
  for (const int id : first) EXPECT_FALSE(view->cardMap.Contains(id)) << "a redrawn card leaves the board " << id;
  EXPECT_EQ(selector->labelMulliganCnt->GetText(), "0 / 1");
  EXPECT_FALSE(selector->btnMulligan->IsInteractable());

  const int actions = master->battleStatus->userActions.Count();
  // Called directly and not through the button, so it is the method itself that has to refuse,
  // whatever state the button is in.
  selector->Mulligan();
  EXPECT_TRUE(PlayOut());
  EXPECT_EQ(master->battleStatus->userActions.Count(), actions) << "no redraw is asked for with none left";
}

TEST_F(ArenaCardsSelectorTest, ACandidateDroppedOnThePlaceJoinsTheDeckAndTheOfferCloses) {
  ASSERT_TRUE(selector);
  // Read before the drag, because the pick removes the rule that Offered asks.
  const List<int> offered = Offered();
  // The driver finds both ends of the drag by node name, so the two nodes are given names of their
  // own.
  selector->areas[0]->GetNode()->SetName("PickArea");
  selector->candidates[1]->GetNode()->SetName("Candidate1");
  driver->Drag("Candidate1", "PickArea");
  EXPECT_TRUE(PlayOut());

  // Slot 1 was dragged, so the deck has to hold the id that stood second in the offer.
  const int picked = offered[1];
  EXPECT_TRUE(master->battleStatus->deck.Contains(picked)) << "the slot's card, not the slot's number";
  EXPECT_FALSE(Rule()) << "the rule ends with the pick";
  EXPECT_TRUE(view->cardMap.Contains(picked));
  EXPECT_FALSE(view->cardMap.Contains(offered[0]));
  EXPECT_FALSE(view->cardMap.Contains(offered[2]));
  EXPECT_EQ(view->cardMap[picked]->GetNode()->Parent(), view->deckPos) << "it settled in the deck";
  EXPECT_FALSE(view->arenaCardSelector) << "the screen lets the closed offer go";
  EXPECT_FALSE(selector && selector->IsOpen());

  // The battle goes on from the board.
  const Ref<UserAction> move = BestCombinationBot(*master->battleStatus);
  Act(move->Action, move->Param1, move->Param2);
}

TEST_F(ArenaCardsSelectorTest, ABoardBuiltAgainFromTheBattleOpensTheOfferThatWasLeftOpenOnce) {
  ASSERT_TRUE(selector);
  const List<int> offered = Offered();
  // A screen that took the battle up again has no selector yet.
  for (const int id : offered) {
    // Only the view loses these cards, both their nodes and their entries in the map. The battle
    // and its rule are left as they were, so the rebuilt board has to offer the same ids.
    if (const Handle<CardViewer> card = view->cardMap.GetOr(id)) Destroy(card->GetNode());
    view->cardMap.Remove(id);
  }
  Destroy(selector->GetNode());
  view->arenaCardSelector = nullptr;
  engine->StepFor(0.1f);

  view->ForceUpdateBattleScene();
  EXPECT_TRUE(PlayOut());
  engine->StepFor(1.5f);  // the offer deals its cards after a pause of its own
  // The fixture's handle pointed at the selector destroyed above, so the new one is fetched from
  // the view.
  selector = view->arenaCardSelector;
  ASSERT_TRUE(selector);
  EXPECT_EQ(Shown(), offered) << "the same cards, not a new page";
  view->ForceUpdateBattleScene();
  EXPECT_TRUE(PlayOut());
  engine->StepFor(1.5f);
  EXPECT_EQ(view->arenaCardSelector, selector) << "one offer, however often the board is built";
  EXPECT_EQ(Shown(), offered);
  // The first board went with its offer still open, which the log notes.
  EXPECT_THAT(TakeErrors(), testing::Each(testing::StartsWith("PopupContorller를 닫을 떄 Close 함수를 사용하시오\n")));
}

TEST_F(ArenaCardsSelectorTest, OnlyAHeldCopyOfACandidateIsTakenByThePlaceAndItGrowsOnceWhileOver) {
  ASSERT_TRUE(selector);
  const Handle<ArenaCardSelectArea> area = selector->areas[0];
  selector->CandidatePressed(0, true);
  const Handle<CardViewer> copy = selector->cursorCard_();
  ASSERT_TRUE(copy);
  const Handle<CardController> held = copy->Get<SelectableCardController>();
  ASSERT_TRUE(held);
  EXPECT_TRUE(area->Hover(true, *held));
  // The second call stands for a card that stays over the place and must not enlarge it again:
  // growing once gives a scale of 1.1, growing twice would give 1.21, far outside the tolerance of
  // 0.01.
  EXPECT_TRUE(area->Hover(true, *held));
  engine->StepFor(0.1f);
  EXPECT_NEAR(copy->GetNode()->LocalScale().x, 1.1f, 0.01f);
  EXPECT_FALSE(selector->skillViewer->IsActive()) << "over the place, the skills make room";
  EXPECT_TRUE(area->Hover(false, *held));
  engine->StepFor(0.1f);
  EXPECT_NEAR(copy->GetNode()->LocalScale().x, 1, 0.01f);

  // The same card with another kind of controller: the place has to judge by the controller, so it
  // refuses both the hover and the drop and its hovering flag stays off.
  const Handle<CardController> other = copy->Add<HandCardController>();
  EXPECT_FALSE(area->Hover(true, *other));
  EXPECT_FALSE(area->Drop(*other));
  EXPECT_FALSE(area->hovering);
  DestroyNow(other);
  selector->CandidatePressed(0, false);
  EXPECT_FALSE(selector->cursorCard_());
  // The moves that led to the offer end with an attack, so a pick would show as a newer last
  // action.
  EXPECT_EQ(master->battleStatus->userActions.Last()->Action, "Attack") << "nothing was picked";
}

// Two fingers on two candidates: the second takes over, the first copy goes back, and a lift of the first finger
// lets go of nothing. No copy is left following a finger as no one's, to hover over the place.
TEST_F(ArenaCardsSelectorTest, ASecondFingerOnAnotherCandidatePutsTheFirstCopyBack) {
  ASSERT_TRUE(selector);
  const Handle<ArenaCardSelectArea> area = selector->areas[0];
  selector->CandidatePressed(0, true);
  const Handle<CardViewer> first = selector->cursorCard_();
  ASSERT_TRUE(first);
  selector->CandidatePressed(1, true);
  // Taken from the slot itself, so that the selector's own idea of the held copy can be checked
  // against it.
  const Handle<CardViewer> second = selector->candidates[1]->cursorCard;
  EXPECT_FALSE(first->GetNode()->IsActive()) << "the first copy went back to its slot";
  EXPECT_FALSE(selector->candidates[0]->selected);
  EXPECT_EQ(selector->cursorCard_(), second);
  selector->CandidatePressed(0, false);
  EXPECT_EQ(selector->cursorCard_(), second) << "the first finger held nothing any more";
  EXPECT_TRUE(second->GetNode()->IsActive());

  selector->CandidatePressed(1, false);
  EXPECT_FALSE(selector->cursorCard_());
  for (const Handle<CandidateCardPlace>& slot : selector->candidates) {
    EXPECT_FALSE(slot->cursorCard->GetNode()->IsActive()) << slot->index;
    // The put-back copies are laid on the place on purpose: one that was still followed as held
    // would switch hovering on in the next step.
    slot->cursorCard->GetNode()->SetWorldPosition(area->GetNode()->WorldPosition());
  }
  engine->StepFor(0.1f);
  EXPECT_FALSE(area->hovering);
  EXPECT_EQ(master->battleStatus->userActions.Last()->Action, "Attack") << "nothing was picked";
}

TEST_F(ArenaCardsSelectorTest, LeavingAnArenaBattleTakesTheOfferWithIt) {
  ASSERT_TRUE(selector);
  master->battleStatus->Mod = "Arena";
  view->Quit();
  master->battleStatus->Mod = master->battleOrigin->Mod;  // the replay that checks the battle plays the campaign
  EXPECT_FALSE(view->arenaCardSelector) << "no offer is left to a battle that is over";
  EXPECT_FALSE(selector && selector->IsOpen());
  // Starts without a value, so an end that is never reported fails the last check and is not
  // mistaken for a loss.
  std::optional<bool> won;
  // Has to be set before PlayOut, during which the end of the battle is expected to be reported.
  view->overrideBattleEnd = [&won](bool win, bool) { won = win; };
  PlayOut();
  EXPECT_EQ(won, false) << "the quit is the engine's loss";
}

// A battle whose dungeon offers a hero twice after the first monster turn: the second offer waits behind the first.
class TwoOffersTest : public GameViewTest {
 protected:
  TwoOffersTest()
      : GameViewTest(7, 5, [](const Ref<BattleSnapShot>& dealt) {
          // Each pool becomes a rule of its own with a single page of three, and the order of
          // adding them is the order in which the test expects the offers.
          for (const List<int>& pool : {List<int>{3, 12, 21}, List<int>{4, 13, 22}}) {
            const auto rule = ExtraComponent::CreateExtraComponent(dealt, ComponentType::CardCandidate, 0, 0, 99999);
            rule->IntParams = pool;
            rule->customExpire = true;
            dealt->DungeonInfo->ExtraComponents.Add(rule);
          }
        }) {
    for (int moves = 0; moves < 6 && master->battleStatus->turn == 0; ++moves) {
      const Ref<UserAction> move = BestCombinationBot(*master->battleStatus);
      Act(move->Action, move->Param1, move->Param2);
    }
    selector = view->arenaCardSelector;
  }
  // Gives master ids, unlike the method of the same name in the other fixture, so the slots can be
  // compared with the pools directly.
  List<int> Shown() const {
    List<int> ids;
    for (const Handle<CandidateCardPlace>& slot : selector->candidates) {
      if (slot->cardddd) ids.Add(slot->cardddd->Get<CardViewer>()->cib()->MasterCardID);
    }
    return ids;
  }
  // Summed anew from the player's cards at each call, so calls before and after the pick show what
  // the picked hero added.
  double DeckHealth() const {
    double health = 0;
    for (const Ref<CardInfoInBattle> card : master->User()->cardinfos) health += card->Hlh;
    return health;
  }

  Handle<ArenaCardsSelector> selector;
};

// The second offer is dealt into slots that the first one's cards have left, the picked hero staying in the deck, and
// the totals count the hero that the first pick added.
TEST_F(TwoOffersTest, TheSecondOfferFollowsThePickWithTheTotalsOfTheGrownDeck) {
  ASSERT_TRUE(selector);
  ASSERT_EQ(Shown(), (List<int>{3, 12, 21}));
  const double before = DeckHealth();
  selector->areas[0]->GetNode()->SetName("PickArea");
  selector->candidates[1]->GetNode()->SetName("Candidate1");
  // Read before the drag, since afterwards the candidates are those of the second offer.
  const int picked = selector->candidateList()[1]->ID;
  driver->Drag("Candidate1", "PickArea");
  EXPECT_TRUE(PlayOut());
  engine->StepFor(1.5f);

  ASSERT_EQ(view->arenaCardSelector, selector) << "the second offer stands in the same selector";
  // The whole list is compared, so a hero left over from the first offer, such as 3 or 21, would
  // fail it.
  EXPECT_EQ(Shown(), (List<int>{4, 13, 22})) << "the second offer's heroes alone stand in the slots";
  EXPECT_TRUE(master->battleStatus->deck.Contains(picked));
  ASSERT_TRUE(view->cardMap.Contains(picked)) << "the picked hero stays on the board";
  EXPECT_EQ(view->cardMap[picked]->GetNode()->Parent(), view->deckPos);
  // Makes the next check meaningful: if the pick had not raised the sum, totals left from the
  // first offer would match as well.
  EXPECT_GT(DeckHealth(), before);
  EXPECT_EQ(selector->totalHlh->getTargetValue(), DeckHealth()) << "the totals count the picked hero";
  Shot("arena-cards-selector-second-offer");
}

}  // namespace
