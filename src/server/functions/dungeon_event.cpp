#include "battle/model/battle_model.h"
#include "battle/rules/monsters/monster_drop.h"
#include "data/master/const_value.h"
#include "data/master/dungeon_event_rules.h"
#include "data/master/event_shop_item.h"
#include "data/master/general_reward.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_table.h"
#include "data/master/outpost_rules.h"
#include "data/master/record_helpers.h"
#include "data/player/mode_records.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/calls/mode_battle.h"
#include "server/calls/wallet.h"

// The events with dungeons of their own. An event's dungeons are played from its begin to its end by the server's
// clock, each once the one before it is cleared and its own date has come; a win pays experience, the basic reward by
// the player's furthest campaign dungeon, the monsters' drops (the event's tokens among them) and, once, the first
// clear's reward. The tokens buy from the event's shop until its extra shop date. Tickets, where a dungeon asks for
// them, come free once a server day or for a currency at a price that grows with each diamond purchase of the day.

using namespace DungeonEventRules;

namespace {

constexpr int kMostPerPurchase = 99;

// The player's record of the event, opened on their first visit.
Ref<DungeonEventInfo> Join(CloudCall& call, const MasterDungeonEvent& event) {
  List<Ref<DungeonEventInfo>>& records = call.user()->DungeonEvent;
  if (const Ref<DungeonEventInfo> record = FindByID(records, event.ID)) return record;
  const auto record = New<DungeonEventInfo>();
  record->ID = event.ID;
  records.Add(record);
  return record;
}

Ref<MasterDungeonEvent> EventOf(CloudCall& call, const MasterDungeonEventDungeon& dungeon) {
  const Ref<MasterDungeonEvent> event = dungeon.GetMasterEvent();
  call.Require(event && event->Dungeons.Contains(dungeon.ID), "EVENT_DUNGEON_CLOSED");
  return event;
}

// The first dungeon of an event that asks for its own tickets is free once a server day.
bool EntersFree(const MasterDungeonEvent& event, const MasterDungeonEventDungeon& dungeon,
                const Ref<DungeonEventInfo>& record, DateTime now) {
  return !event.Dungeons.Empty() && event.Dungeons.First() == dungeon.ID && dungeon.EnterUsingValue > 0 &&
         dungeon.EnterUsingType == TicketName(event.ID) && CanEnterFree(record, now);
}

// The snowman's entry: the server counts the day's entries and takes the diamonds of a paid one; the game names the
// kind it offered, so that a count changed meanwhile is refused rather than charged otherwise. A player of two
// memberships enters without the advert.
void EnterSnowman(CloudCall& call, int deckIndex) {
  const Ref<UserInfo> user = call.user();
  const int used = SnowmanRules::EntriesToday(*user, call.now);
  const std::string kind = SnowmanRules::EntryKind(used);
  call.Require(call.params.Text("SnowmanEntry") == kind, "SNOWMAN_ENTRY_CHANGED");
  call.Require(SnowmanRules::CardsInDeck(*user, deckIndex).Count() >= SnowmanRules::NeededCards(*user).Count(),
               "SNOWMAN_REQUIRED");
  if (kind == SnowmanRules::kCash) Charge(call, "Cash", SnowmanRules::EnterPrice(used));
  user->SnowmanEnterCount = used + 1;
  user->SnowmanEnterInitDate = SnowmanRules::NextReset(call.now);
}

void Record(List<int>& counts, int index, int add) {
  while (counts.Count() <= index) counts.Add(0);
  counts[index] += add;
}

}  // namespace

CLOUD_FUNCTION(DungeonEventDungeonStart) {
  const MasterTable& tables = MasterTable::Instance();
  const Ref<MasterDungeonEventDungeon> dungeon = call.RowOf(tables.MasterDungeonEventDungeon, "DungeonID");
  const Ref<MasterDungeonEvent> event = EventOf(call, *dungeon);
  const Ref<UserInfo> user = call.user();
  call.Require(IsRunning(*event, call.now), "EVENT_DUNGEON_CLOSED");
  call.Require(event->IsEnterable(user), "CODE_REQ_CHAPTER_SINGLE_LINE");
  const Ref<DungeonEventInfo> record = Join(call, *event);
  call.Require(IsDungeonOpen(record, *dungeon, call.now), "DUNGEON_LOCKED");

  BattlePlan plan{.mod = kMode,
                  .modID = dungeon->ID,
                  .deckIndex = call.params.Index("BattleSettingIndex", user->BattleSetting.Count())};
  plan.seedFields.Set("EventID", event->ID);
  if (call.params.Has("FriendInfoID")) plan.seedFields.Set("AdditionalCards", List<Value>{BorrowFriendCard(call)});
  if (SnowmanRules::IsSnowmanDungeon(*dungeon)) {
    EnterSnowman(call, plan.deckIndex);
  } else if (EntersFree(*event, *dungeon, record, call.now)) {
    record->LastFreeEnterData = call.now;
  } else if (dungeon->EnterUsingValue > 0) {
    Charge(call, dungeon->EnterUsingType, dungeon->EnterUsingValue);
  }
  Charge(call, "Stamina", dungeon->Stamina);
  StartModeBattle(call, plan);
}

// A battle that was started inside the window is paid even when it ends after it: what the player earned stays.
CLOUD_FUNCTION(DungeonEventDungeonEnd) {
  const FinishedBattle finished = FinishBattle(call, kMode);
  if (!finished.won) return;

  const Ref<UserInfo> user = call.user();
  const Ref<MasterDungeonEventDungeon> dungeon =
      MasterTable::Instance().MasterDungeonEventDungeon[finished.started.ModID()];
  const Ref<MasterDungeonEvent> event = EventOf(call, *dungeon);
  const Ref<DungeonEventInfo> record = Join(call, *event);

  const BasicReward basic = BasicRewardOf(*user, *dungeon);
  AddUserExp(*user, dungeon->Stamina);
  const ThreeCardPick pick = PickThreeCards(call, *finished.origin, OutpostRules::PickSwapPrice(dungeon->Stamina));
  List<Value> rewards;
  const int cardExp = PayBasics(call, rewards, pick, basic.cardExp, basic.gold);
  // What the monsters dropped was taken: "DroppedRewards" would name what a full store left behind.
  for (const Ref<DroppedItem>& item : finished.end->takenItems) {
    if (!item->Reward || item->IsQuestItem) continue;
    // A token that a monster drops is the token of the event whose dungeon it stands in, and its row is named after it.
    GeneralReward reward(*item->Reward);
    const bool token = reward.RewardType == "DungeonEventToken";
    if (token) reward.Extra = event->ID;
    rewards.AddRange(GrantEach(call, reward, token ? event->GetTokenNameKey() : ""));
  }
  // A dungeon's first clear is one stage's, not its chapter's: its row is named so in the list of what the win paid.
  if (!record->ClearHistory.Contains(dungeon->ID)) {
    record->ClearHistory.Add(dungeon->ID);
    if (dungeon->FirstClearReward) rewards.AddRange(GrantEach(call, *dungeon->FirstClearReward, "FirstClearReward"));
  }

  AnswerPickedWin(call, cardExp, pick.multiplier, rewards);
}

// "BuyCount" is the quantity, one when absent.
CLOUD_FUNCTION(BuyDungeonEventShopItem) {
  const Ref<MasterDungeonEvent> event = call.RowOf(MasterTable::Instance().MasterDungeonEvent, "DungeonEventID");
  call.Require(IsShopOpen(*event, call.now), "EVENT_SHOP_CLOSED");
  const int index = call.params.Index("ItemIdx", event->Shop.Count());
  const int count = call.params.Has("BuyCount") ? call.params.Int("BuyCount") : 1;
  call.Require(count >= 1 && count <= kMostPerPurchase, "INVALID_BUY_COUNT");
  const Ref<EventShopItemBase> item = event->Shop[index];
  const Ref<DungeonEventInfo> record = Join(call, *event);
  const EventShopRules rules(event->Shop, record);
  call.Require(!rules.IsLockedItem(item), "SHOP_ITEM_LOCKED");
  if (item->SellCount >= 0 && rules.RemainSellCnt(item) < count) {
    call.reply.Set("Result", "KINGDOM_SHOP_SOLDOUT");
    return;
  }

  const int64_t price = static_cast<int64_t>(item->CurrencyAmount) * count;
  call.Require(item->CurrencyAmount >= 0 && price <= std::numeric_limits<int>::max(), "SHOP_ITEM_NOT_FOR_SALE");
  if (item->CurrencyType == "DungeonEventToken") {
    call.Require(record->Token >= price, "SHORTAGE_EVENTTOKEN_PLAIN");
    record->Token -= static_cast<int>(price);
  } else {
    Charge(call, item->CurrencyType, static_cast<int>(price));
  }
  Record(record->ShopHistory, index, count);

  const GeneralReward one(item->ProductType, item->ProductValue);
  List<Value> rewards;
  // A rune summon is a row's ID, which more of them must not multiply.
  if (one.IsAddableType() && !IsRuneDraw(one)) {
    rewards.Add(Grant(
        call, GeneralReward(item->ProductType, SaturateToInt32(static_cast<double>(item->ProductValue) * count))));
  } else {
    for (int i = 0; i < count; ++i) rewards.AddRange(GrantEach(call, one));
  }
  call.reply.Set("Rewards", rewards);
}

// The day's free tickets, which the game offers after an advert (or at once to a member of two memberships). The
// server holds the allowance: once a server day.
CLOUD_FUNCTION(ChargeDungeonEventTicketByAd) {
  const Ref<MasterDungeonEvent> event = call.RowOf(MasterTable::Instance().MasterDungeonEvent, "EventID");
  call.Require(IsRunning(*event, call.now), "EVENT_DUNGEON_CLOSED");
  const Ref<DungeonEventInfo> record = Join(call, *event);
  call.Require(!TookFreeTicketToday(record, call.now), "ALREADY_RECEIVED_TODAY");
  record->LastTakeFreeTicketDate = call.now;
  const int amount = MasterTable::Const()->DungeonEventTicketAmountChargeByAd;
  call.reply.Set("Rewards", List<Value>{Grant(call, GeneralReward("DungeonEventTicket", amount, event->ID))});
}

// Tickets for a currency at the offer's price, which grows with each diamond purchase of the server's day.
CLOUD_FUNCTION(ChargeDungeonEventTicket) {
  const MasterTable& tables = MasterTable::Instance();
  const Ref<MasterEventDungeonTicketShop> offer = call.RowOf(tables.MasterEventDungeonTicketShop, "ShopItemID");
  const Ref<MasterDungeonEvent> event = FindByID(tables.MasterDungeonEvent, offer->DungeonID);
  call.Require(event && IsRunning(*event, call.now), "EVENT_DUNGEON_CLOSED");
  call.Require(offer->Reward != nullptr, "SHOP_ITEM_NOT_FOR_SALE");
  const Ref<DungeonEventInfo> record = Join(call, *event);
  const int price = TicketPrice(*offer, record, call.now);
  call.Require(price >= 0, "SHOP_ITEM_NOT_FOR_SALE");
  Charge(call, offer->CurrencyType, price);
  if (offer->CurrencyType == "Cash") {
    record->DailyTicketPurchaseByDiaCnt = TicketPurchasesToday(record, call.now) + 1;
    record->LastPurchaseTicketByDiaDate = call.now;
  }
  call.reply.Set("Rewards", List<Value>{Grant(call, *offer->Reward)});
}
