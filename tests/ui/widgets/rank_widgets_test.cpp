/*
 * Shows the rank badge and the tier badge from their templates, feeds them ranks and points, and
 * checks which child widgets are active and what they read. The tier tests build their input with
 * `Record`, except where a tier is taken straight from the master table. Each test applies several
 * values to one widget in turn, so the checks also cover what the value before left behind.
 */
#include "ui/widgets/ranks/rank_widgets.h"

#include "data/master/master_pvp.h"
#include "data/master/master_table.h"
#include "data/player/rank_records.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/counters/count.h"
#include "ui/screen_fixture.h"

namespace {

using RankWidgets = ScreenTest;

Ref<PvPRankRecord> Record(int points, int rank) {
  auto record = New<PvPRankRecord>();
  record->PvPPoint = points;
  record->Rank = rank;
  return record;
}

TEST_F(RankWidgets, ARankShowsAMedalForEachOfTheFirstThreeAndTheNumberAfter) {
  const auto badge = Show<RankNumber>(R"(<Use template="Ranks/RankNumber"/>)");
  struct Case {
    int rank;
    List<bool> shown;  // first, second, third, number
  };
  // Rank 0 shows nothing at all, not even a number. It follows rank 4, so the number that was just
  // on has to be switched off again.
  for (const Case& c : {Case{1, {true, false, false, false}}, Case{2, {false, true, false, false}},
                        Case{3, {false, false, true, false}}, Case{4, {false, false, false, true}},
                        Case{0, {false, false, false, false}}}) {
    badge->Apply(c.rank);
    EXPECT_EQ((List<bool>{badge->rankFirst->IsActive(), badge->rankSecond->IsActive(), badge->rankThird->IsActive(),
                          badge->rank->IsActive()}),
              c.shown)
        << c.rank;
  }
  badge->Apply(4);
  EXPECT_EQ(badge->rank->GetText(), "4");
}

TEST_F(RankWidgets, ATierBadgeShowsTheGradeTheRankOrTheChampion) {
  const auto item = Show<PvPRankItem>(R"(<Use template="Ranks/PvPRankItem"/>)");
  item->Apply(Record(420, 5000));  // silver of the second grade
  EXPECT_EQ(item->mainTitle->GetText(), "Silver");
  EXPECT_TRUE(item->subIcon->IsActive());
  EXPECT_FALSE(item->rankLabel->IsActive());
  EXPECT_FALSE(item->championLabel->IsActive());
  Shot("tier-silver");

  item->Apply(Record(2400, 40));
  EXPECT_EQ(item->mainTitle->GetText(), "Grandmaster");
  EXPECT_FALSE(item->subIcon->IsActive());
  ASSERT_TRUE(item->rankLabel->IsActive());
  EXPECT_EQ(item->rankLabel->GetText(), "Rank 40");
  Shot("tier-grandmaster");

  item->Apply(Record(99999, 1));
  EXPECT_TRUE(item->championLabel->IsActive());
  EXPECT_EQ(item->championLabel->GetText(), ClientUtil::GetLocalStr("PVP_CHAMPION_LABEL")) << "the layout's words";
  EXPECT_FALSE(item->rankLabel->IsActive());
  Shot("tier-champion");

  // A tier by itself shows its first rank and its least points.
  const auto grandmaster =
      MasterTable::Instance().MasterPvPRankTier.Find([](const auto& tier) { return tier->MinRank == 11; });
  item->Apply(grandmaster);
  EXPECT_EQ(item->rankLabel->GetText(), "Rank 11");
  // The target is the value the counter is heading for, so the check needs no wait for the figures
  // to finish rolling.
  EXPECT_EQ(item->pvpPointLabel->getTargetValue(), grandmaster->MinPvPPoint);
}

TEST_F(RankWidgets, AMatchWithinTheTierRollsOnlyThePoints) {
  const auto item = Show<PvPRankItem>(R"(<Use template="Ranks/PvPRankItem"/>)");
  item->Apply(Record(1000, 300));
  const Ref<MasterPvPRankTier> shown = item->mprt;
  // A marker that no tier is called by: drawing the tier again would overwrite it.
  item->mainTitle->SetText("kept");
  item->UpdateRecord(Record(1010, 280));
  EXPECT_EQ(item->mprt, shown);
  EXPECT_EQ(item->mainTitle->GetText(), "kept") << "the same tier is not drawn again";
  EXPECT_EQ(item->pvpPointLabel->getTargetValue(), 1010);
  // 2000 points at rank 5 belong to another tier, so here the title must be redrawn.
  item->UpdateRecord(Record(2000, 5));
  EXPECT_EQ(item->mainTitle->GetText(), "Champion");
}

}  // namespace
