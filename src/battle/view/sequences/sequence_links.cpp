/*
 * Holds the steps that several battle sequences share: playing a message's children, finding the
 * views a message names, and passing calls on to the places, the input controller and the arena's
 * panels. The GameView carries all the shared state. CardOf and MonsterOf throw when a view is
 * missing, while calls to parts the screen may lack, such as `ccc`, do nothing without them. The
 * start panel can be shown only after LoadArenaStarter's callback has set `arenaStarter`. The card
 * selector is built by OfferCardCandidates and stays in `arenaCardSelector` until it is found
 * closed, and the other selector routines work on that same object.
 */
#include "battle/view/sequences/sequence_links.h"

#include "battle/view/widgets/arena_cards_selector.h"
#include "battle/view/widgets/arena_starter.h"

#include "battle/engine/game_master.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/model/game_message.h"
#include "battle/rules/components/extra_component.h"
#include "battle/view/widgets/card_control_center.h"
#include "battle/view/widgets/card_place.h"
#include "battle/view/widgets/monster_viewer.h"
#include "platform/scene/resources.h"
#include "ui/framework/load_scene.h"
#include "ui/widgets/results/reward_bar.h"

#include <random>

namespace SequenceLinks {

namespace {

std::mt19937& ViewRandom() {
  // Seeded once, on the first call; later draws continue the same sequence.
  static std::mt19937 random{std::random_device{}()};
  return random;
}

}  // namespace

Routine PlaySideBySide(GameView& view, Ref<GameMessage> parent, bool settleBeforeSerial) {
  // Started routines are kept by handle: they outlive the parent's list, which the children may change.
  List<RoutineHandle> started;
  // The count is read again on each pass and the child is held by its own reference, because the
  // list may change during the waits. With A parallel, B serial and C parallel, A starts, B begins
  // 0.1 s later and plays to its end, then C starts; A and C are waited for last. If
  // `settleBeforeSerial` is set, B begins only after A has finished.
  for (int i = 0; i < parent->children.Count(); ++i) {
    const Ref<GameMessage> child = parent->children[i];
    if (!child) continue;
    if (view.IsParallelizable(child)) {
      started.Add(view.StartRoutine(view.HandleMessage(child)));
      co_await Seconds(0.1f);
      continue;
    }
    if (settleBeforeSerial) {
      for (const RoutineHandle& each : started) co_await each;
      started.Clear();
    }
    co_await view.HandleMessage(child);
  }
  parent->children.Clear();
  for (const RoutineHandle& each : started) co_await each;
}

Vec2 RandomInDisc() {
  std::uniform_real_distribution<float> unit(-1, 1);
  while (true) {
    // Points are drawn from the square around the disc until one falls inside: (0.9, 0.8) gives
    // 1.45 and is drawn again, (0.6, 0.5) gives 0.61 and is kept. About 79% of draws pass. A
    // random angle with a uniform radius would crowd the points at the centre.
    const Vec2 point{unit(ViewRandom()), unit(ViewRandom())};
    if (point.x * point.x + point.y * point.y <= 1) return point;
  }
}

Handle<CardViewer> CardOf(const GameView& view, int cardID) {
  // An id that is not in the map and an entry whose view is empty end the same way, in the
  // KeyError below.
  const Handle<CardViewer> card = view.cardMap.GetOr(cardID);
  if (!card) throw KeyError(Format("the battle screen has no view of card {0}", cardID));
  return card;
}

Handle<MonsterViewer> MonsterOf(const GameView& view, int monsterID) {
  const Handle<MonsterViewer> monster = view.monsterMap.GetOr(monsterID);
  if (!monster) throw KeyError(Format("the battle screen has no view of monster {0}", monsterID));
  return monster;
}

bool Names(const std::string& text) { return !text.empty() && Text::ToLower(text) != "none"; }

void InitHandPlace(GameView& view, const Handle<Node>& node, int index) {
  const Handle<HandCardPlace> place = node->Get<HandCardPlace>();
  if (!place) throw NullError(Format("the hand place {0} has no place on it", node->Name()));
  place->index = index;
  node->SetActive(true);
  place->Init(view.master, Handle<GameView>(&view).As<BattleBoard>());
  // The screen and the controller each keep a list of hand places, and lookups use one or the
  // other, so a new place must enter both. A second call for the same node would list it twice.
  view.handPlaces.Add(place);
  if (view.ccc) view.ccc->hands.Add(place);
}

void SeatCard(const Handle<Node>& place, const Handle<CardViewer>& card, bool move, int finalSortOrder) {
  const Handle<CardPlace> seat = place ? place->Get<CardPlace>() : nullptr;
  if (seat) seat->SetCard(card->GetNode(), move, finalSortOrder);
}

void UpdateBindMark(GameView& view, int placeIndex, int turnsToUnlock) {
  if (placeIndex < 0 || placeIndex >= view.cardPlaces.Count()) return;  // a slot the board does not have
  if (const Handle<CardPlace> place = view.cardPlaces[placeIndex]) place->UpdateBindMark(turnsToUnlock);
}

Handle<Node> FieldPlaceNode(GameView& view, int index) {
  // An index off the board and an empty slot both give an empty handle, which the caller has to
  // test for.
  if (index < 0 || index >= view.fieldPlaces.Count() || !view.fieldPlaces[index]) return nullptr;
  return view.fieldPlaces[index]->GetNode();
}

Handle<CardViewer> FindCursorCard(GameView& view, int cardID, bool amongField) {
  if (!view.ccc) return nullptr;
  // A place without a cursor card, or whose card has no `cib` yet, counts as not showing the card.
  const auto shows = [cardID](const Handle<CardPlace>& place) {
    return place && place->cursorCard && place->cursorCard->cib() && place->cursorCard->cib()->ID == cardID;
  };
  if (amongField) {
    for (const Handle<FieldCardPlace>& place : view.ccc->fields) {
      if (shows(place)) return place->cursorCard;
    }
  } else {
    for (const Handle<HandCardPlace>& place : view.ccc->hands) {
      if (shows(place)) return place->cursorCard;
    }
  }
  return nullptr;
}

Handle<Node> InputMythPlace(GameView& view) {
  // The controller's own place comes first; the screen's is used only when there is no controller
  // or it has no myth place.
  if (view.ccc && view.ccc->myth) return view.ccc->myth->GetNode();
  return view.mythPlace ? view.mythPlace->GetNode() : nullptr;
}

void OnCardRemoved(GameView& view, int cardID) {
  if (view.ccc) view.ccc->OnCardRemoved(cardID);
}

void OnSuperDiscard(GameView& view, int fieldIndex) {
  if (view.ccc) view.ccc->OnSuperDiscard(fieldIndex);
}

void OnThreeDiscardTrick(GameView& view) {
  if (view.ccc) view.ccc->OnThreeDiscardTrick();
}

bool LoadArenaStarter(GameView& view) {
  // The callback may run after the screen has gone, so it captures a handle and tests it instead
  // of using the reference.
  const Handle<GameView> self = &view;
  ClientUtil::LoadScene<ArenaStarter>(
      "ArenaStarter",
      [self](Handle<ArenaStarter> starter) {
        if (self) self->arenaStarter = starter;
      },
      &view);
  return true;
}
Routine ShowArenaStarter(GameView& view, bool wait) {
  // Ends at once while no starter is held, so a call made before the load has finished shows
  // nothing.
  if (const Handle<ArenaStarter> starter = view.arenaStarter) co_await starter->Show(&view, wait);
}
void CloseArenaStarter(GameView& view) {
  if (view.arenaStarter) view.arenaStarter->Close();
  view.arenaStarter = nullptr;
}
Routine DropSelectableCards(GameView& view, Ref<GameMessage> message) {
  if (const Handle<ArenaCardsSelector> selector = view.arenaCardSelector)
    co_await selector->DropSelectableCards(message);
}
Routine ChooseExtraCard(GameView& view, Ref<GameMessage> message) {
  if (const Handle<ArenaCardsSelector> selector = view.arenaCardSelector) co_await selector->OnChoose(message);
}

// A card-candidate rule offers nothing when it starts: its first update deals the first page. The selector opens with
// the first rule that has cards on offer, queues the others, deals again on a redraw and goes on after a pick.
Routine OfferCardCandidates(GameView& view, Ref<GameMessage> message) {
  const auto rule = message->Get<Ref<ExtraComponent>>("ExtraComponent");
  Handle<ArenaCardsSelector> selector = view.arenaCardSelector;
  if (rule->GetState() == UpdateState::End) {
    // A pick has already taken its rule from the queue; a rule that ends otherwise leaves it here.
    const bool onOffer = selector && selector->currentId == rule->IDInBattle;
    // `onOffer` had to be worked out before this call, which takes the rule out of the selector.
    // Only the rule on show needs the closing step; one that was still queued just disappears.
    if (selector) selector->Forget(rule->IDInBattle);
    if (onOffer) co_await selector->OnEnd();
  } else if (rule->OfferedCards().Empty()) {
    co_return;
  } else if (!selector) {
    const Handle<Node> original = Resources::LoadTemplate("InBattlePopup/ArenaCardsSelector");
    // Without the template nothing is stored, so the rule's next message with cards tries again.
    if (!original) co_return;
    const Handle<Node> copy = Instantiate(original, view.GetNode());
    selector = copy->Get<ArenaCardsSelector>();
    // Stored before the first wait, so that a rule arriving while the selector opens joins this
    // one's queue instead of building a second selector.
    view.arenaCardSelector = selector;
    selector->Open(&view);
    // The offer closes on the arena's battle music, whichever battle it stands in.
    selector->Bind(view.master, Handle<GameView>(&view).As<BattleBoard>(), view.GetBGMClipName("Arena", false));
    // The rule must be in the queue before OnStart begins the offer.
    selector->Reserve(rule);
    co_await selector->OnStart();
  } else if (selector->Holds(rule->IDInBattle)) {
    // A further message from a rule already held brings its new cards. If rule 7 is held and rule
    // 9 arrives, 9 is only queued by the branch below; the next message of 7 comes here.
    selector->UpdateCandidateComponent(rule);
    co_await selector->OnEnd();
  } else {
    selector->Reserve(rule);
  }
  // Read from the view again, since the waits above may have changed it. Dropping a closed
  // selector makes the next rule with cards build a new one.
  if (view.arenaCardSelector && !view.arenaCardSelector->IsOpen()) view.arenaCardSelector = nullptr;
}
void ShowReservedReward(const Handle<RewardBar>& bar, int stage, const Dict& reward) {
  if (!bar) return;
  bar->SetActive(true);
  bar->ApplyReserved(stage, reward);
}

}  // namespace SequenceLinks
