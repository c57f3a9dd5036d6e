/*
 * Reads how far an arena run's deck is drafted and turns its heroes into cards that a battle can
 * use. The slot number carries the data through: it gives a hero its attribute and job, and it
 * also serves as the ID of the mock card built for that hero. StandingCards and PlayingUser both
 * build through SlotCard, so a hero gets the same attribute, job and skin either way.
 */
#include "data/player/arena_deck.h"

#include "battle/model/card_info.h"
#include "battle/model/enums.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/battle_setting.h"
#include "data/player/pvp_records.h"
#include "data/player/user_info.h"

namespace ArenaDeck {

bool Finished(const PvPArenaDeckInfo& run) {
  const auto tuning = MasterTable::Const();
  return run.Win >= tuning->PvPArenaMaxWin || run.Lose >= tuning->PvPArenaMaxLose;
}

bool Refilling(const PvPArenaDeckInfo& run) { return run.Deck.Contains(-1); }

int Filled(const PvPArenaDeckInfo& run) {
  return run.Deck.Count([](int id) { return id != -1; });
}

List<int> CoveredSlots(const PvPArenaDeckInfo& run) {
  List<int> slots;
  if (Refilling(run)) {
    for (int slot = 0; slot < run.Deck.Count(); ++slot) {
      if (run.Deck[slot] == -1) slots.Add(slot);
    }
  } else {
    // With no gap in the deck, its count is the next slot to fill: 6 entries give slots 6, 7 and
    // 8, and a full deck of 27 gives none.
    for (int slot = run.Deck.Count(); slot < std::min(run.Deck.Count() + kSlotsPerPick, kDeckSize); ++slot)
      slots.Add(slot);
  }
  return slots;
}

Ref<CardInfo> SlotCard(const UserInfo& owner, int slot, int masterCardID, int cardID) {
  // Null when the owner has no card of this hero, which then plays with skin 0.
  const Ref<CardInfo> own =
      owner.allCards.Find([&](const Ref<CardInfo>& card) { return card && card->MasterCardID == masterCardID; });
  const Ref<CardInfo> card =
      CardInfo::CreateMockCardInfo(cardID, masterCardID, -1, -1, true, false, own ? own->SkinID : 0);
  // Slot 14, for example, gives attribute 1 and job 5.
  card->atb = static_cast<CardAttribute>(slot / 9);
  card->job = static_cast<Job>(slot % 9);
  card->AtbOverride = std::string(EnumName(card->atb));  // what a battle built from the card reads
  card->JobOverride = std::string(EnumName(card->job));
  return card;
}

List<Ref<CardInfo>> StandingCards(const UserInfo& owner, const List<std::pair<int, int>>& placed) {
  List<Ref<CardInfo>> team;
  for (const auto& [slot, hero] : placed) team.Add(SlotCard(owner, slot, hero, slot));
  // Waits until the loop has built the whole team, since a hero's skill may count for one placed
  // later in the list.
  UserInfo::ApplyPreApplySkills(UserInfo::GetPreApplySkills(AsICardInfos(team)));
  return team;
}

List<std::pair<int, int>> Placed(const PvPArenaDeckInfo& run) {
  List<std::pair<int, int>> placed;
  for (int slot = 0; slot < run.Deck.Count(); ++slot) {
    if (run.Deck[slot] != -1) placed.Add({slot, run.Deck[slot]});
  }
  return placed;
}

Ref<UserInfo> PlayingUser(const UserInfo& owner, const PvPArenaDeckInfo& run) {
  const auto player = New<UserInfo>();
  player->objectId = owner.objectId;
  player->Nickname = owner.Nickname;
  player->Level = kPlayLevel;
  player->RepresentCard = owner.RepresentCard;
  const auto deck = New<BattleSetting>();
  deck->Mastery = run.Mastery;
  for (int slot = 0; slot < run.Deck.Count(); ++slot) {
    const int hero = run.Deck[slot];
    if (hero == -1) {
      // The free place keeps its entry so that an index in CardList stays the slot number; leaving
      // it out would shift the heroes behind it to other slots.
      deck->CardList.Add(BattleSetting::kEmptySlot);
      continue;
    }
    player->allCards.Add(SlotCard(owner, slot, hero, slot));
    // The same number as the card's ID above, which is how the deck refers to the card among the
    // player's.
    deck->CardList.Add(slot);
  }
  player->BattleSetting.Add(deck);
  return player;
}

}  // namespace ArenaDeck
