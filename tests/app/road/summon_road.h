#pragma once

#include "app/live_game.h"
#include "platform/scene/node.h"

class CardGachaGetView;
class UIListItemGachaCard;

// A player summons by touch against a real server process; nothing on the road may be left for later.
class SummonRoadTest : public LiveGameTest {
 protected:
  SummonRoadTest();

  void Tap(const std::string& target) override;
  static Handle<CardGachaGetView> Reveal();
  // A touch and its release at a point of the screen, as on a card.
  void TapAt(Vec2 point);
  static Vec2 OnScreen(const Handle<Node>& node);
  // Waits until the reveal's cards lie face down in their places.
  List<Handle<UIListItemGachaCard>> LaidOut(int count);
  // Plays the reveal to its end: every card a touch turns, each card shown alone dismissed, each pop-up closed.
  void PlayReveal(const std::string& which);
  // The copies' hero-piece marks of the reveal lie on none of the table's masteries below the cards.
  void ExpectMarksClearOfTheMasteries(const std::string& where);
  // The hub's summon ticker shows a line, as another player's summon makes it.
  void ShowATickerLine();
  // What each drawn card shows (the card, its marks and words) lies on no other card's, nor on the guarantee's
  // counters, and the counters lie clear of the ticker's words.
  void ExpectRowsClearOfOneAnotherAndOfTheCounters(const std::string& where);

  List<std::string> rewardWords;  // every text of the pop-ups the last reveal showed
};
