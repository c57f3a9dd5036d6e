/*
 * Works out what the device should remind the player of while the game is away, and reserves it as
 * notifications. Each function in reservePushList looks at one matter and returns either nothing
 * or a Reminder with a delay from now. ReserveLocalPushs runs them in order and passes the results
 * to ReservePush, which applies the player's switches and drops delays that are not in the future.
 * The position in the list serves as the notification's id, so the order of the rows matters.
 */
#include "app/hub/game_manager.h"
#include "core/client_util.h"
#include "core/server_clock.h"
#include "data/client/outside/notification_manager.h"
#include "data/client/push_settings.h"
#include "data/client/raid_cache.h"
#include "data/master/master_records.h"
#include "data/master/master_table.h"
#include "data/player/guild_battle_records.h"
#include "data/player/user_info.h"
#include "features/guild/guild_battle_notice.h"
#include "platform/device/preferences.h"

using ClientUtil::GetLocalStr;

namespace {

// Something that the device should tell the player of.
struct Reminder {
  TimeSpan delay;  // from now
  std::string titleKey;
  std::string body;
  PushMessageType kind = PushMessageType::TimeLimit;
};
using MaybeReminder = std::optional<Reminder>;

TimeSpan TimeUntil(DateTime serverTime) { return serverTime - Util::GetServerTime(); }

MaybeReminder StaminaFull(const Ref<UserInfo>& user) {
  const int missing = user->CurMaxStamina() - user->CurStamina();
  // Each missing point counts as a whole period, and a minute is added: 10 points at 300 s give
  // 3060 s. The part of the current period that has already passed is not taken off.
  if (missing < 1) return {};
  return Reminder{TimeSpan::FromSeconds(missing * MasterTable::Const()->StaminaRechargeTime + 60), "PUSH_STAMINA_FULL",
                  GetLocalStr("STAMINA_IS_FULL"), PushMessageType::FullResources};
}

MaybeReminder ShopIsBack(const Ref<UserInfo>& user) {
  const Ref<PackManShopInfo> shop = user->PackManShop;
  if (!shop || shop->SellList.Empty()) return {};
  const auto keeper = FindRow(MasterTable::Instance().MasterNpcToken,
                              [](const MasterNpcToken& npc) { return Text::Contains(npc.Func, "PackManShop"); });
  // The shop's return is worth telling only if its keeper is open to this player.
  if (!keeper || !keeper->IsOpen(user)) return {};
  // Counted from the end of the present visit: one that ends in 20 minutes and returns 60 minutes
  // later gives 80 minutes.
  return Reminder{TimeUntil(shop->EndDate) + TimeSpan::FromMinutes(shop->NextAppearMinutes), "PUSH_KINGDOM_SHOP_OPEN",
                  GetLocalStr("PUSH_KINGDOM_SHOP_OPEN_MSG")};
}

// Only when what is left to buy has changed since the last time.
MaybeReminder ComboPackagesEnd(const Ref<UserInfo>& user) {
  const TimeSpan notice = TimeSpan::FromHours(MasterTable::Const()->ComboPackageNotiTime);
  // Starts at the longest possible span, so the first set that is still running replaces it. It is
  // read only when something changed, which takes at least one such set.
  TimeSpan soonestEnd = DateTime::Max() - DateTime::Min();
  int changed = 0;
  for (const Ref<EventSetIDInfo>& set : user->ActivatedEventSetID) {
    const TimeSpan left = TimeUntil(set->EndDate);
    if (left <= TimeSpan{}) continue;
    soonestEnd = std::min(soonestEnd, left);
    int unbought = 0;
    for (const Ref<MasterTimeLimitShopItem>& item : MasterTable::Instance().TimeLimitShop) {
      // Adds 1 for each item of the set that is not in the purchase history.
      unbought += item && item->SetID == set->SetID && !user->TimeLimitShopHistory.Contains(item->ID);
    }
    const std::string key = Format("COMBO_PACK_NOTI_ID{0}_COUNT", set->SetID);
    // The default of -1 can equal no count, so a set seen for the first time is a change. Later, 5
    // noted and 4 left is a change, and 4 noted and 4 left is none.
    changed += Preferences::GetInt(key, -1) != unbought;
    // Computing the reminder has this side effect: the next call compares with the number noted
    // here.
    Preferences::SetInt(key, unbought);
  }
  if (changed == 0) return {};
  // With a notice of 24 hours, a set that ends in 30 hours is announced in 6. One that ends in 5
  // hours has missed that moment and is announced in 10 minutes.
  return Reminder{soonestEnd > notice ? soonestEnd - notice : TimeSpan::FromMinutes(10), "COMBO_PACK_NOTI_TITLE",
                  GetLocalStr("COMBO_PACK_NOTI_DESC", false, changed)};
}

MaybeReminder ExpeditionDone(const Ref<UserInfo>& user) {
  if (!user->ExpeditionInfo || user->ExpeditionInfo->Rewarded) return {};
  // TimeUntil is negative for a start in the past: 20 minutes ago with a duration of 60 leaves 40
  // minutes.
  return Reminder{TimeUntil(user->ExpeditionStartedAt) + TimeSpan::FromMinutes(user->ExpeditionInfo->Duration),
                  "PUSH_EXPEDITION_END_TITLE", GetLocalStr("PUSH_EXPEDITION_END_MSG")};
}

MaybeReminder RaidOpensToAll(const Ref<UserInfo>& user) {
  const TimeSpan notice = TimeSpan::FromMinutes(MasterTable::Const()->TurnToGlobalRaidNotiM);
  Ref<UserRaid> next;
  for (const auto& [id, detail] : RaidCache::Instance().raidDetailInfos) {
    const Ref<UserRaid> raid = detail->raidInfo;
    // This also leaves out one that is open already, or never opens.
    if (raid->OwnerObjectID != user->objectId || TimeUntil(raid->GlobalOpenDate) <= notice) continue;
    // Of the player's own raids, the one that opens soonest is kept.
    if (!next || raid->GlobalOpenDate < next->GlobalOpenDate) next = raid;
  }
  if (!next || next->CurrentHP <= 0) return {};
  return Reminder{TimeUntil(next->GlobalOpenDate) - notice, "PUSH_RAID_TURN_TO_GLOBAL_TITLE",
                  GetLocalStr("PUSH_RAID_TURN_TO_GLOBAL_MSG"), PushMessageType::Raid};
}

// The day is a template argument so that each one is a function of its own with the signature the
// list needs; a plain pointer could not carry it.
template <int DaysAhead>
MaybeReminder EventGachaDay(const Ref<UserInfo>& user) {
  const Ref<UserEventGacha> gacha = user->EventGacha;
  if (!gacha || !gacha->Enabled) return {};
  // Counts from 0, while the text counts from 1. If GetDay() is 2, one day ahead gives index 2:
  // the text names day 3, and the reminder comes two days after StartDate. Days past the end of
  // GachaCount have none.
  const int index = gacha->GetDay() + DaysAhead - 1;
  if (index >= gacha->GachaCount.Count()) return {};
  return Reminder{TimeUntil(gacha->StartDate) + TimeSpan::FromDays(index), "PUSH_EVENT_GACHA_TITLE",
                  GetLocalStr("PUSH_EVENT_GACHA_DESC", false, index + 1, gacha->GachaCount[index])};
}

// When the guild battle's action points reach `goal`, or else their maximum.
MaybeReminder ActionPoints(const Ref<UserInfo>& user, std::optional<int> goal, const std::string& level) {
  const DateTime now = Util::GetServerTime();
  const Ref<GuildBattleMatchRecord> match = user->GuildInfo ? user->GuildInfo->MatchRecord : nullptr;
  // The match runs from StartDate up to, but not including, EndDate.
  if (!match || now < match->StartDate || now >= match->EndDate) return {};
  GuildBattleActionCache noted;
  noted.Read(*match);
  if (noted.dataStr.empty()) return {};
  const int count = noted.ActionsLeft(now);
  const double period = noted.recoverActionCountSec;
  const DateTime start = noted.startDate;
  const DateTime endRegen = noted.staminaEndDate;

  const int need = goal.value_or(noted.maxActionCount) - count;
  if (need < 1) return {};
  // The part of the current period that has passed is taken off. For 3 missing points at 600 s
  // each and 1500 s since the start, 300 s have passed, so the delay is 1800 - 300 = 1500 s.
  const TimeSpan delay = TimeSpan::FromSeconds(need * period - std::fmod((now - start).TotalSeconds(), period));
  // Points stop coming back at this time, so a goal that lies beyond it is never reached.
  if (now + delay > endRegen) return {};
  if (goal) Log::Info("Guild battle actions reach {0} in {1} s", *goal, delay.TotalSeconds());
  return Reminder{delay, "PUSH_TITLE_GBActionCount_" + level, GetLocalStr("PUSH_MSG_GBActionCount_" + level),
                  PushMessageType::Guild};
}

MaybeReminder ManyActionPoints(const Ref<UserInfo>& user) {
  return ActionPoints(user, MasterTable::Const()->GBPushMinimumAC, "Many");
}

MaybeReminder FullActionPoints(const Ref<UserInfo>& user) { return ActionPoints(user, std::nullopt, "Full"); }

// A reminder's place here, from 1, is the id of its notification.
constexpr MaybeReminder (*reservePushList[])(const Ref<UserInfo>&) = {
    StaminaFull,      ShopIsBack,       ComboPackagesEnd, ExpeditionDone,   RaidOpensToAll,
    EventGachaDay<1>, EventGachaDay<2>, EventGachaDay<3>, EventGachaDay<4>, EventGachaDay<5>,
    EventGachaDay<6>, ManyActionPoints, FullActionPoints,
};

void ReservePush(int id, const Reminder& reminder) {
  // Both the general switch and that of the reminder's own kind must be on.
  const bool wanted = PushSettings::GetPushEnabled(PushMessageType::All) && PushSettings::GetPushEnabled(reminder.kind);
  if (!wanted || reminder.delay <= TimeSpan{}) return;
  NotificationManager::SendNotification(id, GetLocalStr(reminder.titleKey), reminder.body,
                                        reminder.delay.TotalSeconds());
}

}  // namespace

void GameManager::ReserveLocalPushs() {
  if (!user_deprecated) return;
  // The shop's, the combo packages', the expedition's, the raid's and the event gacha's reminders are skipped when
  // they fail; a failure of the others ends the reservations.
  constexpr int kFirstSkippable = 2;
  constexpr int kLastSkippable = 11;
  int id = 0;
  for (const auto compute : reservePushList) {
    // Raised before anything can be skipped, so a row keeps its id whether or not the rows before
    // it gave a reminder.
    ++id;
    if (id < kFirstSkippable || id > kLastSkippable) {
      if (const MaybeReminder reminder = compute(user_deprecated)) ReservePush(id, *reminder);
      continue;
    }
    try {
      if (const MaybeReminder reminder = compute(user_deprecated)) ReservePush(id, *reminder);
    } catch (const std::exception& error) {
      Log::Error("Fail make push message - {0}", error.what());
    }
  }
}

void GameManager::ClearAllLocalPush() { NotificationManager::CancelAllNotifications(); }
