/*
 * Opens one event ranking screen and feeds it three states of the same ranking object in turn: the
 * player among the leaders, far below them, and without a record. Each change to the ranking
 * reaches the screen only through another call of Init. The own row, the note shown in its place
 * and the messages sent are checked after the calls that affect them.
 */
#include "features/modes/rank/user_event_rank_menu.h"
#include "data/master/master_table.h"
#include "data/player/rank_records.h"
#include "data/player/user_event_rank_info.h"
#include "features/guild/guild_mark_viewer.h"
#include "platform/widgets/label.h"
#include "platform/widgets/scroll_view.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/ranks/rank_widgets.h"

namespace {

// Without a guild, the name is empty and the mark is 0. MasterID is 7, the same event number that
// the test passes to ReCalcRank and Init.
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
  entry->GuildMark = guild.empty() ? 0 : GuildMarkCode::Compose(1, 1, 1);
  return entry;
}

// The leaders with the player among them, and a ranking the player has no record in.
TEST_F(ScreenTest, AnEventsRankingShowsItsLeadersAndKeepsThePlayersOwnRowOrSaysThereIsNone) {
  const auto ranking = New<UserEventRankInfo>();
  for (int place = 0; place < 12; ++place) {
    // Scores fall by 1,000,111 a place, from 987,654,321 to 983,653,877 at index 4, so list order
    // is rank order. Places 0, 3, 6 and 9 have a guild.
    ranking->TopInfos.Add(Entry(Format("p{0}", place), 987'654'321 - place * 1'000'111, place % 3 ? "" : "g"));
  }
  // The copy keeps the player's record a separate object from the fifth leader's. ReCalcRank then
  // has to give it rank 5, which the own row shows below.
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
  // The own row stands level with its place in the list while that is in sight.
  engine->StepFrames(2);
  const List<Handle<UIListItem_UserEventRank>> rows =
      menu->rankList->GetNode()->GetAllInChildren<UIListItem_UserEventRank>();
  ASSERT_GT(rows.Count(), 4);
  EXPECT_NEAR(menu->myRank->GetNode()->WorldPosition().y, rows[4]->GetNode()->WorldPosition().y, 0.5f);
  Shot("event-ranking");
  // A guild's row shows its mark beside its name.
  {
    // The first leader is place 0, which was given a guild.
    const auto leader = menu->rankList->GetNode()->GetAllInChildren<UIListItem_UserEventRank>().First();
    ASSERT_TRUE(leader->guildMark);
    EXPECT_TRUE(leader->guildName->IsActiveInScene());
    EXPECT_TRUE(leader->guildMark->icon->GetTexture()) << "the mark's icon is drawn";
  }

  // Ranked below the leaders: the own row waits under the list.
  ranking->myRecord = Entry("me", 12);
  // Set by hand, as the ranks are not worked out again; 480 lies far beyond the twelve leaders.
  ranking->myRecord->Rank = 480;
  menu->Init("TITLE_RANK_EVENT", "Season 3", DateTime(2031, 2, 3), 7, ranking);
  engine->StepFrames(2);
  ASSERT_TRUE(menu->myRank->IsActive());
  const Handle<Node> view = menu->rankList->GetNode()->GetInParents<ScrollView>()->GetNode();
  const Widget* frame = Widget::On(*view);
  // Both edges are turned into world heights before they are compared, since the list and the own
  // row each measure in their own space. The own row's top may not stand above the list's bottom.
  const float listBottom = view->ToWorld(Vec3{0, frame->LocalRect().Bottom(), 0}).y;
  const Widget* own = Widget::On(*menu->myRank->GetNode());
  EXPECT_LE(menu->myRank->GetNode()->ToWorld(Vec3{0, own->LocalRect().Top(), 0}).y, listBottom + 0.01f);
  Shot("event-ranking-below");

  ranking->myRecord = New<UserEventRankRecord>();
  // Emptied so that the message found below can come only from the next Init, not from the two
  // before it.
  hub->heard.Clear();
  // The empty season text must hide the season label as well.
  menu->Init("TITLE_RANK_EVENT", "", DateTime(2031, 2, 3), 7, ranking);
  EXPECT_FALSE(menu->myRank->IsActive());
  EXPECT_TRUE(menu->myRankEmpty->IsActive());
  EXPECT_FALSE(menu->season->IsActive());
  EXPECT_TRUE(hub->heard.Contains("ShowLeftSideButton UserEventRankMenu False"))
      << "the side buttons step aside also for a player who is not ranked";
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

}  // namespace
