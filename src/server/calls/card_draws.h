#pragma once

#include "base/base.h"

struct CardGachaShop;
struct MasterCard;
struct UserInfo;

// The legend tier: the first that a guarantee promises.
inline constexpr int kGuaranteedTier = 3;

struct DrawnCard {
  Ref<MasterCard> card;
  bool guaranteed = false;  // the guarantee gave it, not the odds
  bool pickupDue = false;   // a legend that the pick-up guarantee made a picked-up card
};

// The cards of one draw of a card gacha, drawn with the server's own generator by exactly the tier odds that the gacha
// page shows (running events' changes included), evenly among the gacha's cards of the drawn tier. A tier of the odds
// that holds no card of this gacha gives up its share to the others. The guarantee counter of the gacha's kind is kept
// on `user`: the draw that reaches the goal without a legend since the last one gives a legend. A tier with picked-up
// cards gives them half its share; a pick-up gacha's legend is one of them once `PickupGuarenteeStandard` legends in a
// row were not. With `newToPlayer`, the draw is among the gacha's cards that `user` does not hold, while there is one:
// a tier of which the player holds every card gives up its share. Empty when the gacha holds no card at all.
List<DrawnCard> DrawCards(UserInfo& user, const CardGachaShop& shop, int count, bool newToPlayer = false);

// Adds the drawn cards to the collection, where one owned already pays its hero pieces instead, and gives each card as
// a reveal reads it: its "Plus" counts the copies before it, the one the player held first among them. A card new to
// the player comes with 0 and its second copy of the draw with 1; a held card with "Plus" p comes with p + 1, p + 2,
// and so on, as a selection's offer shows its cards before they are kept.
List<Value> AddDrawnCards(UserInfo& user, const List<int>& masterCardIDs);

// The chance of each tier in one draw of this gacha, without the guarantee: what `DrawCards` draws by.
List<double> CardTierOdds(const CardGachaShop& shop);
