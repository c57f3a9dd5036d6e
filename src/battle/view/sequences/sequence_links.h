#pragma once

#include "battle/view/scene/game_view.h"

// What the battle's sequences share: side-by-side children, the views a message names, and what they ask of the card
// places, the input controller, the reward bars and the arena's start panel and card selector. The arena's candidate
// selector is not built yet; its calls say so.
namespace SequenceLinks {

// Plays the message's children side by side: a child that may run alongside the others is started, followed by a
// wait of 0.1 s; any other is played to its end. Then the children are emptied and the started ones waited for, in
// the order they started. With `settleBeforeSerial` every started child is waited for before a child that may not run
// alongside the others begins.
Routine PlaySideBySide(GameView& view, Ref<GameMessage> parent, bool settleBeforeSerial);

// A point drawn uniformly from the unit disc, from the screen's own random source: playing a battle never draws from
// the battle's generator.
Vec2 RandomInDisc();

// The views that a message names; a missing one is a fault of the message, which stops its routine.
Handle<CardViewer> CardOf(const GameView& view, int cardID);
Handle<MonsterViewer> MonsterOf(const GameView& view, int monsterID);

// Whether `text` names something: neither empty nor "none" in any letter case.
bool Names(const std::string& text);

// The card places.
void InitHandPlace(GameView& view, const Handle<Node>& place, int index);
void SeatCard(const Handle<Node>& place, const Handle<CardViewer>& card, bool move, int finalSortOrder);
void UpdateBindMark(GameView& view, int placeIndex, int turnsToUnlock);  // an index of `cardPlaces`
Handle<Node> FieldPlaceNode(GameView& view, int index);
// The cursor card of the field place, or of the hand place, that shows the card; empty if none does.
Handle<CardViewer> FindCursorCard(GameView& view, int cardID, bool amongField);

// The input controller.
Handle<Node> InputMythPlace(GameView& view);  // the controller's myth place
void OnCardRemoved(GameView& view, int cardID);
void OnSuperDiscard(GameView& view, int fieldIndex);
void OnThreeDiscardTrick(GameView& view);

// The arena. LoadArenaStarter is false when the panel cannot be loaded; it sets `arenaStarter` once bound.
bool LoadArenaStarter(GameView& view);
Routine ShowArenaStarter(GameView& view, bool wait);
void CloseArenaStarter(GameView& view);
Routine DropSelectableCards(GameView& view, Ref<GameMessage> message);
Routine ChooseExtraCard(GameView& view, Ref<GameMessage> message);
// A message of a card-candidate rule: opens, deals again or ends the offer of `arenaCardSelector`.
Routine OfferCardCandidates(GameView& view, Ref<GameMessage> message);
// Shows the bar with the reward reserved for the stage.
void ShowReservedReward(const Handle<RewardBar>& bar, int stage, const Dict& reward);

}  // namespace SequenceLinks
