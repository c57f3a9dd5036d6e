#include "battle/model/card_info.h"
#include "core/json_binding.h"
#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_rune.h"
#include "data/master/master_table.h"
#include "data/player/battle_setting.h"
#include "data/player/owned_items.h"
#include "data/player/user_info.h"
#include "server/calls/card_answers.h"
#include "server/calls/cloud_call.h"
#include "server/calls/deck_rules.h"
#include "server/calls/wallet.h"

// Myth cards: the one a deck brings, the card of the player's choice once the myth counter is full, and the enchant by
// runes whose first of each server day is free.

namespace {

// The enchant panel's feed slots.
constexpr int kMythEnchantSlots = 6;

bool WornByADeck(const UserInfo& user, const std::string& runeID) {
  return user.BattleSetting.Any([&](const Ref<BattleSetting>& deck) { return deck->RuneSetting.Contains(runeID); });
}

}  // namespace

CLOUD_FUNCTION(ClaimMythCard) {
  const Ref<MasterCard> master = FindByID(MasterTable::Instance().MasterCard, call.params.Int("ID"));
  // Every drawable myth card is offered for a full counter, as the summon page lists them.
  if (!master || !master->Gachable || master->Tier != MYTH_TIER) {
    Parameters::Refuse("ID", "the ID of a myth card that can be drawn");
  }
  UserInfo& user = *call.user();
  const int full = MasterTable::Const()->MaxMythGachaCounter;
  call.Require(full > 0 && user.MythGachaCounter >= full, "NOT_ENOUGH_MYTH_COUNTER");
  user.MythGachaCounter -= full;
  call.reply.Set("Rewards", List<Value>{Value(Grant(call, GeneralReward("Card", master->ID)))});
}

// A deck's myth card, through the same rules as every deck: -1 for none.
CLOUD_FUNCTION(SaveMythCard) {
  auto& decks = call.user()->BattleSetting;
  Ref<BattleSetting>& target = decks[call.params.Index("BattleSettingIndex", decks.Count())];
  const int id = call.params.Int("CardID");
  if (id >= 0) {
    const Ref<CardInfo> card = call.OwnedCard("CardID");
    call.Require(card->tier() == MYTH_TIER, "NOT_MYTH_CARD");
  }
  const Ref<BattleSetting> next = Util::DeepCopy(target);
  next->MythCard = id < 0 ? BattleSetting::kEmptySlot : id;
  target = CheckedDeck(call, next);
  call.reply.Set("BattleSetting", Value(target));
}

// Runes worn by no deck and not artificial feed a myth card up to the top of its grade. A rune not yet in the
// collection may be fed too: the screen warns before the last copies of one go. The first enchant of a card on a
// server day is free; each further one that day costs more diamonds.
CLOUD_FUNCTION(EnchantMyth) {
  const Ref<CardInfo> card = call.OwnedCard("UserCardID");
  if (call.params.Text("CardObjectID", 64) != card->objectId) {
    Parameters::Refuse("CardObjectID", "the id of the card that UserCardID names");
  }
  UserInfo& user = *call.user();
  const List<std::string> ids = call.params.Texts("Runes");

  call.Require(card->tier() == MYTH_TIER, "NOT_MYTH_CARD");
  call.Require(!ids.Empty() && ids.Count() <= kMythEnchantSlots, "NO_RUNE_SELECTED");
  int64_t fed = 0;
  for (int index = 0; index < ids.Count(); ++index) {
    call.Require(ids.IndexOf(ids[index]) == index, "RUNE_TWICE");
    const Ref<RuneInfo> rune = user.GetRuneInfo(ids[index]);
    call.Require(rune != nullptr, "RUNE_NOT_OWNED");
    const Ref<MasterRune> master = rune->GetMasterRune();
    call.Require(!master->IsArtificialRune() && !WornByADeck(user, ids[index]), "RUNE_IN_USE");
    fed += master->Exp;
  }
  const int room = card->GetAccExp(card->maxLevel()) - card->exp() - 1;
  call.Require(room > 0, "MYTH_CARD_FULL_EXP");

  const int price = card->GetEnchantMythPrice(call.now);  // the day that the count below is kept by
  if (price > 0) Charge(call, "Cash", price);
  card->LastEnchantCount = card->LastEnchantDate.Date() == call.now.Date() ? card->LastEnchantCount + 1 : 1;
  card->LastEnchantDate = call.now;

  const int total = card->exp() + static_cast<int>(std::min<int64_t>(fed, room));
  card->SetLevel(std::min(card->GetLevelFromExp(total), card->maxLevel()));
  card->SetCurrentExp(total - card->GetAccExp(card->level() - 1));
  user.DeleteRune(ids);
  call.reply.Set("UserCardInfo", CardValue(card));
}
