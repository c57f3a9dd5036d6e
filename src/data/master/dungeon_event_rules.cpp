/*
 * Answers what a timed dungeon event or the snowman dungeon allows, costs and pays, by comparing
 * master rows and the player's record with a `now` that the caller passes in. Nothing here reads
 * the clock, writes a record or keeps state, so equal inputs and tables give equal answers. Daily
 * counts are stored beside a date and read as zero once that date has passed, which spares a reset
 * at midnight. A null event record stands for a player with no history.
 */
#include "data/master/dungeon_event_rules.h"

#include "battle/model/card_info.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_outpost.h"
#include "data/master/master_table.h"
#include "data/player/battle_setting.h"
#include "data/player/mode_records.h"
#include "data/player/user_info.h"

namespace DungeonEventRules {

namespace {

// Compares calendar days, not a span of 24 hours: 23:59 and 00:01 two minutes later are different
// days.
bool SameDay(DateTime stored, DateTime now) { return stored.Date() == now.Date(); }

}  // namespace

bool IsRunning(const MasterDungeonEvent& event, DateTime now) {
  return event.Enabled && event.BeginDate.ToServerTime() <= now && now < event.EndDate.ToServerTime();
}

bool IsShopOpen(const MasterDungeonEvent& event, DateTime now) {
  return event.Enabled && event.BeginDate.ToServerTime() <= now && now < event.ExtraShopDate.ToServerTime();
}

Ref<MasterDungeonEvent> EventWithPopupButton(DateTime now) {
  return MasterTable::Instance().MasterDungeonEvent.Find([&](const Ref<MasterDungeonEvent>& event) {
    return event->ShowPopupBtn && event->BeginDate.ToServerTime() <= now && now < event->ExtraShopDate.ToServerTime();
  });
}

std::optional<TimeSpan> TimeLeftShown(const MasterDungeonEvent& event, DateTime now) {
  const DateTime end = event.EndDate.ToServerTime();
  const DateTime shopEnd = event.ExtraShopDate.ToServerTime();
  // Both tests are strict, so at the exact end the countdown still shows zero instead of
  // vanishing.
  if (now > end && now > shopEnd) return std::nullopt;
  const TimeSpan left = end - now;
  // With the end at 10:00 and the shop's end at 12:00, 9:00 shows one hour to the end and 11:00
  // shows one hour to the shop's end. The check above has ruled out the case where both are past,
  // so the result is never negative.
  return left.ticks < 0 && now <= shopEnd ? shopEnd - now : left;
}

bool IsPredecessorCleared(const Ref<DungeonEventInfo>& record, const MasterDungeonEvent& event, int dungeonID) {
  const int place = event.Dungeons.IndexOf(dungeonID);
  if (place == 0) return true;
  // An ID that is not in the event's list has no place above 0 and is refused, as is a later
  // dungeon when there is no record.
  return place > 0 && record && record->ClearHistory.Contains(event.Dungeons[place - 1]);
}

bool IsDungeonOpen(const Ref<DungeonEventInfo>& record, const MasterDungeonEventDungeon& dungeon, DateTime now) {
  const Ref<MasterDungeonEvent> event = dungeon.GetMasterEvent();
  return event && dungeon.OpenDate.ToServerTime() <= now && IsPredecessorCleared(record, *event, dungeon.ID);
}

bool GivesBasicReward(const MasterDungeonEvent& event) {
  const Value* give = event.DungeonSettingParams.Find("GiveBasicReward");
  // On by default: a missing entry or one that is not a boolean still pays, and an explicit false
  // turns it off.
  return !give || !give->IsBool() || give->As<bool>();
}

BasicReward BasicRewardOf(const UserInfo& user, const MasterDungeonEventDungeon& dungeon) {
  const Ref<MasterDungeonEvent> event = dungeon.GetMasterEvent();
  if (!event || !GivesBasicReward(*event)) return {};
  const auto& rows = MasterTable::Instance().MasterOutpostDungeon;
  // A negative ID is raised to 0 before the lookup.
  const Ref<MasterOutpostDungeon> outpost = rows.GetOr(std::max(user.GetLastClearOutpostDungeonID(0), 0));
  // A row without stamina would divide by nothing: it pays nothing.
  if (!outpost || outpost->Stamina <= 0) return {};
  // What the outpost pays for each point of stamina, for as many points as the event's dungeon takes.
  const auto scaled = [&](int pay) {
    // The cast comes before the division, as whole numbers would lose the fraction: 100 gold for 6
    // stamina, scaled to a dungeon of 10, gives 166, not 160.
    return static_cast<int>(std::floor(static_cast<double>(pay) / outpost->Stamina * dungeon.Stamina));
  };
  return {.cardExp = scaled(outpost->CardExp), .gold = scaled(outpost->Gold)};
}

std::string TicketName(int eventID) { return Format("DungeonEventTicket{0}", eventID); }

int TicketPurchasesToday(const Ref<DungeonEventInfo>& record, DateTime now) {
  return record && SameDay(record->LastPurchaseTicketByDiaDate, now) ? record->DailyTicketPurchaseByDiaCnt : 0;
}

int TicketPrice(const MasterEventDungeonTicketShop& offer, const Ref<DungeonEventInfo>& record, DateTime now) {
  // The price depends on the purchases already made today, so the day's first one asks for the
  // price at 0.
  return offer.GetPrice(TicketPurchasesToday(record, now));
}

bool TookFreeTicketToday(const Ref<DungeonEventInfo>& record, DateTime now) {
  return record && SameDay(record->LastTakeFreeTicketDate, now);
}

bool CanEnterFree(const Ref<DungeonEventInfo>& record, DateTime now) {
  return !record || !SameDay(record->LastFreeEnterData, now);
}

}  // namespace DungeonEventRules

namespace SnowmanRules {

namespace {

constexpr const char* kSnowmanType = "Snowman";

bool IsSnowman(const Ref<MasterCard>& card) { return card && card->Type == kSnowmanType; }

}  // namespace

bool IsSnowmanDungeon(const MasterDungeonEventDungeon& dungeon) {
  const Value* entry = dungeon.SettingParams.Find("SnowmanEntry");
  // Off by default, unlike the basic reward: the entry must be there, be a boolean and be true.
  return entry && entry->IsBool() && entry->To<bool>();
}

int EntriesToday(const UserInfo& user, DateTime now) {
  // The stored date is when the count expires, not when it began; at that exact moment the old
  // count still holds.
  return now > user.SnowmanEnterInitDate ? 0 : user.SnowmanEnterCount;
}

DateTime NextReset(DateTime now) { return now.Date().AddDays(1); }

int EnterPrice(int used) {
  const ConstValue& tune = *MasterTable::Const();
  // With 1 free and 2 advert entries, a base of 50 and a step of 10, the fourth entry (used = 3)
  // costs 50 and the sixth 70. Before the paid entries the price stays at the base, so ask
  // EntryKind whether it is due at all.
  const int paid = std::max(used - tune.SnowmanFreeEnterCount - tune.SnowmanAdEnterCount, 0);
  return tune.SnowmanEnterPriceBase + paid * tune.SnowmanEnterPriceInc;
}

std::string EntryKind(int used) {
  const ConstValue& tune = *MasterTable::Const();
  if (used < tune.SnowmanFreeEnterCount) return kFree;
  if (used < tune.SnowmanFreeEnterCount + tune.SnowmanAdEnterCount) return kAd;
  return kCash;
}

List<Ref<MasterCard>> NeededCards(const UserInfo& user) {
  const List<Ref<MasterCard>> snowmen = MasterTable::Instance().MasterCard.Where(IsSnowman);
  const List<Ref<MasterCard>> owned = snowmen.Where([&](const Ref<MasterCard>& card) {
    return user.allCards.Any([&](const Ref<CardInfo>& mine) { return mine->MasterCardID == card->ID; });
  });
  // An owned hero counts even if its row is disabled; the fallback lists enabled rows only.
  if (!owned.Empty()) return owned;
  return snowmen.Where([](const Ref<MasterCard>& card) { return card->Enabled; });
}

List<Ref<MasterCard>> CardsInDeck(const UserInfo& user, int deckIndex) {
  const Ref<BattleSetting> deck = user.BattleSetting.GetOr(deckIndex);
  if (!deck) return {};
  // Starting from the player's cards drops deck IDs they no longer own. IsSnowman also filters out
  // cards without a master row.
  return user.allCards.Where([&](const Ref<CardInfo>& card) { return deck->CardList.Contains(card->ID); })
      .Select(&CardInfo::GetMasterCard)
      .Where(IsSnowman);
}

}  // namespace SnowmanRules
