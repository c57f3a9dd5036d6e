/*
 * Checks when the hub reserves local notifications, by putting a recorder in place of the device's
 * notifier. Each test fills in the user and master data it needs, then has ExpectScheduled clear
 * and reserve anew through GameManager. Expected maps go from notification id to seconds from now.
 */
#include "app/hub/game_manager.h"
#include "core/server_clock.h"
#include "data/client/push_settings.h"
#include "data/client/raid_cache.h"
#include "data/master/master_records.h"
#include "data/master/master_table.h"
#include "platform/device/outside_services.h"
#include "platform/device/preferences.h"
#include "ui/screen_fixture.h"

namespace {

// Holds one time for each id, so a later reservation under the same id replaces the earlier one.
struct NotingNotifier : LocalNotifier {
  Map<int, double> seconds;  // by id

  void RequestPermission() override {}
  bool IsPermissionPending() const override { return false; }
  void RegisterChannel(const Channel&) override {}
  void Schedule(const Notification& note) override {
    seconds.Set(note.id, (note.fireTime - DateTime::Now()).TotalSeconds());
  }
  void CancelAll() override { seconds.Clear(); }
};

class RemindersTest : public ScreenTest {
 protected:
  RemindersTest() {
    OutsideServices::Get().notifier = notifier;
    GameManager::Instance()->user_deprecated = user;
    PushSettings::InitPushMessageSettings();
  }
  ~RemindersTest() override { GameManager::Instance()->user_deprecated = nullptr; }

  // Clearing first leaves this round's reservations alone in the map. The ids must match exactly;
  // the times may be 20 seconds off, since now was taken when the fixture was built.
  void ExpectScheduled(const Map<int, double>& expected) {
    GameManager::Instance()->ClearAllLocalPush();
    GameManager::Instance()->ReserveLocalPushs();
    ASSERT_EQ(notifier->seconds.Keys(), expected.Keys());
    for (const auto& [id, seconds] : expected) EXPECT_NEAR(notifier->seconds[id], seconds, 20) << id;
  }
  // Takes past and fractional hours too: -250 / 3600.0 is 250 seconds ago.
  ServerDateTime InHours(double hours) const { return ServerDateTime::FromServerTime(now.AddHours(hours)); }

  std::shared_ptr<NotingNotifier> notifier = std::make_shared<NotingNotifier>();
  DateTime now = Util::GetServerTime();
};

TEST_F(RemindersTest, EachKindComesAtItsTimeUnlessSwitchedOff) {
  MasterTable::Const()->StaminaRechargeTime = 300;
  MasterTable::Const()->TurnToGlobalRaidNotiM = 10;
  user->Stamina = user->CurMaxStamina() - 1;
  user->LastStaminaSpent = now;
  user->ExpeditionInfo = New<ExpeditionInfo>();
  user->ExpeditionInfo->Duration = 90;
  user->ExpeditionStartedAt = now.AddHours(-1);
  user->EventGacha->Enabled = true;
  user->EventGacha->GachaCount = {1, 1, 1, 1, 1};
  user->EventGacha->StartDate = InHours(-50);
  for (const int minutes : {5, 60, 30}) {
    const auto raid = New<RaidDetailInfo>();
    raid->raidInfo->OwnerObjectID = user->objectId;
    raid->raidInfo->CurrentHP = 1;
    raid->raidInfo->GlobalOpenDate = now.AddMinutes(minutes);
    RaidCache::Instance().raidDetailInfos.Set(std::to_string(minutes), raid);
  }
  // Id 4: 90 minutes of expedition less the hour gone. Id 5: ten minutes before a raid opens, so
  // the one in 5 minutes is too near and the one in 30 gives 1200. Ids 6 and 7: 72 and 96 hours
  // after the gacha's start, 50 of them gone.
  ExpectScheduled({{1, 360}, {4, 1800}, {5, 1200}, {6, 22 * 3600}, {7, 46 * 3600}});

  PushSettings::SetPushEnabled(PushMessageType::TimeLimit, false);
  ExpectScheduled({{1, 360}, {5, 1200}});
  Preferences::SetInt("PUSH_MESSAGE", 0);
  PushSettings::InitPushMessageSettings();
  ExpectScheduled({});
}

TEST_F(RemindersTest, ComboPackagesRemindOnceForEachChange) {
  MasterTable::Const()->ComboPackageNotiTime = 2;
  const auto startSet = [&](int id, double hoursLeft) {
    user->ActivatedEventSetID.Add(New<EventSetIDInfo>());
    user->ActivatedEventSetID.Last()->SetID = id;
    user->ActivatedEventSetID.Last()->EndDate = InHours(hoursLeft);
  };
  startSet(1, -1);
  startSet(2, 5);
  // Set 1 is over; set 2 has 5 hours left, less 2 hours of notice.
  ExpectScheduled({{3, 3 * 3600}});
  ExpectScheduled({});
  // One hour left is shorter than the notice, so the reminder comes in 600 seconds instead of in
  // the past.
  startSet(3, 1);
  ExpectScheduled({{3, 600}});
}

TEST_F(RemindersTest, ActionPointsCountFromTheRunningPeriodAndStopWithTheRecovery) {
  MasterTable::Const()->GBPushMinimumAC = 3;
  const auto quietMinutes = New<GuildBattleConstValue>();
  quietMinutes->Key = "StopRegenACBeforeEndM";
  quietMinutes->Value = 30;
  MasterTable::Instance().GuildBattleConstValue = {quietMinutes};
  user->GuildInfo = New<GuildInfo>();
  user->GuildInfo->MatchRecord = New<GuildBattleMatchRecord>();
  user->GuildInfo->MatchRecord->EndDate = now.AddHours(1);
  Preferences::SetString("GuildBattleAC_-1_-1", ToJson(Dict{{"UsedActionCount", 3},
                                                            {"MaxActionCount", 10},
                                                            {"DiscardedActionCount", 1},
                                                            {"StartActionCount", 5},
                                                            {"RecoverActionCountSec", 600},
                                                            {"StartDate", InHours(-250 / 3600.0).ToString()},
                                                            {"EndDate", InHours(1).ToString()}}));
  // 5 - 3 - 1 leaves 1 point, two short of the minimum of 3. The second recovery falls 1200
  // seconds after the start, 250 of them gone. Recovery stops 30 minutes before the end, 1800
  // seconds from now, which is late enough.
  ExpectScheduled({{12, 950}});
  // Now recovery stops 600 seconds from now, before the 950 needed.
  quietMinutes->Value = 50;
  ExpectScheduled({});

  // Only the shop's, the packages', the expedition's, the raid's and the event gacha's failures are skipped.
  Preferences::SetString("GuildBattleAC_-1_-1", "{}");
  GameManager::Instance()->ClearAllLocalPush();
  EXPECT_ANY_THROW(GameManager::Instance()->ReserveLocalPushs()) << "an unreadable note ends the reservations";
  EXPECT_TRUE(notifier->seconds.Empty());
}

}  // namespace
