#include "server/calls/deck_rules.h"

#include <unordered_map>

#include "base/scope_exit.h"
#include "battle/model/card_info.h"
#include "core/forbidden_words.h"
#include "core/record_copy.h"
#include "core/text_util.h"
#include "data/master/const_value.h"
#include "data/master/master_card_combination.h"
#include "data/master/master_equipment.h"
#include "data/master/master_guild_skill.h"
#include "data/master/master_rune.h"
#include "data/master/master_table.h"
#include "data/player/battle_setting.h"
#include "data/player/deck_slots.h"
#include "data/player/owned_items.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"

namespace {

constexpr size_t kLongestDeckName = 20;
constexpr int kEquipSlots = 7;
constexpr int kSecondPieceSlot = 6;  // holds a second piece of the type of the slot before it

constexpr const char* kInvalidDeck = "INVALID_DECK";

int EquipTypeOfSlot(int slot) { return slot == kSecondPieceSlot ? kSecondPieceSlot - 1 : slot; }

// The deck's cards and its myth card by id, each the first card of that id in the collection as GetCardInfo finds it,
// found in one walk of the collection instead of one for each card.
class DeckCards {
 public:
  DeckCards(const UserInfo& user, const BattleSetting& deck) {
    for (const int id : deck.CardList) byId_.emplace(id, nullptr);
    if (deck.MythCard > 0) byId_.emplace(deck.MythCard, nullptr);
    size_t left = byId_.size();
    for (const Ref<CardInfo>& card : user.allCards.Items()) {
      if (left == 0) break;
      const auto found = byId_.find(card->ID);
      if (found != byId_.end() && !found->second) {
        found->second = card;
        --left;
      }
    }
  }
  Ref<CardInfo> Of(int id) const {
    const auto found = byId_.find(id);
    return found == byId_.end() ? nullptr : found->second;
  }

 private:
  std::unordered_map<int, Ref<CardInfo>> byId_;
};

void CheckCards(CloudCall& call, const DeckCards& cards, const BattleSetting& deck, BattleSetting& kept) {
  call.Require(deck.CardList.Count() == DECK_SLOT_COUNT, kInvalidDeck);
  kept.CardTrSkillIdxList.Clear();
  for (int slot = 0; slot < DECK_SLOT_COUNT; ++slot) {
    const int id = deck.CardList[slot];
    if (id == BattleSetting::kEmptySlot) continue;
    const Ref<CardInfo> card = cards.Of(id);
    call.Require(card && deck.CardList.IndexOf(id) == slot, "INVALID_DECK_CARD");
    const int trSlot = deck.GetCardTrSkillIdx(id);
    call.Require(trSlot == 0 || (trSlot > 0 && !card->TrSlotIsLocked(trSlot) && card->GetTrSkill(trSlot)),
                 "TR_SKILL_SLOT_LOCKED");
    call.Require(FitsSlot(*card, slot, trSlot), "INVALID_DECK_SLOT");
    if (trSlot != 0) kept.CardTrSkillIdxList.Set(std::to_string(id), trSlot);
  }

  if (deck.MythCard > 0) {
    const Ref<CardInfo> myth = cards.Of(deck.MythCard);
    call.Require(myth && myth->tier() == MYTH_TIER, "INVALID_MYTH_CARD");
  } else {
    kept.MythCard = BattleSetting::kEmptySlot;
  }
}

void CheckEquipment(CloudCall& call, const UserInfo& user, const BattleSetting& deck) {
  call.Require(deck.EquippedItems.Count() == kEquipSlots, kInvalidDeck);
  for (int slot = 0; slot < kEquipSlots; ++slot) {
    const std::string& id = deck.EquippedItems[slot];
    if (id.empty()) continue;
    const List<Ref<EquipmentInfo>> pieces = user.GetEquips({id});
    const Ref<MasterEquipment> row = pieces[0] ? pieces[0]->GetMasterEquip() : nullptr;
    call.Require(row && row->EquipType == EquipTypeOfSlot(slot), "INVALID_DECK_EQUIPMENT");
    call.Require(deck.EquippedItems.IndexOf(id) == slot, "INVALID_DECK_EQUIPMENT");
  }
}

void CheckRunes(CloudCall& call, const UserInfo& user, BattleSetting& kept) {
  call.Require(kept.RuneSetting.Count() <= BattleSetting::kRuneSlots, kInvalidDeck);
  for (int slot = 0; slot < kept.RuneSetting.Count(); ++slot) {
    std::string& id = kept.RuneSetting[slot];
    if (Util::IsNullOrEmptyOrNone(id)) {
      id.clear();
      continue;
    }
    const Ref<RuneInfo> rune = user.GetRuneInfo(id);
    call.Require(rune != nullptr, "INVALID_DECK_RUNE");
    const Ref<MasterRune> master = rune->GetMasterRune();
    call.Require(master != nullptr, "INVALID_DECK_RUNE");
    // A permanent rune stands in one place; a collection rune and a rune of a few uses may stand in several, the places
    // beyond its uses left only forming no combination.
    call.Require(rune->IsCollectionRune() || master->UseCount > 0 || kept.RuneSetting.IndexOf(id) == slot,
                 "INVALID_DECK_RUNE");
    call.Require(!master->IsExpRune(), "ERR_EXP_RUNE");
  }
  while (kept.RuneSetting.Count() < BattleSetting::kRuneSlots) kept.RuneSetting.Add("");
}

void CheckGuildSkills(CloudCall& call, const UserInfo& user, const BattleSetting& deck) {
  for (int slot = 0; slot < deck.GuildSkills.Count(); ++slot) {
    const int id = deck.GuildSkills[slot];
    if (id == BattleSetting::kEmptySlot) continue;
    call.Require(slot < MasterTable::Const()->GuildSkillCount, kInvalidDeck);
    const Ref<MasterGuildSkill> row = FindByID(MasterTable::Instance().MasterGuildSkill, id);
    call.Require(row && row->Enabled && user.GetGuildSkillLevel(id) > 0 && deck.GuildSkills.IndexOf(id) == slot,
                 "INVALID_DECK_GUILD_SKILL");
  }
}

// A deck whose stats the over-cost rule takes away entirely cannot win anything. Its cost reads no card but the deck's
// own (the set-up costs each card of the deck; the allowance comes from the level, and from the skills of the deck,
// its runes, equipment and guild, and the collection's history), so it is worked out on the player with the collection
// narrowed to the deck's cards for the while: the same cost, whatever the collection.
void CheckCost(CloudCall& call, const DeckCards& owned, const Ref<BattleSetting>& deck) {
  const Ref<UserInfo> user = call.user();
  List<Ref<CardInfo>> cards;
  for (const int id : deck->CardList.Distinct()) {
    if (const Ref<CardInfo> card = owned.Of(id)) cards.Add(card);
  }
  if (deck->MythCard > 0 && !deck->CardList.Contains(deck->MythCard)) {
    if (const Ref<CardInfo> myth = owned.Of(deck->MythCard)) cards.Add(myth);
  }
  Ref<TotalUserStat> total;
  {
    std::swap(user->allCards, cards);
    const ScopeExit restore([&] { std::swap(user->allCards, cards); });
    deck->CalcTotalUserStat(user);
    total = deck->totalUserStat;  // held: the deck lets go of it on the next line
    deck->totalUserStat = nullptr;
  }
  call.Require(UserInfo::GetOverCostStatRatio(total->cost, total->totalCost) > 0, "WARNING_COST_EXCEEDED");
}

}  // namespace

Ref<BattleSetting> CheckedDeck(CloudCall& call, const Ref<BattleSetting>& deck) {
  const Ref<UserInfo> user = call.user();
  const Ref<BattleSetting> kept = Util::DeepCopy(deck);
  kept->totalUserStat = nullptr;
  CheckDeckName(call, deck->CardDeckName);
  const DeckCards cards(*user, *deck);
  CheckCards(call, cards, *deck, *kept);
  CheckEquipment(call, *user, *deck);
  CheckRunes(call, *user, *kept);
  CheckGuildSkills(call, *user, *deck);
  CheckCost(call, cards, kept);
  return kept;
}

void CheckDeckForBattle(CloudCall& call, const Ref<BattleSetting>& deck) {
  call.Require(!deck->CardList.Contains(BattleSetting::kEmptySlot), "DECK_NOT_FULL");
  CheckedDeck(call, deck);
}

void CheckDeckName(CloudCall& call, const std::string& name) {
  call.Require(Text::ToCodePoints(name).size() <= kLongestDeckName, "DECK_NAME_TOO_LONG");
  call.Require(!ClientUtil::ContainsForbiddenWord(name, ClientUtil::ForbiddenWordType::Name), "DECK_NAME_FORBIDDEN");
}

List<int> CheckedMastery(CloudCall& call, int level) {
  const List<int> levels = call.params.Ints("Mastery");
  const List<MasteryType> types = EnumValues<MasteryType>();
  if (levels.Count() != types.Count()) Parameters::Refuse("Mastery", "one level for each mastery type");
  constexpr int kOrdinary = 8;
  int ordinary = 0;
  int base = 0;
  UserBase budget;
  budget.Level = level;
  for (int index = 0; index < levels.Count(); ++index) {
    const std::string type(EnumName(types[index]));
    const auto rowAt = [&](int level) {
      return MasterTable::Instance().MasterMastery.Find(
          [&](const auto& row) { return row->Type == type && row->Level == level; });
    };
    if (levels[index] < 0 || (levels[index] > 0 && !rowAt(levels[index])))
      Parameters::Refuse("Mastery", "levels that the mastery table has");
    for (int passed = 0; passed < levels[index]; ++passed) {
      const Ref<MasterCardCombination> row = rowAt(passed);
      call.Require(row && row->Upgradable, "MASTERY_LEVEL_CLOSED");
      call.Require(level >= row->ReqUserLevelToNextLevel, "MASTERY_USER_LEVEL");
    }
    (index < kOrdinary ? ordinary : base) += levels[index];
  }
  call.Require(ordinary <= budget.GetTotalMasteryStat() && base <= budget.GetTotalBaseMasteryStat(),
               "NOT_ENOUGH_MASTERY_POINT");
  return levels;
}
