#include "battle/engine/three_card_pick.h"
#include "battle/model/battle_user.h"
#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/dungeon_event_rules.h"
#include "data/master/general_reward.h"
#include "data/master/master_card_combination.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_monster_dungeon.h"
#include "data/master/master_outpost.h"
#include "data/master/monster_dungeon_rules.h"
#include "data/master/outpost_rules.h"
#include "data/player/battle_setting.h"
#include "data/player/expedition_records.h"
#include "data/player/mode_records.h"
#include "server/calls/cloud_call.h"
#include "server/calls/free_skips.h"
#include "server/calls/mode_battle.h"
#include "server/calls/wallet.h"
#include "server/players/player_records.h"

// A dungeon held with three stars may be cleared without its battle, and so may a cleared dungeon of an event that
// allows skip tickets while the event runs. "SkipStart" charges the stamina, the entries and the tickets of all the
// clears and deals the pick; "SkipEnd" takes the pick's swaps and pays. Between the two the skip waits in the player's
// SkipInfo, so that a game that was cut off shows it again.

namespace {

constexpr const char* kOutpost = "Outpost";
constexpr const char* kMonsterDungeon = "MonsterDungeon";
constexpr const char* kDungeonEvent = DungeonEventRules::kMode;
constexpr int kMostStars = 3;
constexpr int kPickedCards = 3;

bool IsPending(const UserInfo& user) { return user.SkipInfo && !user.SkipInfo->Mod.empty(); }

// What a skip of one dungeon of a mode costs and pays, and where its records are kept.
struct SkippedDungeon {
  int id = 0;
  int stamina = 0;      // of one clear, at the level of the skip
  int pickStamina = 0;  // what the price of the pick's swaps is reckoned from
  int gold = 0;         // of one clear, before the level's and the pick's multipliers
  int cardExp = 0;
  double levelMultiplier = 1;
  std::string starKey;    // the record of its stars; none for an event's, which have none
  List<int> siblings;     // the dungeons whose stars count together with its own
  std::string entryItem;  // what each clear spends besides stamina, and how much
  int entryCount = 0;
};

SkippedDungeon Describe(const UserInfo& user, const std::string& mod, int dungeonID, int hardLevel) {
  const MasterTable& tables = MasterTable::Instance();
  if (mod == kDungeonEvent) {
    const Ref<MasterDungeonEventDungeon> stage = tables.MasterDungeonEventDungeon[dungeonID];
    const DungeonEventRules::BasicReward basic = DungeonEventRules::BasicRewardOf(user, *stage);
    const Ref<MasterDungeonEvent> event = stage->GetMasterEvent();
    return {.id = stage->ID,
            .stamina = stage->Stamina,
            .pickStamina = stage->Stamina,
            .gold = basic.gold,
            .cardExp = basic.cardExp,
            .siblings = event ? event->Dungeons : List<int>(),
            .entryItem = stage->EnterUsingType,
            .entryCount = std::max(stage->EnterUsingValue, 0)};
  }
  if (mod == kMonsterDungeon) {
    const Ref<MasterMonsterDungeonDungeon> battle = tables.MasterMonsterDungeonDungeon[dungeonID];
    return {.id = battle->ID,
            .stamina = battle->Stamina,
            .pickStamina = battle->Stamina,
            .gold = battle->Gold,
            .cardExp = battle->CardExp,
            .starKey = kMonsterDungeon,
            .siblings = tables.MasterMonsterDungeon[battle->MonsterDungeonID]->Dungeons};
  }
  const Ref<MasterOutpostDungeon> dungeon = tables.MasterOutpostDungeon[dungeonID];
  return {.id = dungeon->ID,
          .stamina = OutpostRules::DungeonStamina(dungeon->ID, hardLevel),
          .pickStamina = dungeon->Stamina,
          .gold = dungeon->Gold,
          .cardExp = dungeon->CardExp,
          .levelMultiplier = OutpostRules::RewardMultiplier(*dungeon, hardLevel),
          .starKey = OutpostRules::RecordKey(hardLevel),
          .siblings = tables.MasterOutpost[dungeon->OutpostID]->Dungeons};
}

// The multiplier of the pick by the cards' places in the deck, with the deck's masteries as the skip holds them: what
// the pick showed the player.
float PickMultiplier(const SkipInfo& skip, const List<int>& places) {
  return std::max(ThreeCardPickRules::MultiplierOfPlaces(skip.GetBaseMultiplier(), places), 1.0f);
}

List<Value> FullForms(const List<Ref<CardInfo>>& cards) {
  return cards.Select([](const Ref<CardInfo>& card) { return Value(PlayerRecords::FullForm(*card)); });
}

// An event's dungeon is skipped only while its event runs, only where the event allows skip tickets, and only once the
// player has won it.
void RequireSkippableEventDungeon(CloudCall& call, int dungeonID) {
  const Ref<MasterDungeonEventDungeon> stage = MasterTable::Instance().MasterDungeonEventDungeon[dungeonID];
  const Ref<MasterDungeonEvent> event = stage->GetMasterEvent();
  call.Require(event && event->Dungeons.Contains(stage->ID) && DungeonEventRules::IsRunning(*event, call.now),
               "EVENT_DUNGEON_CLOSED");
  call.Require(event->CanUseSkipTicket, "SKIP_NOT_ALLOWED");
  const Ref<DungeonEventInfo> record = event->GetEventInfo(call.user());
  call.Require(record && record->ClearHistory.Contains(stage->ID), "NEED_CLEAR");
}

// A monster dungeon's battle is skipped, as it is entered, only while its monster dungeon is open.
void RequireOpenLair(CloudCall& call, int dungeonID) {
  const MasterTable& tables = MasterTable::Instance();
  const Ref<MasterMonsterDungeon> lair =
      tables.MasterMonsterDungeon.GetOr(tables.MasterMonsterDungeonDungeon[dungeonID]->MonsterDungeonID);
  call.Require(lair && MonsterDungeonRules::IsListed(*lair) && MonsterDungeonRules::WindowOf(*lair, call.now).isOpen,
               "DUNGEON_CLOSED");
}

// Charges the stamina and the tickets of all the clears of a dungeon held with three stars, and deals the pick.
void StartSkip(CloudCall& call, const std::string& mod) {
  const Ref<UserInfo> user = call.user();
  const MasterTable& tables = MasterTable::Instance();
  const int dungeonID = mod == kMonsterDungeon ? call.RowOf(tables.MasterMonsterDungeonDungeon, "DungeonID")->ID
                        : mod == kDungeonEvent ? call.RowOf(tables.MasterDungeonEventDungeon, "DungeonID")->ID
                                               : call.RowOf(tables.MasterOutpostDungeon, "DungeonID")->ID;
  const bool leveled = mod == kOutpost && call.params.Has("HardLevel");
  const int hardLevel = leveled ? call.params.Index("HardLevel", OutpostRules::kHighestHardLevel + 1) : 0;
  const int deckIndex = call.params.Index("BattleSettingIndex", user->BattleSetting.Count());
  const int count = call.params.Int("SkipCount");
  if (count < 1 || count > MasterTable::Const()->MaxSkipCountOnce) {
    Parameters::Refuse("SkipCount", "a count from 1 to MaxSkipCountOnce");
  }
  // The skip that is open is ended, or shown again by a game that was cut off; it is not started twice.
  call.Require(!IsPending(*user), "SKIP_PENDING");
  if (mod == kDungeonEvent) {
    RequireSkippableEventDungeon(call, dungeonID);
  } else {
    if (mod == kMonsterDungeon) RequireOpenLair(call, dungeonID);
    call.Require(user->CheckOpen("DungeonSkip"), "CONTENT_LOCKED");
    call.Require(hardLevel == 0 || OutpostRules::HardLevelRow(hardLevel), "DUNGEON_LOCKED");
  }
  const SkippedDungeon dungeon = Describe(*user, mod, dungeonID, hardLevel);
  if (mod != kDungeonEvent) {
    call.Require(user->GetModStarRecord(dungeon.starKey, dungeon.id) >= kMostStars, "NEED_THREE_STARS");
  }

  const Ref<BattleSetting> deck = Util::DeepCopy(user->BattleSetting[deckIndex]);
  call.Require(deck->CardList.Count() >= kPickedCards, "INVALID_DECK");
  const int freeSkips = std::min(user->GetRemainFreeSkipCount(), count);
  Charge(call, "Stamina", dungeon.stamina * count);
  if (dungeon.entryCount > 0) Charge(call, dungeon.entryItem, dungeon.entryCount * count);
  PaySkips(call, *user, count, freeSkips);

  const Ref<SkipInfo> skip = New<SkipInfo>();
  skip->Mod = mod;
  skip->BattleSetting = deck;
  skip->ModID = dungeon.id;
  skip->HardLevel = hardLevel;
  skip->CombinationValues = DeckCombinationValues(*deck);
  skip->PreDefinedThreeCards = DealThreeCards(deck->CardList.Count());
  user->SkipInfo = skip;
  call.notes().Set("SkipCount", count);
}

// Pays every clear of the skip as a three-star win: player experience for the stamina, card experience to the three
// cards of the pick and gold, both by the pick's multiplier. Stars, chapters and their rewards do not change.
void EndSkip(CloudCall& call, const std::string& mod) {
  const Ref<UserInfo> user = call.user();
  call.Require(IsPending(*user) && user->SkipInfo->Mod == mod, "NO_SKIP_TO_END");
  const Ref<SkipInfo> skip = user->SkipInfo;
  const SkippedDungeon dungeon = Describe(*user, mod, skip->ModID, skip->HardLevel);
  const int count = std::max(call.notes().GetOr("SkipCount", 1).To<int>(), 1);
  // The price that the skip's pick showed: by the dungeon's own stamina, whatever the level.
  const List<int> picks = SwapThreeCards(call, skip->PreDefinedThreeCards, skip->BattleSetting->CardList.Count(),
                                         OutpostRules::PickSwapPrice(dungeon.pickStamina));
  const float multiplier = PickMultiplier(*skip, picks);
  List<Ref<CardInfo>> cards;
  for (const int place : picks) {
    if (const Ref<CardInfo> card = user->GetCardInfo(skip->BattleSetting->CardList[place])) cards.Add(card);
  }

  const int cardExp = count * OutpostRules::PaidAmount(dungeon.cardExp, dungeon.levelMultiplier, multiplier);
  const int gold = count * OutpostRules::PaidAmount(dungeon.gold, dungeon.levelMultiplier, multiplier);
  AddUserExp(*user, dungeon.stamina * count);
  TrainCards(call, cards, cardExp);
  List<Value> rewards;
  if (gold > 0) rewards.Add(Grant(call, GeneralReward("Gold", gold), "BasicReward"));

  const bool starred = !dungeon.starKey.empty();
  const int totalStars =
      !starred ? 0
               : dungeon.siblings.Sum([&](int id) { return std::max(user->GetModStarRecord(dungeon.starKey, id), 0); });
  call.reply.Set("CardExp", cardExp);
  call.reply.Set("CardExpMultiplier", static_cast<double>(multiplier));
  call.reply.Set("OldStar", kMostStars);
  call.reply.Set("Star", kMostStars);
  call.reply.Set("TotalStar", totalStars);
  call.reply.Set("MaxTotalStar", starred ? kMostStars * dungeon.siblings.Count() : 0);
  call.reply.Set("MulliganCard", FullForms(cards));
  call.reply.Set("CardExpCombination", List<Value>());
  call.reply.Set("Rewards", rewards);
  call.reply.Set("DroppedRewards", List<Value>());

  user->SkipInfo = New<SkipInfo>();
}

}  // namespace

CLOUD_FUNCTION(OutpostSkipStart) { StartSkip(call, kOutpost); }
CLOUD_FUNCTION(OutpostSkipEnd) { EndSkip(call, kOutpost); }
CLOUD_FUNCTION(MonsterDungeonSkipStart) { StartSkip(call, kMonsterDungeon); }
CLOUD_FUNCTION(MonsterDungeonSkipEnd) { EndSkip(call, kMonsterDungeon); }
CLOUD_FUNCTION(DungeonEventDungeonSkipStart) { StartSkip(call, kDungeonEvent); }
CLOUD_FUNCTION(DungeonEventDungeonSkipEnd) { EndSkip(call, kDungeonEvent); }

// An advert watched to its end adds one free skip for the day, up to the day's number. Double members have those
// skips without adverts.
CLOUD_FUNCTION(AddFreeSkipCount) {
  const Ref<UserInfo> user = call.user();
  call.Require(!user->IsDoubleMember(call.now), "NO_MORE_ADS");
  call.Require(user->GetTodayAdFreeSkipCount() < MasterTable::Const()->AdFreeSkipCount, "NO_MORE_ADS");
  KeepFreeSkipDay(*user, call.now);
  user->LastAddFreeSkipCount += 1;
  user->LastFreeSkipDate = call.now;
}
