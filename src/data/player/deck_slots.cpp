/*
 * Judges a card for a slot by briefly switching its transcendence skill.
 */
#include "data/player/deck_slots.h"

#include "battle/model/card_info.h"

bool FitsSlot(CardInfo& card, int slot, int trSlot) {
  const int own = card.GetCurTrSkillIdx();
  if (trSlot != own) card.UpdateBasicInfo(trSlot);
  const bool fits = card.tier() < MYTH_TIER && !card.CheckInvalidCardIndex(slot);
  // Restores the caller's own card, so it must follow the check.
  if (trSlot != own) card.UpdateBasicInfo(own);
  return fits;
}
