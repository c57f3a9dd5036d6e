/*
 * Builds the first state of a player in memory: a collection dealt from the master data, one deck
 * that fills every slot, starter equipment and the opening values of the profile. The deck is made
 * first, because the user's fields below it take the deck and its first card. The further fields
 * handed in are laid over the result last.
 */
#include "server/players/new_player.h"

#include "battle/model/card_info.h"
#include "core/json_binding.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/master_card_combination.h"
#include "data/master/master_equipment.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "server/calls/wallet.h"

namespace {

constexpr int kDefaultUISkin = 4;
constexpr int kDefaultCardBack = 0;
constexpr int kRunePositions = 3;
constexpr int kStarterEquipTypes[] = {0, 1};  // the game asks before each battle while one of these slots is empty

// A slot is the card's attribute times JOB_COUNT plus its job, so attribute 2 and job 1 give 2 *
// JOB_COUNT + 1. Cards of MYTH_TIER or above and wild cards get -1, which sends them to the
// spares.
int DeckSlotOf(int masterCardID) {
  const auto card = CardInfo::CreateMockCardInfo(-1, masterCardID, 1, 0);
  const int slot = static_cast<int>(card->atb) * JOB_COUNT + static_cast<int>(card->job);
  const bool fits = card->tier() < MYTH_TIER && !card->IsWildCard() && slot >= 0 && slot < DECK_SLOT_COUNT;
  return fits ? slot : -1;
}

// The cards of the deck come first, so that each one's ID is its slot: the tutorial counts on that.
List<int> DealStartingCards(UserInfo& user) {
  List<int> bySlot = List<int>::Filled(DECK_SLOT_COUNT, -1);
  List<int> spare;
  for (const int masterID : MasterTable::Const()->StartUserCards) {
    const int slot = DeckSlotOf(masterID);
    // The first card listed for a slot takes it; a later one for the same slot becomes a spare.
    if (slot >= 0 && bySlot[slot] < 0) {
      bySlot[slot] = masterID;
    } else {
      spare.Add(masterID);
    }
  }
  // Checked before any card is added, so a gap in the master data leaves the user without a
  // half-dealt collection.
  if (bySlot.Contains(-1)) throw KeyError(Format("StartUserCards has no card for deck slot {0}", bySlot.IndexOf(-1)));
  const List<int> cardIDs = bySlot.Select([&](int masterID) { return AddCard(user, masterID)->ID; });
  for (const int masterID : spare) AddCard(user, masterID);
  return cardIDs;
}

void EquipStarterPieces(UserInfo& user, BattleSetting& deck) {
  for (const int type : kStarterEquipTypes) {
    auto rows = RowsWhere(MasterTable::Instance().MasterEquipment,
                          [type](const MasterEquipment& row) { return row.Enabled && row.EquipType == type; });
    // The lowest tier comes first and is the one given. A type without enabled rows leaves its
    // slot as it was.
    rows.SortBy(&MasterEquipment::Tier);
    if (!rows.Empty()) deck.EquippedItems[type] = AddEquipment(user, rows[0]->ID)->objectId;
  }
}

}  // namespace

void SetUpNewPlayer(UserInfo& user, const Dict& extras) {
  const auto deck = New<BattleSetting>();
  deck->CardList = DealStartingCards(user);
  deck->Mastery = List<int>::Filled(EnumValues<MasteryType>().Count(), 0);
  deck->RuneSetting = List<std::string>::Filled(kRunePositions);
  deck->MythCard = -1;
  deck->CardBackID = kDefaultCardBack;
  deck->UISkinID = kDefaultUISkin;
  EquipStarterPieces(user, *deck);

  user.BattleSetting = {deck};
  user.Level = 1;
  user.Stamina = user.GetMaxStamina();
  user.LastStaminaSpent = user.LastMailFetch = Util::GetServerTime();
  user.RuneInvenSize = MasterTable::Const()->RuneInvenDefaultSize;
  user.RepresentCardID = deck->CardList[0];
  user.CardBackList = {kDefaultCardBack};
  user.UISkinList = {kDefaultUISkin};
  // Read last, so that a field named in the extras wins over the value set above.
  Util::ReadJson(ToJson(extras), user);
}
