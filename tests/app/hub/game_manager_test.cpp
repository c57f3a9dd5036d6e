/*
 * Drives the game manager and its neighbours through the hub fixture and compares what they then
 * hold or show. Most tests feed in server or admin data as dictionaries, let the engine step, and
 * read the manager, a cache, the preferences or the hub's top popup. Much of that state is global
 * (the master table, the preferences, the server time, the singletons), so each test sets up what
 * it depends on. Popups and routines advance with the engine, so a check on the hub comes after a
 * step long enough for them to open or close.
 */
#include "app/hub/hub_fixture.h"
#include "core/services/scene_settings.h"
#include "data/client/raid_cache.h"
#include "data/client/rankings/pvp_season.h"
#include "data/master/master_records.h"
#include "data/master/master_ui_skin.h"
#include "features/meta/daily_attendance.h"
#include "features/meta/full_screen_notice.h"
#include "features/online/friends/friend_manager.h"
#include "platform/device/preferences.h"
#include "platform/scene/resources.h"

namespace {

// The order of the records is kept, so comparing with an Ids list checks the order as well as the
// members.
template <class Record>
List<std::string> IdsOf(const List<Ref<Record>>& records) {
  return records.Select([](const Ref<Record>& record) { return record->objectId; });
}

using Ids = List<std::string>;

}  // namespace

TEST_F(HubTest, ASwitchLendsItsWindowToItsEvents) {
  MasterTable::Instance().EnchantEvent.Clear();  // this test's events alone, without the shipped ones that always run
  const auto row = AddEvent({{"Action", "Switched"}, {"SetID", 7}}, -0.5);
  AddEvent({{"Action", "Running"}}, 2);
  // The two switches share SetID 7 and an end nine hours ahead and differ in start and Param. The
  // one begun an hour ago is open and the one starting in an hour is not, so the event must carry
  // 2.5 and not 4.
  const auto makeSwitch = [](double start, double param) {
    return Dict{
        {"Activated", true}, {"SetID", 7}, {"Param", param}, {"StartDate", InHours(start)}, {"EndDate", InHours(9)}};
  };
  manager->ApplyAdminData({{"AdminEvent", List<Value>{makeSwitch(-1, 2.5), makeSwitch(1, 4)}}});
  // A later reply without an AdminEvent key must leave the switches in force; the event is still
  // expected to run after it.
  manager->ApplyAdminData({{"NoticeInGame", List<Value>()}});
  engine->Step();

  const auto running = manager->GetCurrEvent();
  ASSERT_EQ(running.Select([](auto event) { return event->Action; }), (Ids{"Switched", "Running"}));
  EXPECT_EQ(running[0]->Param2, 2.5);
  // The switch's Param reaches the running event only. The master row keeps its own 0, so nothing
  // is left on it once the switch ends.
  EXPECT_EQ(row->Param2, 0);
}

TEST_F(HubTest, NoticesKeepToLevelsLimitsAndThePlayersWish) {
  const auto notice = [](const char* id, const char* field, int value) {
    // The end lies 1000 hours ahead so that the two days the test moves on cannot close a notice;
    // only the one extra field tells the notices apart.
    return Dict{{"objectId", id},           {"Activated", true},        {"NoticeType", "fullscreen"},
                {"StartDate", InHours(-1)}, {"EndDate", InHours(1000)}, {field, value}};
  };
  manager->ApplyAdminData(
      {{"NoticeInGame", List<Value>{notice("veteran", "ReqMinLevel", 10), notice("once", "MaxAppearCnt", 1),
                                    notice("hidden", "MaxAppearCnt", 0)}}});
  // A show record that cannot be parsed must count as no record and not stop the notices.
  Preferences::SetString("NotiShowInfos", "{damaged");
  // Entries are id|ticks, parted by commas. The stamp is 23 hours ahead of DateTime::Now, and
  // moving the server time on by a day does not end it: "hidden" is still absent from the third
  // list. The entry "gone" names no notice at hand.
  Preferences::SetString("DoNotShowNotice_Today", Format("hidden|{0},gone|1", DateTime::Now().AddHours(23).ticks));
  const auto nextDay = [] { Util::SetServerTime(Util::GetServerTime().AddDays(1)); };

  EXPECT_EQ(IdsOf(manager->TakeNoticesToShow(user)), Ids{"once"});
  // Taking the notices again does not use up a limit of 1: "once" comes back the same day and the
  // day after, and is gone on the second day.
  EXPECT_EQ(IdsOf(manager->TakeNoticesToShow(user)), Ids{"once"});
  nextDay();
  EXPECT_EQ(IdsOf(manager->TakeNoticesToShow(user)), Ids{"once"});
  nextDay();
  // With its stamp an hour in the past, "hidden" returns. Its MaxAppearCnt of 0 therefore means no
  // limit, not no showing.
  Preferences::SetString("DoNotShowNotice_Today", Format("hidden|{0}", DateTime::Now().AddHours(-1).ticks));
  EXPECT_EQ(IdsOf(manager->TakeNoticesToShow(user)), Ids{"hidden"});

  MasterTable::Const()->NoticeForLegendFestival = {{"ReqMinLevel", 2}};
  AddEvent({{"Atb", "Gacha"}}, 5);
  engine->Step();
  // Index 0 needs a notice in the list even below the festival's level; "hidden" is there to fill
  // it. At level 2 the festival's notice stands first.
  EXPECT_FALSE(manager->GetFullScreenNotice(user)[0]->ForLegendFestival());
  user->Level = 2;
  EXPECT_TRUE(manager->GetFullScreenNotice(user)[0]->ForLegendFestival());
}

TEST_F(HubTest, ResettingLocalDataKeepsWhatBelongsToTheDevice) {
  Preferences::SetInt("PUSH_MESSAGE_GUILD", 0);
  for (const char* key : {"Language", "GameUserObjID", "LastEmailKey"}) Preferences::SetString(key, "English");
  manager->DeleteLocalData();
  // The default is 1, so reading 0 proves that the stored value survived; a deleted key would read
  // as 1.
  EXPECT_EQ(Preferences::GetInt("PUSH_MESSAGE_GUILD", 1), 0);
  EXPECT_EQ(Preferences::GetString("Language"), "English");
  for (const char* key : {"GameUserObjID", "LastEmailKey", "PUSH_MESSAGE"})
    EXPECT_FALSE(Preferences::HasKey(key)) << key;
}

TEST_F(HubTest, RaidsAreCachedOnceAndRanked) {
  RaidCache& raids = RaidCache::Instance();
  raids.ApplyRaidInfo(
      ParseJson(R"({"RaidList": [{"objectId": "a"}], "GlobalRaidList": [{"objectId": "a"}, {"objectId": "b"}],
      "RaidClearInfo": {"UserObjectID": "other", "RaidClearHistory": {"1": [1]}}})")
          .AsMap(),
      user);
  // Raid "a" is in both lists and is left out of the global ones, being in the player's own list
  // already.
  EXPECT_EQ(raids.globalRaidDetailInfos.Keys(), Ids{"b"});
  // The clear history names another user's id, so it must not be written to this player.
  EXPECT_TRUE(user->RaidClearHistory.Empty());

  raids.ApplyRaidDetailInfo("a",
                            ParseJson(R"({"RaidRecords": [{"GameUserObjectID": "slow", "AccDamage": 5, "PlayCount": 3},
      {"GameUserObjectID": "top", "AccDamage": 9, "PlayCount": 9}],
      "MyRecord": {"GameUserObjectID": "me", "AccDamage": 5, "PlayCount": 2}})")
                                .AsMap());
  // More damage ranks first, and equal damage goes to fewer plays: "me" with 5 in 2 plays stands
  // before "slow" with 5 in 3. The player's own record is ranked though it comes apart from
  // RaidRecords, and an unknown player gets -1.
  for (const auto& [player, rank] : {std::pair{"top", 1}, {"me", 2}, {"slow", 3}, {"nobody", -1}}) {
    EXPECT_EQ(raids.GetRaidRank("a", player), rank) << player;
  }
}

TEST_F(HubTest, ProposedPlayersAreStrangersAndListedOnce) {
  const auto player = [](const char* id) {
    return Dict{{"objectId", id}, {"RepresentCard", Dict{{"MasterCardID", 3}}}};
  };
  const auto fetch = offline.calls.Find([](const auto& call) { return call.function == "FetchMyFriends"; });
  // Answering the waiting fetch makes "friend" a friend before any proposals arrive, which is what
  // lets them be filtered below.
  fetch.finish({.reply = {{"FriendList", List<Value>{player("friend")}}}});

  FriendManager& friends = FriendManager::Instance();
  // The season's leaders as the game last fetched them: the third of them is suggested.
  const ScopeExit forgetLeaders([] { PvPPage::PvPTopInfos.Clear(); });
  for (const char* owner : {"x", "y", "b"}) {
    PvPPage::PvPTopInfos.Add(Util::RecordFrom<PvPRankRecord>(Dict{{"Owner", owner}}));
  }
  Dict ranked = player("c");
  ranked.Set("LastPvPSeasonRecord", Dict{{"Rank", 57}});
  // Of the recommended, the friend and the second "a" drop out. The good friends then lose "a"
  // too, as it is already recommended, leaving "b" and "c".
  friends.ApplyReply({{"RecommendedFriends", List<Value>{player("a"), player("friend"), player("a")}},
                      {"GoodFriends", List<Value>{player("a"), player("b"), ranked}}});
  friends.ApplyReply({{"EventFriends", List<Value>{Dict{{"objectId", "lent"}, {"AtbOverride", "Water"}}}}});
  EXPECT_EQ(IdsOf(friends.recommendInfos), Ids{"a"});
  EXPECT_EQ(IdsOf(friends.goodFriends), (Ids{"b", "c"}));
  // "b" came without a rank and takes its place among the leaders x, y, b, which is 3.
  EXPECT_EQ(friends.goodFriends[0]->LastPvPSeasonRecord->Rank, 3);
  EXPECT_EQ(friends.goodFriends[1]->LastPvPSeasonRecord->Rank, 57) << "not among the leaders: the server's rank";
  // The reply gave the card a MasterCardID and no level, so it must be filled in to level 1.
  EXPECT_EQ(friends.goodFriends[0]->RepresentCard->level(), 1);
  EXPECT_TRUE(friends.IsEvent("lent"));
  EXPECT_EQ((*friends.EventFriend)[0]->RepresentCard->atb, CardAttribute::Water);
}

TEST_F(HubTest, NoticesFollowOneAnotherUntilOneIsFollowedAndThenTheCalendarComes) {
  const auto notice = [](const char* id, const char* text) {
    return Dict{{"objectId", id},           {"Activated", true},        {"NoticeType", "FullScreen"},
                {"StartDate", InHours(-1)}, {"EndDate", InHours(1000)}, {"Notice", Dict{{"English", text}}}};
  };
  const auto top = [&] { return hub->GetTop()->GetName(); };
  const auto shownId = [&] { return hub->GetTop().As<FullScreenNotice>()->Notice()->objectId; };
  manager->ApplyAdminData({{"NoticeInGame", List<Value>{notice("first", "Backdrop/lobby"),
                                                        notice("second", "Backdrop/lobby,OpenWorldMapToken,Outpost"),
                                                        notice("third", "Backdrop/lobby")}}});
  // The routine waits on each popup, so the steps below give it time to bring up the next one.
  manager->StartRoutine(manager->ShowFullScreenNotice(hub, user));
  engine->StepFor(0.5f);
  EXPECT_EQ(shownId(), "first");
  hub->GetTop()->Close();
  engine->StepFor(0.5f);
  EXPECT_EQ(shownId(), "second");
  // Following the link, instead of closing, ends the run of notices; the routine goes straight on
  // to the calendar.
  hub->GetTop().As<FullScreenNotice>()->Link();
  engine->StepFor(0.5f);
  EXPECT_EQ(top(), "DailyAttendance") << "a followed link skips the third";
}

TEST(GameManagerFiles, MasterRowsOfAFileAreAppended) {
  // Declared before the engine, the folder is destroyed after it and so outlasts every read.
  File::TemporaryFolder assets;
  File::WriteAtomic(assets.Path() + "/Master/Backs.json", R"([{"ID": 4, "Order": 2}, {"ID": 9}])");
  Engine engine{{.extra_asset_roots = {assets.Path()}}};
  // One row is there beforehand, so a count of 3 with the file's rows at 1 and 2 shows appending,
  // not replacing.
  List<Ref<MasterCardBack>> backs{New<MasterCardBack>()};
  GameManager::GetMasterDataFromFile("Master/Backs", backs);
  ASSERT_EQ(backs.Count(), 3);
  EXPECT_EQ(backs[1]->ID, 4);
  EXPECT_EQ(backs[2]->ID, 9);
  EXPECT_THROW(GameManager::GetMasterDataFromFile("Master/Nothing", backs), ArgumentError);
}

TEST_F(HubTest, TheOperatorsToolLoaderLeavesTheStartScene) {
  // The scene's file must name the loader, or finding none in the next check would prove nothing.
  // A missing file reads as empty and fails here.
  EXPECT_THAT(Resources::ReadFile("scenes/hub/PreLoader.xml").value_or(""), testing::HasSubstr("<AdminToolLoader/>"));
  EXPECT_TRUE(Scenes::FindAll<AdminToolLoader>(Search::WithInactive).Empty());
}

// The selector has no close of its own: the hub's back button stands over it and closes it.
TEST_F(HubTest, ALinkToASkinOpensTheHomesSelectorOnItAndTheBackButtonClosesIt) {
  EXPECT_FALSE(FullScreenNotice::OnLink({"OpenUISkinSelector", "0"}, user, hub));
  engine->StepFor(0.6f);
  // The link opens the home first and the selector above it, so both are open and the selector is
  // on top.
  EXPECT_TRUE(hub->IsPopupOpen("MyHome"));
  EXPECT_EQ(hub->GetTop()->GetName(), "UISkinSelector");
  engine->StepFor(1);
  EXPECT_FALSE(driver->IsVisible("UISkinSelector/close"));
  driver->Tap("backBtn");
  engine->StepFor(1.5f);
  EXPECT_FALSE(hub->IsPopupOpen("UISkinSelector"));
}

// The day's calendar and the welcome gifts close by the hub's back button, which stands clear of the board.
TEST_F(HubTest, TheDaysCalendarEndsAboveTheBackButtonAndTheWelcomeGiftsAreClosedByIt) {
  // Gives the rectangle a node was drawn at, or nullopt when it is not among the visible widgets,
  // so that an undrawn node cannot pass for one that does not overlap.
  const auto placeOf = [&](const Handle<Node>& node) -> std::optional<Rect> {
    const List<SeenWidget> widgets = frontEnd->VisibleWidgets();
    for (const SeenWidget& seen : widgets.Items()) {
      if (seen.node == node) return seen.place;
    }
    return std::nullopt;
  };
  hub->OpenNewUserPresent();
  engine->StepFor(0.5f);
  ASSERT_EQ(hub->GetTop()->GetName(), "NewUserPresentPopup");
  Shot("welcome-gifts");
  EXPECT_TRUE(driver->IsFree("backBtn")) << "the welcome gifts have no close of their own";
  driver->Tap("backBtn");
  engine->StepFor(0.5f);
  EXPECT_FALSE(hub->IsPopupOpen("NewUserPresentPopup"));

  // A gift last taken yesterday makes today's calendar due.
  user->LoginGiftTakenTime = Util::GetServerTime().AddDays(-1);
  manager->ShowDailyAttendance(hub);
  engine->StepFor(0.5f);
  ASSERT_EQ(hub->GetTop()->GetName(), "DailyAttendance");
  Shot("days-calendar");
  const std::optional<Rect> back = placeOf(hub->backBtn);
  const std::optional<Rect> board = placeOf(Scenes::Find<DailyAttendance>()->bg->GetNode());
  ASSERT_TRUE(back && board) << "the board and the back button are both drawn";
  EXPECT_FALSE(back->Overlaps(*board));
}

TEST_F(HubTest, APlayerWithoutDecksGetsTheCalendarInThePlainSkin) {
  // With no battle setting there is no deck to take a skin from, and the calendar must open all
  // the same.
  user->BattleSetting.Clear();
  user->LoginGiftTakenTime = Util::GetServerTime().AddDays(-1);
  manager->ShowDailyAttendance(hub);
  engine->StepFor(0.5f);
  EXPECT_EQ(hub->GetTop()->GetName(), "DailyAttendance");
}
