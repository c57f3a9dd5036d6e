#include "core/record_copy.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/master_guild.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "features/guild/guild_home.h"
#include "features/guild/guild_quest_rank.h"
#include "features/guild/guild_quest_viewer.h"
#include "features/guild/guild_screen_fixture.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"

// The running guild quest on the home, and the ranking of the guilds in it that every home of the run shares.
namespace {

Dict Ranked(const std::string& guildId, int questId, int64_t progress) {
  return {{"GuildID", guildId},
          {"QuestID", questId},
          {"Progress0", progress},
          {"Guild", Dict{{"objectId", guildId}, {"Name", guildId}, {"Level", 1}}}};
}

class GuildQuestScreens : public GuildScreens {
 protected:
  GuildQuestScreens() {
    user->GuildInfo = GuildOf(user->objectId, "");
    quest = GuildQuestRules::Running(Util::GetServerTime());
  }

  Handle<GuildHome> OpenHome() {
    return Open<GuildHome>("GuildHome", [&](auto home) { home->Init(user, nullptr, false); });
  }
  void SetProgress(int64_t value) {
    const Ref<GuildQuestInfo> record = New<GuildQuestInfo>();
    record->QuestID = quest->ID;
    record->Progress0 = value;
    user->GuildInfo->Quests = {record};
  }

  Ref<MasterGuildQuest> quest;
};

TEST_F(GuildQuestScreens, AGaugeRunsToTheGoalThenToEachThresholdInTurnAndStopsAtTheLast) {
  MasterTable::Const()->GuildQuestOverachieving = {1, 1.25, 1.5};
  for (const auto& [share, times] : {std::pair{0.0, 1.0}, {1.0, 1.0}, {1.01, 1.25}, {1.25, 1.5}, {1.6, 1.5}}) {
    EXPECT_EQ(GuildQuestRules::GaugeTimes(share), times) << share;
  }
  MasterTable::Const()->GuildQuestOverachieving = {};
  EXPECT_EQ(GuildQuestRules::GaugeTimes(3), 1);
}

TEST_F(GuildQuestScreens, TheHomeShowsTheRunningQuestsStepAndGaugeAndTheRoomsChangesMoveIt) {
  ASSERT_TRUE(quest) << "a quest runs every day of the year";
  SetProgress(quest->Repeat);
  const auto home = OpenHome();
  ASSERT_TRUE(home->guildQuest->curQuestInfo);
  EXPECT_EQ(home->guildQuest->title->GetText(), quest->GetName(quest->Repeat));
  EXPECT_EQ(home->guildQuest->progressBar->GetValue(), 1) << "exactly at the goal the gauge is full";
  EXPECT_TRUE(home->guildQuest->timer->IsActive());
  Shot("guild-home-quest");

  const auto change = New<GuildQuestInfoChange>();
  change->QuestID = quest->ID;
  user->GuildInfo->Quests[0]->Progress0 = quest->Repeat + 1;  // as the hub leaves the record
  home->OnQuestChange(change);
  EXPECT_EQ(home->guildQuest->progress->GetText(),
            Format("{0:#,##0} / {1:#,##0}", quest->Repeat + 1, static_cast<int64_t>(1.25 * quest->Repeat)));
}

// A goal in the millions is read whole beside its gauge, at the narrowest screen.
TEST_F(GuildQuestScreens, TheHomesQuestCountIsShownWholeForAGoalInTheMillions) {
  ASSERT_TRUE(quest);
  const int64_t goal = quest->Repeat;
  quest->Repeat = 5'000'000;
  SetProgress(4'999'999);
  const auto home = OpenHome();
  Settle();
  EXPECT_EQ(home->guildQuest->progress->GetText(), "4,999,999 / 5,000,000");
  EXPECT_FALSE(home->guildQuest->progress->IsTruncated());
  Shot("guild-home-quest-millions");
  quest->Repeat = goal;
}

// A quest counted by element draws a gauge for each element in place of the one gauge, each against the step's goal,
// the element furthest behind white and full in colour, the others greyed.
TEST_F(GuildQuestScreens, AQuestCountedByElementShowsAGaugeForEachTheFurthestBehindInFront) {
  ASSERT_TRUE(quest);
  quest->Param.Set("ByElement", "true");
  const Ref<GuildQuestInfo> record = New<GuildQuestInfo>();
  record->QuestID = quest->ID;
  record->Progress0 = 500;
  record->Progress1 = 200;
  record->Progress2 = 200;
  user->GuildInfo->Quests = {record};
  const Handle<GuildQuestViewer> viewer = OpenHome()->guildQuest;
  EXPECT_FALSE(viewer->progressBar->IsActiveInScene());
  EXPECT_FALSE(viewer->progress->IsActiveInScene()) << "the one gauge's count goes with it";
  ASSERT_EQ(viewer->progressBarByElement.Count(), 3);
  ASSERT_EQ(viewer->progressByElement.Count(), 3);
  const List<int64_t> values = {500, 200, 200};
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(viewer->progressBarByElement[i]->IsActiveInScene()) << i;
    EXPECT_TRUE(viewer->progressByElement[i]->IsActiveInScene()) << i;
    EXPECT_EQ(viewer->progressByElement[i]->GetText(), Format("{0:#,##0} / {1:#,##0}", values[i], quest->Repeat));
    const bool behind = i == 1;  // the lowest, the first of equals
    const Color shade = behind ? Color{1, 1, 1, 1} : Color{0.66f, 0.66f, 0.66f, 1};
    EXPECT_EQ(viewer->progressByElement[i]->GetColor(), shade) << i;
    EXPECT_EQ(viewer->progressBarByElement[i]->foreground->GetAlpha(), behind ? 1 : 0.5f) << i;
  }
  Shot("guild-home-quest-by-element");
  quest->Param.Remove("ByElement");
}

// A guild of the ranking in a quest counted by element shows a gauge for each element against the leader's weakest,
// its own weakest in front; the one gauge and its count step aside.
TEST_F(GuildQuestScreens, ARankedGuildOfAQuestCountedByElementShowsAGaugeForEach) {
  ASSERT_TRUE(quest);
  quest->Param.Set("ByElement", "true");
  const auto ranked = [&](const std::string& id, int64_t fire, int64_t water, int64_t earth) {
    Dict values = Ranked(id, quest->ID, fire);
    values.Set("Progress1", water);
    values.Set("Progress2", earth);
    return Util::RecordFrom<GuildQuestRankInfo>(Value(values));
  };
  const List<Ref<GuildQuestRankInfo>> ranking = {ranked("a", 1200, 300, 600), ranked("b", 2000, 1600, 1800)};
  const auto screen = Open<GuildQuestRank>("GuildQuestRank", [&](auto opened) { opened->Init(user, ranking); });
  const auto row = screen->guildList->GetAllItems<UIListItemGuildQuestRank>()[0];
  EXPECT_FALSE(row->progressBar->IsActiveInScene());
  EXPECT_FALSE(row->progress->IsActiveInScene()) << "the one gauge's count goes with it";
  ASSERT_EQ(row->progressBarByElement.Count(), 3);
  ASSERT_EQ(row->progressByElement.Count(), 3);
  // Against the largest weakest element of the list, 1,600; the row's own weakest is water.
  const List<std::string> texts = {"1,200", "300", "600"};
  const List<float> gauges = {0.75f, 0.1875f, 0.375f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(row->progressBarByElement[i]->IsActiveInScene()) << i;
    EXPECT_EQ(row->progressByElement[i]->GetText(), texts[i]) << i;
    EXPECT_FLOAT_EQ(row->progressBarByElement[i]->GetValue(), gauges[i]) << i;
    const bool behind = i == 1;
    const Color shade = behind ? Color{1, 1, 1, 1} : Color{0.66f, 0.66f, 0.66f, 1};
    EXPECT_EQ(row->progressByElement[i]->GetColor(), shade) << i;
    EXPECT_EQ(row->progressBarByElement[i]->foreground->GetAlpha(), behind ? 1 : 0.5f) << i;
  }
  Shot("guild-quest-rank-by-element");
  quest->Param.Remove("ByElement");
}

TEST_F(GuildQuestScreens, TheRankingIsAskedForOnceAMinuteAndTheOwnGuildTakesItsPlaceByItsProgress) {
  SetProgress(0);
  auto home = OpenHome();
  TestPlayerHost::Call ask = TakeCall("GetGuildQuestRank");
  EXPECT_EQ(ask.parameters["GuildID"], Value("g1"));
  ask.finish({.failed = true, .error = "ERROR_TRY_AGAIN_LATER"});
  Settle();
  EXPECT_FALSE(home->questRankBtn->IsInteractable());
  home->Close();
  Settle();

  home = OpenHome();
  ask = TakeCall("GetGuildQuestRank");  // a failure lifts the limit
  ask.finish(
      Answered({{"TopRank", List<Value>{Value(Ranked("a", quest->ID, 50)), Value(Ranked("b", quest->ID, 20))}}}));
  Settle();
  EXPECT_TRUE(home->questRankBtn->IsInteractable());
  home->Close();
  Settle();
  home = OpenHome();
  EXPECT_EQ(offline->calls.FindIndex([](const auto& call) { return call.function == "GetGuildQuestRank"; }), -1)
      << "within the minute";

  // Level with the last: not ranked. Ahead of it: sorted in, and every place counted again.
  SetProgress(20);
  home->UpdateMyGuildQuestRank(quest->ID);
  home->ShowGuildQuestRank();
  Settle();
  const auto ranks = [&] {
    return Top<GuildQuestRank>()->guildList->GetDataList<Ref<GuildQuestRankInfo>>().Select(
        [](const Ref<GuildQuestRankInfo>& entry) { return entry->GuildID + ":" + ToText(entry->Rank); });
  };
  ASSERT_TRUE(Top<GuildQuestRank>());
  EXPECT_EQ(ranks(), (List<std::string>{"a:1", "b:2"}));
  EXPECT_FALSE(home->questRankBtn->IsInteractable()) << "the home's buttons wait under the ranking";
  Top<GuildQuestRank>()->Close();
  Settle();
  EXPECT_TRUE(home->questRankBtn->IsInteractable()) << "and come back once it has closed";

  // Level with the first, it comes in without a place and so goes before it.
  SetProgress(50);
  home->UpdateMyGuildQuestRank(quest->ID);
  home->ShowGuildQuestRank();
  Settle();
  EXPECT_EQ(ranks(), (List<std::string>{"g1:1", "a:2", "b:3"}));
  Shot("guild-quest-rank");
  Top<GuildQuestRank>()->Close();
  Settle();

  // Level with another once placed: the places they had decide.
  SetProgress(20);
  home->UpdateMyGuildQuestRank(quest->ID);
  home->ShowGuildQuestRank();
  Settle();
  EXPECT_EQ(ranks(), (List<std::string>{"a:1", "g1:2", "b:3"}));
}

}  // namespace
