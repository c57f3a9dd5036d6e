#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "data/master/master_card_combination.h"
#include "data/master/master_table.h"
#include "data/player/battle_setting.h"
#include "server/calls/cloud_call.h"
#include "server/calls/deck_rules.h"
#include "server/calls/wallet.h"
#include "server/players/player_records.h"

// A purchase and a swap say what the game believed of the presets: a screen that is behind them is refused.

namespace {

List<Ref<BattleSetting>>& Decks(CloudCall& call) { return call.user()->BattleSetting; }

Ref<BattleSetting>& DeckAt(CloudCall& call, std::string_view parameter) {
  auto& decks = Decks(call);
  return decks[call.params.Index(parameter, decks.Count())];
}

// What a preset holds goes to another; the place keeps its name, looks and mastery points.
void PutContents(CloudCall& call, Ref<BattleSetting>& place, const Ref<BattleSetting>& contents) {
  const Ref<BattleSetting> next = Util::DeepCopy(contents);
  next->CardDeckName = place->CardDeckName;
  next->UISkinID = place->UISkinID;
  next->CardBackID = place->CardBackID;
  next->Mastery = place->Mastery;
  place = CheckedDeck(call, next);
}

int MasterySlots() { return EnumValues<MasteryType>().Count(); }

}  // namespace

// "BattleSettingCount" is the number of presets that the game knows of.
CLOUD_FUNCTION(AddBattleSetting) {
  auto& decks = Decks(call);
  if (call.params.Has("BattleSettingCount")) {
    call.Require(call.params.Int("BattleSettingCount") == decks.Count(), "DECK_LIST_CHANGED");
  }
  const List<int>& prices = MasterTable::Const()->BattleSettingUnlockPrice;
  call.Require(decks.Count() < prices.Count(), "DECK_PRESET_FULL");
  Charge(call, "Cash", prices[decks.Count()]);
  decks.Add(BattleSetting::NewEmpty(MasterySlots()));
}

// Loads one preset into another.
CLOUD_FUNCTION(CopyBattleSetting) {
  const Ref<BattleSetting> original = DeckAt(call, "Original");
  Ref<BattleSetting>& target = DeckAt(call, "Target");
  call.Require(original != target, "Same_Page");
  PutContents(call, target, original);
}

// "Deck1Fingerprint" is what the game believed the first to hold.
CLOUD_FUNCTION(SwapBattleSetting) {
  Ref<BattleSetting>& first = DeckAt(call, "Deck1");
  Ref<BattleSetting>& second = DeckAt(call, "Deck2");
  call.Require(first != second, "Same_Page");
  if (call.params.Has("Deck1Fingerprint") && call.params.Text("Deck1Fingerprint") != first->Fingerprint()) {
    call.Decline("DECK_LIST_CHANGED");
  }
  std::swap(first, second);
}

// A reset preset is a new one that keeps its looks.
CLOUD_FUNCTION(ResetBattleSetting) {
  Ref<BattleSetting>& target = DeckAt(call, "TargetIndex");
  const Ref<BattleSetting> empty = BattleSetting::NewEmpty(MasterySlots());
  empty->UISkinID = target->UISkinID;
  empty->CardBackID = target->CardBackID;
  target = empty;
}

// A preset made elsewhere, from a deck code or a copied deck.
CLOUD_FUNCTION(SaveBattleSetting) {
  Ref<BattleSetting>& target = DeckAt(call, "TargetIndex");
  PutContents(call, target, call.params.Json<Ref<BattleSetting>>("TargetBS"));
}

// The deck editor's cards, myth card and transcendence choices.
CLOUD_FUNCTION(SaveCardList) {
  Ref<BattleSetting>& target = DeckAt(call, "BattleSettingIndex");
  const Ref<BattleSetting> next = Util::DeepCopy(target);
  next->CardList = call.params.Ints("CardList");
  next->MythCard = call.params.Int("MythCard");
  next->CardTrSkillIdxList = call.params.Has("CardTrSkillIdxList") ? call.params.Entries("CardTrSkillIdxList") : Dict();
  target = CheckedDeck(call, next);
  // The rules refuse a misplaced card rather than move it, so no saved deck holds one.
  call.reply.Set("InvalidIndexCardInfo", List<Value>{});
  call.reply.Set("BattleSetting", Value(target));
}

// An empty name gives the deck its default one back.
CLOUD_FUNCTION(SaveCardDeckName) {
  const Ref<BattleSetting> deck = DeckAt(call, "BattleSettingIndex");
  const std::string name = call.params.Text("CardDeckName");
  CheckDeckName(call, name);
  deck->CardDeckName = name;
}
