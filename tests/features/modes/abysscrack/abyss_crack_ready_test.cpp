#include "features/modes/abysscrack/abyss_crack_ready.h"

#include "core/local_text.h"
#include "core/server_clock.h"
#include "data/client/rankings/abyss_crack_season.h"
#include "data/master/master_abyss_crack.h"
#include "data/master/master_table.h"
#include "data/player/mode_records.h"
#include "data/player/player_fixture.h"
#include "data/player/user_info.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/screen_fixture.h"

namespace {

// A floor's start that the server refuses says why in passing: the ready screen stays as it was, with no box to close.
TEST_F(ScreenTest, ARefusedFloorStartIsToastedAndAsksWithTheFloorAndDeckOnly) {
  // On the Wednesday of a season's first week: from its second Friday the floors are closed, and nothing is sent.
  Util::SetServerTime(DateTime::ParseUtc("2027-01-13T12:00:00Z"));
  const Ref<MasterAbyssCrack> season = AbyssCrackRanks::RunningSeason();
  ASSERT_TRUE(season);
  const Ref<AbyssCrackInfo> record = user->CurAbyssCrack;
  record->MasterID = season->ID;
  record->DungeonEndDate = season->DungeonEndDate.ToServerTime();
  record->EndDate = season->EndDate.ToServerTime();
  record->IsOpen = true;
  record->EnterTicket = 3;
  const Ref<MasterAbyssCrackDungeon> floor = MasterTable::Instance().MasterAbyssCrackDungeon.Find(
      [&](const Ref<MasterAbyssCrackDungeon>& row) { return !row->IsBoss && season->DungeonIDs.Contains(row->ID); });
  ASSERT_TRUE(floor);
  const Handle<AbyssCrackDungeonReady> ready = Open<AbyssCrackDungeonReady>(
      "AbyssCrackDungeonReady", [&](Handle<AbyssCrackDungeonReady> screen) { screen->Apply(user, floor); });
  ASSERT_TRUE(ready);
  offline->calls.Clear();
  ready->EnterDungeon();
  ASSERT_EQ(offline->calls.Count(), 1);
  EXPECT_EQ(offline->calls[0].function, "AbyssCrackDungeonStart");
  EXPECT_EQ(offline->calls[0].parameters.Keys(), (List<std::string>{"DungeonID", "BattleSettingIndex"}));
  hub->heard.Clear();
  offline->calls[0].finish({.failed = true, .error = "Already_End_Event"});
  Settle();
  EXPECT_FALSE(Top<OkPopupBox>()) << "no box";
  EXPECT_TRUE(
      hub->heard.Contains("RequireToastMsg AbyssCrackDungeonReady " + ClientUtil::GetLocalStr("Already_End_Event")));
  EXPECT_TRUE(Top() == ready.Get()) << "the ready screen stays";
}

// The warden's entry price says whether an entry is left: white while one is, red once a battle has spent the last,
// when the screen hears of the player again.
TEST_F(ScreenTest, TheWardensPriceTurnsRedWhenTheLastEntryIsSpent) {
  Util::SetServerTime(DateTime::ParseUtc("2027-01-13T12:00:00Z"));
  const Ref<MasterAbyssCrack> season = AbyssCrackRanks::RunningSeason();
  ASSERT_TRUE(season);
  const Ref<AbyssCrackInfo> record = user->CurAbyssCrack;
  record->MasterID = season->ID;
  record->DungeonEndDate = season->DungeonEndDate.ToServerTime();
  record->EndDate = season->EndDate.ToServerTime();
  record->IsOpen = true;
  record->EnterTicket = 1;
  const Ref<MasterAbyssCrackDungeon> warden = MasterTable::Instance().MasterAbyssCrackDungeon.Find(
      [&](const Ref<MasterAbyssCrackDungeon>& row) { return row->IsBoss && season->DungeonIDs.Contains(row->ID); });
  ASSERT_TRUE(warden);
  const Handle<AbyssCrackBossReady> ready = Open<AbyssCrackBossReady>(
      "AbyssCrackBossReady", [&](Handle<AbyssCrackBossReady> screen) { screen->Apply(user, warden); });
  ASSERT_TRUE(ready);
  EXPECT_EQ(ready->price->color, (Color{1, 1, 1, 1}));
  record->EnterTicket = 0;  // as the battle's end brings it
  ready->OnMessage(nullptr, EPopupMsg::UserInfoUpdated, {user});
  EXPECT_EQ(ready->price->color, (Color{1, 0, 0, 1})) << "no entry is left to pay with";
  Shot("abyss-warden-no-entry");
}

}  // namespace
