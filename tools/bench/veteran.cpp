/*
 * Pads a player's collection in place, cloning cards from the ones already owned and building
 * runes and equipment from field dictionaries.
 */
#include "bench/veteran.h"

#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "data/player/owned_items.h"
#include "data/player/user_info.h"

void MakeVeteran(UserInfo& user, int cards) {
  while (user.allCards.Count() < cards) {
    // The source cycles through the first DECK_SLOT_COUNT cards, so the player must own those
    // beforehand.
    const auto card = Clone(user.allCards[user.allCards.Count() % DECK_SLOT_COUNT]);
    card->ID = user.allCards.Count();
    card->objectId = Format("card{0:D8}", card->ID);
    card->Level = card->Exp = card->CurrentExp = card->HeroPiece = 15;
    user.allCards.Add(card);
  }
  // Adds cards / 2 runes on each call, while the loops for cards and equipment top up to a total.
  for (int i = 0; i < cards / 2; ++i) {
    const Dict rune{
        {"objectId", Format("rune{0:D8}", i)}, {"MasterID", 1}, {"Count", 3}, {"createdAt", user.createdAt}};
    user.allRunes.Add(Util::RecordFrom<RuneInfo>(rune));
  }
  while (user.allEquipItems.Count() < cards / 4) {
    const Dict piece{{"objectId", Format("gear{0:D8}", user.allEquipItems.Count())},
                     {"MasterID", 1},
                     {"Level", 9},
                     {"AdditionalAbility", List<int>{1, 2}}};
    user.allEquipItems.Add(Util::RecordFrom<EquipmentInfo>(piece));
  }
}
