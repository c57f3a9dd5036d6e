/*
 * Gives the same card, level and grade to a record of each ranking, applies it to that ranking's
 * own row and compares the card that the row's viewer holds. Holding fills the record, a function
 * for each board builds the row and returns its viewer, and one loop at the end makes the same
 * checks on them all. A new board needs only another entry in the table.
 */
#include "battle/model/card_info.h"
#include "data/client/rankings/abyss_crack_season.h"
#include "data/master/master_abyss_crack.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/player/raid_records.h"
#include "data/player/rank_event_records.h"
#include "data/player/rank_records.h"
#include "data/player/user_event_rank_info.h"
#include "features/modes/abysscrack/abyss_crack_pages.h"
#include "features/modes/raid/raid_user_list.h"
#include "features/modes/rank/rank_rows.h"
#include "features/modes/rank/user_event_rank_menu.h"
#include "features/modes/tower/trial_tower_ranks.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/cards/card_viewer_simple.h"

namespace {

using RankedCards = ScreenTest;

// Shared by Holding and the final checks; they must differ from the level and grade of the highest
// card, or the test could not tell a kept card from a made-up one.
constexpr int kLevel = 12, kGrade = 2;

// Fills the representative card fields every kind of ranked record carries alike.
template <class Record>
Ref<Record> Holding(int card) {
  // Works for any record type with these three fields. The rest keep their defaults unless the
  // board sets them.
  const auto record = New<Record>();
  record->RepresentCardID = card;
  record->RepresentCardLevel = kLevel;
  record->RepresentCardGrade = kGrade;
  return record;
}

// A leader's row shows the card they hold, at its own level and grade, so that it reads as their profile shows it and
// not as a highest card they never had.
TEST_F(RankedCards, EveryBoardsRowShowsTheHoldersCardAtTheLevelAndGradeTheRecordKeeps) {
  // Takes the first real card that is no wild card, so the test is not tied to one ID in the
  // table.
  const Ref<MasterCard> master = MasterTable::Instance().MasterCard.Find(
      [](const Ref<MasterCard>& row) { return row && row->ID > 0 && !row->IsWildCard(); });
  ASSERT_TRUE(master);
  const Ref<CardInfo> highest = CardInfo::CreateMockCardInfo(0, master->ID);
  // One difference is enough: a highest card of level 12 and grade 3 would still be told apart by
  // its grade.
  ASSERT_TRUE(highest->level() != kLevel || highest->grade() != kGrade) << "the fixture tells the two apart";

  // Serves only rows that call their viewer representCard. The rank event, abyss crack and raid
  // rows use other names and so return theirs directly.
  const auto viewerOf = [](const auto& row) { return row ? row->representCard : nullptr; };
  const struct {
    const char* board;
    std::function<Handle<CardViewerSimple>()> apply;
  } boards[] = {
      {"trial tower",
       [&] {
         const auto row = Show<UIListItemTrialTowerRanker>(R"(<Use template="Ranks/TrialTowerRanker"/>)");
         const auto record = Holding<TrialTowerRankRecord>(master->ID);
         record->Season = -1;
         record->Nickname = "Brannoc#1234";
         record->Level = 58;
         record->HighestScore = 48'210;
         record->Rank = 4;
         row->Apply(record);
         Shot("tower-ranker-card");
         return viewerOf(row);
       }},
      {"season ranking",
       [&] {
         const auto row = Show<UIListITemPvPRanker>(R"(<Use template="PvP/RankerRow"/>)");
         row->Apply(Holding<PvPRankRecord>(master->ID));
         return viewerOf(row);
       }},
      {"rank event",
       [&] {
         const auto row = Show<UIListItemRank>(R"(<Use template="Ranks/RankRow"/>)");
         row->Apply(Holding<FiddleRankUserInfo>(master->ID));
         return row ? row->cardViewer : nullptr;
       }},
      {"user event",
       [&] {
         // The menu opens on an empty ranking, and the record is then applied straight to the
         // player's own row.
         const auto menu = Open<UserEventRankMenu>("UserEventRankMenu", [&](auto screen) {
           screen->Init("TITLE_RANK_EVENT", "Season 3", DateTime(2031, 2, 3), 7, New<UserEventRankInfo>());
         });
         if (menu) menu->myRank->Apply(Holding<UserEventRankRecord>(master->ID));
         return menu ? viewerOf(menu->myRank) : nullptr;
       }},
      {"abyss crack",
       [&] {
         const auto row = Show<UIListItem_AbyssCrackRecord>(R"(<Use template="Ranks/AbyssCrackRecord"/>)");
         const auto record = Holding<AbyssCrackRankRecord>(master->ID);
         if (const Ref<MasterAbyssCrack> season = AbyssCrackRanks::RunningSeason()) record->MasterID = season->ID;
         row->Apply(record);
         return row ? row->cardViewer : nullptr;
       }},
      {"raid record",
       [&] {
         const auto bar = Show<RaidRecordBar>(R"(<Use template="Raid/RecordRow"/>)");
         bar->Apply(1, Holding<UserRaidRecord>(master->ID), 1000, New<UserRaid>(), 1, false, nullptr);
         return bar ? bar->repCardView : nullptr;
       }},
  };
  // Each row is built only when its turn comes. A missing viewer ends the whole test there, and
  // the board's name tells which one failed.
  for (const auto& [board, apply] : boards) {
    const Handle<CardViewerSimple> viewer = apply();
    ASSERT_TRUE(viewer && viewer->ci) << board;
    EXPECT_EQ(viewer->ci->MasterCardID, master->ID) << board;
    EXPECT_EQ(viewer->ci->level(), kLevel) << board;
    EXPECT_EQ(viewer->ci->grade(), kGrade) << board;
  }
}

}  // namespace
