/*
 * Reads raid rewards by place and finds the card that belongs to a boss's character.
 */
#include "data/master/master_raid.h"

#include "data/master/master_card.h"
#include "data/master/master_monster.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"

int MasterRaid::AtPlace(const List<int>& byPlace, int place) {
  if (byPlace.Empty() || place < 1) return 0;
  // Places past the end use the last entry: with three entries, place 5 is cut to 3 and reads
  // index 2.
  return byPlace[std::min(place, byPlace.Count()) - 1];
}

int RaidTrPieceCardID(const MasterMonster& boss) {
  const Ref<MasterCard> card = FindRow(MasterTable::Instance().MasterCard,
                                       [&](const MasterCard& row) { return row.CharacterID == boss.CharacterID; });
  return card ? card->ID : -1;
}
