#include "battle/engine/three_card_pick.h"
#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "data/master/expedition_rules.h"
#include "data/master/general_reward.h"
#include "data/master/master_outpost.h"
#include "data/master/master_rune.h"
#include "data/master/outpost_rules.h"
#include "data/master/rank_reward_data.h"
#include "data/player/battle_setting.h"
#include "data/player/expedition_records.h"
#include "server/accounts/secrets.h"
#include "server/calls/cloud_call.h"
#include "server/calls/mode_battle.h"
#include "server/calls/wallet.h"
#include "server/players/player_records.h"

// The expeditions send a deck away and pay for the time it is gone, by the server's clock alone.
//
// The free expedition gathers from its start: gold and card experience by the hour, and the drops that the server drew
// for each hour when it started, up to a cap. "FreeExpeditionEnd" pays what has gathered, through a pick of three cards
// of the deck as a won battle does, and starts the next one at once. The timed expedition is bought with stamina for a
// chosen length and pays once it is back.

namespace {

constexpr int kMinutesPerHour = 60;
constexpr int kChanceScale = 1'000'000;
constexpr int kRuneLevelLift = 3;  // what a drop's rune may lie above the chapter count's standard

bool Chance(double chance) { return Secrets::RandomBelow(kChanceScale) < chance * kChanceScale; }

// One of the runes that a drop may be: enabled, drawn by summons, not for experience, and of a requirement level the
// chapter count allows. Nothing when there is none.
Ref<GeneralReward> DrawRune(const MasterFreeExpeditionReward& row) {
  const int highest = std::min(row.LevelStandard + kRuneLevelLift, row.MaxRuneLevel);
  const List<Ref<MasterRune>> runes = MasterTable::Instance().MasterRune.Where([&](const Ref<MasterRune>& rune) {
    return rune && rune->Enabled && rune->Gachable && !rune->IsExpRune() && rune->ReqLv <= highest;
  });
  if (runes.Empty()) return nullptr;
  return New<GeneralReward>("Rune", runes[Secrets::RandomBelow(runes.Count())]->ID);
}

// The drops of each hour up to the cap, drawn once when the expedition starts: an item of the row whose amount is
// below one is that hour's chance of one of it. Every hour has its entry, empty or not.
Dict DrawRewardsByTime(const MasterFreeExpeditionReward& row) {
  Dict byTime;
  const int hours = MasterTable::Const()->FreeExpeditionData->MaxRewardMinutes / kMinutesPerHour;
  for (int hour = 1; hour <= hours; ++hour) {
    List<Value> drops;
    for (const Dict& item : row.Items) {
      const double amount = item.GetOr("ItemAmount", 0).To<double>();
      if (amount <= 0 || amount >= 1 || !Chance(amount)) continue;
      const std::string type = item.GetOr("ItemType").ToString();
      const Ref<GeneralReward> drop = type == "RandomRune" ? DrawRune(row) : New<GeneralReward>(type, 1);
      if (drop) drops.Add(PlayerRecords::FullForm(*drop));
    }
    byTime.Set(ToText(hour * kMinutesPerHour), drops);
  }
  return byTime;
}

// A new free expedition from now with the deck of `deckIndex`, as the player's deck stands.
void StartFreeExpedition(CloudCall& call, int deckIndex) {
  const Ref<UserInfo> user = call.user();
  call.Require(user->BattleSetting.HasIndex(deckIndex), "INVALID_DECK");
  const Ref<BattleSetting> deck = Util::DeepCopy(user->BattleSetting[deckIndex]);
  const auto expedition = New<FreeExpeditionInfo>();
  expedition->StartTime = call.now;
  expedition->BattleSettingIndex = deckIndex;
  expedition->BattleSetting = deck;
  expedition->ClearChapterCount = user->GetClearChapterCount();
  expedition->CombinationValues = DeckCombinationValues(*deck);
  expedition->PreDefinedThreeCards = DealThreeCards(deck->CardList.Count());
  expedition->RewardsByTime = DrawRewardsByTime(*expedition->GetFreeExpeditionRewardData());
  user->FreeExpeditionInfo = expedition;
}

// The pick's cards after the player's swaps, and what their combination multiplies.
struct Picked {
  List<Ref<CardInfo>> cards;
  float multiplier = 1;
};

Picked Pick(CloudCall& call, const BattleSetting& deck, const List<int>& dealt, const List<double>& baseMultiplier,
            int price) {
  const List<int> places = SwapThreeCards(call, dealt, deck.CardList.Count(), price);
  Picked picked{.multiplier = std::max(ThreeCardPickRules::MultiplierOfPlaces(baseMultiplier, places), 1.0f)};
  for (const int place : places) {
    if (const Ref<CardInfo> card = call.user()->GetCardInfo(deck.CardList.GetOr(place, -1))) picked.cards.Add(card);
  }
  return picked;
}

// Pays gold and card experience by the pick's multiplier, the experience to the pick's cards, and the rest as it is.
void Pay(CloudCall& call, const Picked& picked, int gold, int cardExp, const List<Ref<GeneralReward>>& drops) {
  const int paidGold = OutpostRules::PaidAmount(gold, 1, picked.multiplier);
  const int paidExp = OutpostRules::PaidAmount(cardExp, 1, picked.multiplier);
  TrainCards(call, picked.cards, paidExp);
  List<Value> rewards;
  if (paidGold > 0) rewards.Add(Grant(call, GeneralReward("Gold", paidGold), "BasicReward"));
  rewards.AddRange(Grant(call, drops));
  call.reply.Set("CardExp", paidExp);
  call.reply.Set("CardExpMultiplier", static_cast<double>(picked.multiplier));
  call.reply.Set("MulliganCard",
                 picked.cards.Select([](const Ref<CardInfo>& card) { return Value(PlayerRecords::FullForm(*card)); }));
  call.reply.Set("Rewards", rewards);
}

int AmountOf(const List<Ref<GeneralReward>>& rewards, const std::string& type) {
  const Ref<GeneralReward> found =
      rewards.Find([&](const Ref<GeneralReward>& reward) { return reward->RewardType == type; });
  return found ? found->RewardValue : 0;
}

}  // namespace

// The first tap on the expedition's token: the player's first free expedition, with their first deck. A player who
// has one already keeps it.
CLOUD_FUNCTION(InitFreeExpedition) {
  const Ref<FreeExpeditionInfo> held = call.user()->FreeExpeditionInfo;
  if (held && !held->RewardsByTime.Empty()) return;
  StartFreeExpedition(call, 0);
}

// Pays what the free expedition has gathered by now, once its shortest time has passed, and starts the next one: with
// the deck of "SaveBattleSettingIndex", or again with the expedition's own deck index when it is -1.
CLOUD_FUNCTION(FreeExpeditionEnd) {
  const Ref<UserInfo> user = call.user();
  const int saveIndex = call.params.Has("SaveBattleSettingIndex") ? call.params.Int("SaveBattleSettingIndex") : -1;

  const Ref<FreeExpeditionInfo> expedition = user->FreeExpeditionInfo;
  call.Require(expedition && !expedition->RewardsByTime.Empty() && expedition->BattleSetting, "NO_EXPEDITION");
  const Ref<FreeExpeditionData> pace = MasterTable::Const()->FreeExpeditionData;
  call.Require(call.now >= expedition->StartTime.AddMinutes(pace->MinRewardMinutes), "EXPEDITION_NOT_READY");
  call.Require(saveIndex == -1 || user->BattleSetting.HasIndex(saveIndex), "INVALID_DECK");

  const TimeSpan gathered = ExpeditionRules::FreeExpeditionTime(expedition->StartTime, call.now);
  const List<Ref<GeneralReward>> rewards = expedition->GetAcquirableRewards(gathered);
  const int gold = AmountOf(rewards, "Gold");
  const Picked picked = Pick(call, *expedition->BattleSetting, expedition->PreDefinedThreeCards,
                             expedition->GetBaseMultiplier(), ExpeditionRules::FreeExpeditionSwapPrice(gold));
  const List<Ref<GeneralReward>> drops = rewards.Where(
      [](const Ref<GeneralReward>& reward) { return reward->RewardType != "Gold" && reward->RewardType != "CardExp"; });
  Pay(call, picked, gold, AmountOf(rewards, "CardExp"), drops);

  StartFreeExpedition(call, saveIndex == -1 ? expedition->BattleSettingIndex : saveIndex);
}

// Sends a deck on a timed expedition to a chapter held with three stars at the level, for the stamina and the time
// that the slider's share asks.
CLOUD_FUNCTION(ExpeditionStart) {
  const Ref<UserInfo> user = call.user();
  const Ref<MasterOutpost> chapter = call.RowOf(MasterTable::Instance().MasterOutpost, "ChapterID");
  const int hardLevel = call.params.Index("HardLevel", OutpostRules::kHighestHardLevel + 1);
  const int deckIndex = call.params.Index("BattleSettingIndex", user->BattleSetting.Count());
  const double share = call.params.Number("StaminaRatio");
  if (!(share >= 0 && share <= 1)) Parameters::Refuse("StaminaRatio", "a share from 0 to 1");

  const Ref<ExpeditionInfo> held = user->ExpeditionInfo;
  call.Require(!held || held->Rewarded, "EXPEDITION_RUNNING");
  call.Require(chapter->Enabled && !chapter->Dungeons.Empty(), "DUNGEON_LOCKED");
  call.Require(hardLevel == 0 || OutpostRules::HardLevelRow(hardLevel), "DUNGEON_LOCKED");
  call.Require(ExpeditionRules::IsThreeStarred(*user, *chapter, hardLevel), "REQ_THREE_STAR");

  const int base = ExpeditionRules::BaseStamina(*chapter, hardLevel);
  const int use = ExpeditionRules::UseStamina(share, base);
  Charge(call, "Stamina", use);
  const Ref<BattleSetting> deck = Util::DeepCopy(user->BattleSetting[deckIndex]);
  const auto expedition = New<ExpeditionInfo>();
  expedition->ChapterID = chapter->ID;
  expedition->HardLevel = hardLevel;
  expedition->Duration = ExpeditionRules::DurationMinutes(share);
  expedition->DungeonStamina = base;
  expedition->UseStamina = use;
  expedition->BattleSettingIndex = deckIndex;
  expedition->BattleSetting = deck;
  expedition->CombinationValues = DeckCombinationValues(*deck);
  expedition->PreDefinedThreeCards = DealThreeCards(deck->CardList.Count());
  user->ExpeditionInfo = expedition;
  user->ExpeditionStartedAt = call.now;
  AddUserExp(*user, use);
}

// Pays a timed expedition that is back: the chapter's base gold and card experience at the level, by the rate of the
// stamina spent, through the pick.
CLOUD_FUNCTION(ExpeditionEnd) {
  const Ref<UserInfo> user = call.user();
  const Ref<ExpeditionInfo> expedition = user->ExpeditionInfo;
  call.Require(expedition && !expedition->Rewarded && expedition->BattleSetting, "NO_EXPEDITION");
  call.Require(call.now >= user->ExpeditionStartedAt.AddMinutes(expedition->Duration), "EXPEDITION_NOT_READY");

  const Ref<MasterOutpost> chapter = MasterTable::Instance().MasterOutpost[expedition->ChapterID];
  const double ratio = ExpeditionRules::RewardRatio(expedition->UseStamina, expedition->DungeonStamina);
  const int gold = FloorToInt(ratio * ExpeditionRules::BaseGold(*chapter, expedition->HardLevel));
  const int cardExp = FloorToInt(ratio * ExpeditionRules::BaseCardExp(*chapter, expedition->HardLevel));
  const Picked picked = Pick(call, *expedition->BattleSetting, expedition->PreDefinedThreeCards,
                             expedition->GetBaseMultiplier(), OutpostRules::PickSwapPrice(expedition->DungeonStamina));
  Pay(call, picked, gold, cardExp, {});
  expedition->Rewarded = true;
}
