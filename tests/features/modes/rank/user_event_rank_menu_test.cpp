#include "features/modes/rank/user_event_rank_menu.h"
#include "core/server_clock.h"
#include "data/master/master_abyss_crack.h"
#include "data/master/master_achievement.h"
#include "data/master/master_table.h"
#include "data/player/rank_records.h"
#include "data/player/user_event_rank_info.h"
#include "platform/widgets/label.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/ranks/rank_widgets.h"

namespace {

Ref<UserEventRankRecord> Entry(const std::string& owner, int64_t score, const std::string& guild = "") {
  const auto entry = New<UserEventRankRecord>();
  entry->MasterID = 7;
  entry->OwnerID = owner;
  entry->Nickname = owner + " the Very Long-Named Wanderer";
  entry->Score = score;
  entry->Level = 58;
  entry->GuildUID = guild;
  entry->GuildName = guild.empty() ? "" : "The Lanterns of the Far Shore";
  entry->GuildLevel = 12;
  return entry;
}

// The leaders with the player among them, and a ranking the player has no record in.
TEST_F(ScreenTest, AnEventsRankingShowsItsLeadersAndKeepsThePlayersOwnRowOrSaysThereIsNone) {
  const auto ranking = New<UserEventRankInfo>();
  for (int place = 0; place < 12; ++place) {
    ranking->TopInfos.Add(Entry(Format("p{0}", place), 987'654'321 - place * 1'000'111, place % 3 ? "" : "g"));
  }
  ranking->myRecord = Util::DeepCopy(ranking->TopInfos[4]);
  ranking->ReCalcRank(7);
  const auto menu = Open<UserEventRankMenu>("UserEventRankMenu", [&](auto screen) {
    screen->Init("TITLE_RANK_EVENT", "Season 3", DateTime(2031, 2, 3), 7, ranking);
  });
  ASSERT_TRUE(menu);
  EXPECT_TRUE(menu->myRank->IsActive());
  EXPECT_FALSE(menu->myRankEmpty->IsActive());
  EXPECT_EQ(menu->myRank->rank->rankNumber, 5);
  EXPECT_EQ(menu->eventDuration->GetText().find("2031.02.03") != std::string::npos, true);
  Shot("event-ranking");

  ranking->myRecord = New<UserEventRankRecord>();
  hub->heard.Clear();
  menu->Init("TITLE_RANK_EVENT", "", DateTime(2031, 2, 3), 7, ranking);
  EXPECT_FALSE(menu->myRank->IsActive());
  EXPECT_TRUE(menu->myRankEmpty->IsActive());
  EXPECT_FALSE(menu->season->IsActive());
  EXPECT_TRUE(hub->heard.Contains("ShowLeftSideButton UserEventRankMenu False"))
      << "the side buttons step aside also for a player who is not ranked";
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// A record of the running abyss crack shows its place in the colours of the first three or as a number, its owner's
// title and card; a record of another crack shows the empty look.
TEST_F(ScreenTest, AnAbyssCracksRecordShowsItsPlaceAndOwnerOnlyWhileItsCrackRuns) {
  const Ref<MasterAbyssCrack> season = MasterTable::Instance().MasterAbyssCrack.First();
  Util::SetServerTime(season->BeginDate.ToServerTime().AddDays(1));
  const auto row = Show<UIListItem_EventRankRecord>(R"(<Use template="Ranks/EventRankRecord"/>)");
  const Ref<MasterUserTitle> title = MasterTable::Instance().MasterUserTitle.Find(
      [](const Ref<MasterUserTitle>& row) { return row && row->Enabled && !row->Name.empty(); });
  ASSERT_TRUE(title);
  const auto record = Entry("p1", 4321);
  record->MasterID = season->ID;
  record->UserTitleID = title->ID;
  for (auto [rank, medal] : {std::pair{1, 0}, {3, 2}, {7, -1}}) {
    record->Rank = rank;
    row->Apply(record);
    EXPECT_TRUE(row->main->IsActive() && !row->empty->IsActive());
    for (int place = 0; place < 3; ++place) EXPECT_EQ(row->colorRankNum[place]->IsActive(), place == medal) << rank;
    EXPECT_EQ(row->rankNum->IsActive(), medal < 0);
    const Handle<Label> shown = medal < 0 ? row->rankNum : row->colorRankNum[medal];
    EXPECT_EQ(shown->GetText(), ToText(rank));
  }
  EXPECT_EQ(row->userTitle->GetText(), title->GetNameWithTierColor());
  EXPECT_TRUE(row->cardViewer->IsActive());

  record->MasterID = season->ID + 1;
  row->Apply(record);
  EXPECT_TRUE(row->empty->IsActive() && !row->main->IsActive()) << "a record of a crack that is not running";
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

}  // namespace
