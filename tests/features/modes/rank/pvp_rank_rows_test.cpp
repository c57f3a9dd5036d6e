#include "battle/engine/game_master.h"
#include "core/text_util.h"
#include "data/master/general_reward.h"
#include "data/master/master_achievement.h"
#include "data/master/master_pvp.h"
#include "data/master/master_rank.h"
#include "data/master/master_table.h"
#include "data/player/player_fixture.h"
#include "data/player/rank_event_records.h"
#include "data/player/rank_records.h"
#include "features/modes/rank/rank_rows.h"
#include "features/online/pvp/pvp_popups.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/ranks/rank_widgets.h"

namespace {

using PvPRankRows = ScreenTest;

Handle<UIListItemPvPRank> RowOf(const Handle<PvPRankInfoPopup>& popup, const Ref<MasterPvPRankTier>& tier) {
  return popup->rankInfoList->GetAllItems<UIListItemPvPRank>().Find(
      [&](const Handle<UIListItemPvPRank>& row) { return row->data == tier; });
}

// A tier of places says its points and places in words, the first place's with its own words, and its badge leaves
// out the points; a tier of points leaves the words empty and shows its points. A box stands for each reward.
TEST_F(PvPRankRows, ATiersRowSaysWhatItTakesAndShowsWhatItPays) {
  auto& tiers = MasterTable::Instance().MasterPvPRankTier;
  const Ref<MasterPvPRankTier> bronze = tiers.Find([](const auto& tier) { return tier->MinRank == -1; });
  const List<Ref<GeneralReward>> paid = bronze->Rewards;
  bronze->Rewards = {paid.First()};
  const Handle<PvPRankInfoPopup> popup =
      Open<PvPRankInfoPopup>("PvPRankInfoPopup", [bronze](Handle<PvPRankInfoPopup> shown) { shown->Init(bronze); });
  ASSERT_TRUE(popup);
  Shot("pvp-all-tiers");

  const auto named = [&](const std::string& name) {
    return RowOf(popup, tiers.Find([&](const auto& tier) { return tier->Name == name; }));
  };
  const Handle<UIListItemPvPRank> champion = named("PVP_TIER_CHAMPION");
  const Handle<UIListItemPvPRank> grandmaster = named("PVP_TIER_GRANDMASTER");
  const Handle<UIListItemPvPRank> lowest = RowOf(popup, bronze);
  ASSERT_TRUE(champion && grandmaster && lowest);
  EXPECT_EQ(champion->detailConditionInfo->GetText(), "1950 points or more, and a place in the top 10");
  EXPECT_EQ(grandmaster->detailConditionInfo->GetText(), "1950 points or more, and rank 11 to 100");
  EXPECT_FALSE(grandmaster->item->pvpPointLabel->IsActive());
  EXPECT_EQ(lowest->detailConditionInfo->GetText(), "");
  EXPECT_TRUE(lowest->item->pvpPointLabel->IsActive());

  EXPECT_TRUE(champion->rewardBoxs[1]->IsActive());
  EXPECT_EQ(champion->rewardBoxs[1]->type, champion->data->Rewards[1]->RewardType);
  EXPECT_TRUE(lowest->rewardBoxs[0]->IsActive());
  EXPECT_FALSE(lowest->rewardBoxs[1]->IsActive()) << "a tier of one reward has one box";
  bronze->Rewards = paid;
}

// The first three places take their medals and the others their number; a title shows in its colour and lends its
// badge to the level's plate, which keeps its own look for a title without one.
TEST_F(PvPRankRows, ARankersRowShowsThePlaceTheTitleAndItsBadge) {
  const auto row = Show<UIListITemPvPRanker>(R"(<Use template="PvP/RankerRow"/>)");
  ASSERT_TRUE(row);
  const std::string ownPlate = row->levelBG->SpriteName();
  const Ref<MasterUserTitle> title = MasterTable::Instance().MasterUserTitle.Find(
      [](const Ref<MasterUserTitle>& row) { return row && !row->Name.empty(); });
  const auto record = New<PvPRankRecord>();
  record->Nickname = "Bartholomew#0042";
  record->Level = 87;
  record->PvPPoint = 1890;

  struct Case {
    int rank;
    int medal;  // 0 for none
    const char* place;
  };
  for (const Case& each : {Case{1, 1, ""}, {2, 2, ""}, {3, 3, ""}, {4, 0, "4"}, {250, 0, "250"}, {kUnranked, 0, "-"}}) {
    SCOPED_TRACE(each.rank);
    record->Rank = each.rank;
    row->Apply(record);
    EXPECT_EQ(row->rankFirst->IsActive(), each.medal == 1);
    EXPECT_EQ(row->rankSecond->IsActive(), each.medal == 2);
    EXPECT_EQ(row->rankThird->IsActive(), each.medal == 3);
    EXPECT_EQ(row->rankLabel->IsActive(), each.medal == 0);
    if (each.medal == 0) EXPECT_EQ(row->rankLabel->GetText(), each.place);
  }
  EXPECT_EQ(row->nickname->GetText(), "Bartholomew#0042") << "the name as the record has it";
  EXPECT_EQ(row->level->GetText(), "87");
  EXPECT_FALSE(row->userTitleLabel->IsActive());

  record->UserTitleID = title->ID;
  title->TitleIcon = "icon_trophy";
  row->Apply(record);
  EXPECT_TRUE(row->userTitleLabel->IsActive());
  EXPECT_EQ(row->userTitleLabel->GetText(), title->GetNameWithTierColor());
  EXPECT_TRUE(Text::Contains(row->userTitleLabel->GetText(), title->GetName()));
  EXPECT_EQ(row->levelBG->SpriteName(), "icon_trophy");
  title->TitleIcon = "";
  row->Apply(record);
  EXPECT_EQ(row->levelBG->SpriteName(), ownPlate);
  Shot("pvp-ranker-row");
}

// An event row shows the score rounded as it reads; the replay of a record of another engine, of one that names none,
// or of one that the server never stored, first warns, and the box's OK fetches it all the same (the server knows no
// such record).
TEST_F(PvPRankRows, AnEventRowsReplayOfAnotherOrUnnamedEngineWarnsFirst) {
  Connect();
  const Ref<MasterRank> event = MasterTable::Instance().MasterRank.Find([](const auto& row) { return bool(row); });
  ASSERT_TRUE(event);
  const auto row = Show<UIListItemRank>(R"(<Use template="Ranks/RankRow"/>)");
  ASSERT_TRUE(row);
  row->user = user;
  row->mom = hub;
  const auto record = New<FiddleRankUserInfo>();
  record->objectId = "record-1";
  record->GameUserObjectID = user->objectId;  // the player's own may always be watched
  record->RankID = event->ID;
  record->Rank = 4;
  record->Score = 1234.6;
  for (const auto& [id, version] : {std::pair{"record-1", ""}, {"record-1", "3.5.48"}, {"", GameMaster::GMVersion}}) {
    SCOPED_TRACE(Format("{0} {1}", id, version));
    record->objectId = id;
    record->GMVersion = version;
    row->Apply(record);
    EXPECT_EQ(row->score->GetText(), "1,235");
    EXPECT_TRUE(row->replayBtn->IsInteractable()) << "the player's own";
    row->OnPlayReplay();
    Settle();
    const Handle<OkPopupBox> box = Top<OkPopupBox>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->label->GetText(), ClientUtil::GetLocalStr("WARNING_SHOW_REPLAY"));
    box->Close();
    WaitFor([&] { return Top<OkPopupBox>() && Top<OkPopupBox>() != box; });  // the server's answer to the fetch
    Top<OkPopupBox>()->Close();
    Settle();
  }
}

}  // namespace
