#include "features/meta/quests/pass_menu.h"

#include "battle/model/card_info.h"
#include "core/bit_set.h"
#include "core/server_clock.h"
#include "data/master/master_card_growth_pass.h"
#include "data/master/master_quest.h"
#include "data/master/master_raid_pass.h"
#include "data/master/master_table.h"
#include "data/master/master_world_map_token.h"
#include "data/player/pass_records.h"
#include "data/player/player_fixture.h"
#include "data/player/quest_records.h"
#include "data/player/user_info.h"
#include "features/gacha/card_growth_pass.h"
#include "features/modes/raid/raid_pass.h"
#include "platform/scene/scene.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/scroll_view.h"
#include "ui/framework/lists/list_trackers.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/screen_fixture.h"

namespace {

TEST_F(ScreenTest, TheSeasonPassCardShowsTheStepThePointsAndWhatCanBeTakenOrHidesWithoutASeason) {
  const auto card = Show<SeasonPassViewer>(R"(<Widget component="SeasonPassViewer" size="400 160">
      <Label id="title"/><Label id="subTitle"/><Label id="passLV"/><Label id="timer"/><Label id="progressTxt"/>
      <ProgressBar id="progressBar" size="200 10"/><Node id="seasonPassNoti"><Label id="numNoti"/></Node></Widget>)");
  const auto pass = New<SeasonPassInfo>();
  pass->MasterSeasonPassID = 0;
  user->CurSeasonPass = pass;
  const auto errand = New<SeasonPassQuestInfo>();
  errand->MasterSeasonPassQuestID = 0;
  user->CurSeasonPassQuests = {errand};
  ASSERT_TRUE(pass->GetMasterSeasonPass() && errand->GetMasterSeasonPassQuest());
  pass->EndDate = ServerDateTime::FromServerTime(Util::GetServerTime().AddDays(3));
  pass->PointPerStep = 100;
  pass->SeasonPassStep = 2;
  pass->SeasonPassPoint = 240;
  pass->RewardedSteps = {0, 1, 2};
  pass->RewardedDiaSteps = {0, 1, 2};
  card->Apply(user);
  EXPECT_TRUE(card->IsActive());
  EXPECT_EQ(card->passLV->GetText(), "2") << "the step reached, as the pass's track marks it";
  EXPECT_EQ(card->progressTxt->GetText(), Format("{0} / 100", pass->GetRemainPoint()));
  EXPECT_FALSE(card->timer->GetText().empty());
  EXPECT_FALSE(card->seasonPassNoti->IsActive()) << "every step's rewards taken, no errand done";
  errand->Count = errand->GetMasterSeasonPassQuest()->Repeat;
  pass->SeasonPassStep = 3;
  card->UpdateNoti(user);
  EXPECT_TRUE(card->seasonPassNoti->IsActive());
  EXPECT_EQ(card->numNoti->GetText(), "2") << "the errand and the free reward of the step reached; the upgraded "
                                              "track is not bought";

  pass->EndDate = ServerDateTime::FromServerTime(Util::GetServerTime().AddDays(-1));
  card->Apply(user);
  EXPECT_FALSE(card->IsActive()) << "an ended season";
}

// The season's figure stands beside the card's words, wherever its picture's own offset puts it.
TEST_F(ScreenTest, TheSeasonPassFigureKeepsClearOfTheTitleAndTheProgress) {
  Connect();
  const auto pass = New<SeasonPassInfo>();
  pass->MasterSeasonPassID = 0;
  pass->EndDate = ServerDateTime::FromServerTime(Util::GetServerTime().AddDays(3));
  pass->PointPerStep = 100;
  user->CurSeasonPass = pass;
  ASSERT_TRUE(pass->GetMasterSeasonPass());
  const Handle<PassMenu> menu = Show<PassMenu>(R"(<Use template="Hub/PassMenu"/>)");
  menu->Init(user, hub);
  menu->slider->Open();
  Settle();
  const Handle<SeasonPassViewer> card = menu->GetNode()->GetInChildren<SeasonPassViewer>();
  ASSERT_TRUE(card && card->mainChar->IsActiveInScene());
  Shot("pass-menu-season");
  const Rect figure = card->mainChar->Get<Widget>()->BoundsIn(card->Get<Widget>());
  for (const Handle<Widget>& words : {card->title->Get<Widget>(), card->progressBar->Get<Widget>()}) {
    EXPECT_FALSE(figure.Overlaps(words->BoundsIn(card->Get<Widget>()))) << words->GetNode()->Name();
  }
}

TEST_F(ScreenTest, TheMythTrailsRisingCountsToastByEachQuestsRule) {
  // The starter trail's first day: two battles won ("OnFinish") and two levels raised.
  const auto myth = New<DayProgressEventInfo>();
  myth->MasterEventID = 0;
  const Ref<MasterDayProgressQuest> wins = MasterTable::Instance().MasterDayProgressQuest[0];
  const Ref<MasterDayProgressQuest> levels = MasterTable::Instance().MasterDayProgressQuest[1];
  const auto toasted = [&](const Dict& before) {
    List<int> ids;
    for (const auto& toast : PassMenu::MythQuestToasts(*myth, before)) ids.Add(toast.quest->ID);
    return ids;
  };
  myth->Progress = Dict{{wins->Key(), 1}};
  EXPECT_EQ(toasted({}), List<int>()) << "one win of two is not yet the finish";
  myth->Progress = Dict{{wins->Key(), 2}, {levels->Key(), 5}};
  EXPECT_EQ(toasted(Dict{{wins->Key(), 1}}), (List<int>{0, 1}));
  EXPECT_EQ(toasted(Dict{{wins->Key(), 2}, {levels->Key(), 2}}), List<int>()) << "both had reached their goals";
  myth->RewardedHistory = Util::MakeBitArray({0});
  EXPECT_EQ(toasted(Dict{{wins->Key(), 1}}), (List<int>{1})) << "a claimed quest is past its toasts";
  myth->Done = true;
  EXPECT_EQ(toasted({}), List<int>());
}

// A reply brings the season pass's quests as new records: the rises since the records last seen toast by each quest's
// rule, except where a quest was claimed or finished before, where the daily and weekly ones are past the week's
// points, and at the pass's last step.
TEST_F(ScreenTest, TheSeasonPassQuestsThatAReplyRaisedToastByTheirRules) {
  const auto pass = New<SeasonPassInfo>();
  pass->MasterSeasonPassID = 0;
  user->CurSeasonPass = pass;
  const auto quest = [](int id, int64_t count, bool rewarded = false) {
    const auto record = New<SeasonPassQuestInfo>();
    record->MasterSeasonPassQuestID = id;
    record->Count = count;
    record->IsRewarded = rewarded;
    return record;
  };
  // Every 20% of 15 monsters (daily), of 10 summons (season); the season's card levels every 25% of 20.
  const List<Ref<SeasonPassQuestInfo>> before{quest(2, 2), quest(21, 1), quest(20, 20), quest(10, 0)};
  const auto toasted = [&](const List<Ref<SeasonPassQuestInfo>>& now) {
    user->CurSeasonPassQuests = now;
    List<int> ids;
    for (const PassMenu::QuestToast& toast : PassMenu::SeasonPassQuestToasts(*user, before)) {
      ids.Add(toast.quest->ID);
      EXPECT_LT(toast.before, toast.after);
    }
    return ids;
  };
  EXPECT_EQ(toasted({quest(2, 3), quest(21, 3), quest(20, 21), quest(10, 1)}), (List<int>{2, 21}))
      << "20 card levels were the goal already; one weekly win of ten is short of its fifth";
  EXPECT_EQ(toasted({quest(2, 2), quest(21, 1)}), List<int>()) << "no rise";
  EXPECT_EQ(toasted({quest(2, 9, true), quest(21, 9)}), (List<int>{21})) << "a claimed quest";
  EXPECT_EQ(toasted({quest(99, 9)}), List<int>()) << "a quest not seen before";
  pass->EarnPointInWeek = pass->GetMasterSeasonPass()->PointLimitInWeek;
  EXPECT_EQ(toasted({quest(2, 9), quest(21, 9)}), (List<int>{21})) << "the week's points are full";
  pass->EarnPointInWeek = 0;
  pass->SeasonPassStep = pass->GetMasterSeasonPass()->MaxStep;
  EXPECT_EQ(toasted({quest(2, 9), quest(21, 9)}), List<int>()) << "the last step";
}

// A new player of the server holds the running raid pass and Cole, whose growth pass runs: the menu has a row for
// each. The raid pass's row shows its bosses and opens the pass once however often it is tapped; the growth pass's
// row counts what can be taken and opens the list of passes.
TEST_F(ScreenTest, ThePassMenuLeadsToTheRaidPassWithItsBossesAndToTheGrowthPasses) {
  Connect();
  const Handle<PassMenu> menu = Show<PassMenu>(R"(<Use template="Hub/PassMenu"/>)");
  menu->Init(user, hub);
  ASSERT_TRUE(user->CurRaidPassInfo && user->CurRaidPassInfo->GetMasterRaidPass());
  const Ref<MasterRaidPass> raid = user->CurRaidPassInfo->GetMasterRaidPass();
  EXPECT_TRUE(menu->raidPass->IsActive());
  ASSERT_EQ(menu->raidPassBoss.Count(), 3);
  for (int index = 0; index < raid->BossID.Count(); ++index) {
    EXPECT_TRUE(menu->raidPassBoss[index]->IsActive());
  }
  EXPECT_FALSE(menu->raidPassTimer->GetText().empty());
  // Points enough for every step of every boss: the raid pass's row and the menu's number count what is due.
  const int before = Text::TryParseInt(menu->notiNum->GetText()).value_or(0);
  for (const int boss : raid->BossID) user->CurRaidPassInfo->PassPoints.Set(ToText(boss), 1'000'000);
  const int due = user->CurRaidPassInfo->GetRemainRewardCnt(user);
  ASSERT_GT(due, 0);
  menu->UpdateNoti(user);
  EXPECT_TRUE(menu->raidPassNoti->IsActive());
  EXPECT_EQ(Text::TryParseInt(menu->notiNum->GetText()).value_or(0),
            std::min(99, before + due + user->CurRaidPassInfo->GetOverStepRewardCnt(user, -1)));
  user->CurRaidPassInfo->PassPoints = {};
  menu->UpdateNoti(user);
  EXPECT_TRUE(menu->cardGrowthPass->IsActive());
  EXPECT_TRUE(menu->cardGrowthPassNoti->IsActive()) << "Cole's first step is reached";
  // The menu's number is the sum of the numbers its rows show, the growth passes' among them.
  int rows = 0;
  for (const auto& [badge, number] : {std::pair{menu->seasonPass->seasonPassNoti, menu->seasonPass->numNoti},
                                      {menu->mythQuestNoti, menu->mythQuestNotiNum},
                                      {menu->cardGrowthPassNoti, menu->cardGrowthPassNotiNum},
                                      {menu->userAchievePassNoti, menu->userAchievePassNotiNum},
                                      {menu->raidPassNoti, menu->raidPassNotiNum}}) {
    if (badge && badge->IsActive() && number) rows += Text::TryParseInt(number->GetText()).value_or(0);
  }
  EXPECT_GT(rows, 0);
  EXPECT_EQ(Text::TryParseInt(menu->notiNum->GetText()).value_or(0), rows);
  menu->slider->Open();
  Settle();
  Shot("pass-menu-rows");

  driver->Tap("raidPassRow");
  menu->OpenRaidPass();  // a second tap before the first has loaded
  Settle();
  menu->OpenRaidPass();  // and one while it shows
  EXPECT_EQ(Scenes::FindAll<RaidPassMenu>().Count(), 1);
  EXPECT_EQ(hub->heard.Count([](const std::string& heard) { return heard.starts_with("ShowBackBtnUILayer "); }), 1)
      << "the hub's back button closes the raid pass";
  Scenes::Find<RaidPassMenu>()->Close();
  Settle();
  driver->Tap("growthPassRow");
  Settle();
  EXPECT_TRUE(Scenes::Find<CardGrowthPassListPopup>());

  // While the raid is closed on the world map the pass's row hides, and its rewards still count in the menu's number.
  const Ref<MasterWorldMapToken> raidToken = MasterTable::Instance().MasterWorldMapToken.Find(
      [](const Ref<MasterWorldMapToken>& token) { return token && token->GUID == "TokenRaid"; });
  ASSERT_TRUE(raidToken);
  for (const int boss : raid->BossID) user->CurRaidPassInfo->PassPoints.Set(ToText(boss), 1'000'000);
  raidToken->Enabled = false;
  menu->UpdateUserInfo(user);
  EXPECT_FALSE(menu->raidPass->IsActive());
  EXPECT_EQ(Text::TryParseInt(menu->notiNum->GetText()).value_or(0),
            std::min(99, before + due + user->CurRaidPassInfo->GetOverStepRewardCnt(user, -1)));
  raidToken->Enabled = true;
  user->CurRaidPassInfo->PassPoints = {};
  menu->UpdateUserInfo(user);
  EXPECT_TRUE(menu->raidPass->IsActive());

  // The row follows the pass that the table runs: the next one as soon as the player's ends, and none after the last.
  Util::SetServerTime(raid->EndDate.ToServerTime().AddSeconds(1));
  engine->StepFor(1.5f);
  EXPECT_TRUE(menu->raidPass->IsActive()) << "the next pass runs";
  EXPECT_EQ(PassMenu::RunningRaidPass()->BeginDate, raid->EndDate);
  Util::SetServerTime(MasterTable::Instance().MasterRaidPass.Last()->EndDate.ToServerTime().AddSeconds(1));
  engine->StepFor(1.5f);
  EXPECT_FALSE(menu->raidPass->IsActive()) << "the last pass has ended";
  Util::ResetServerClock();

  // Without a raid pass, or without a card that has a growth pass, the rows hide.
  for (const Ref<MasterRaidPass>& pass : MasterTable::Instance().MasterRaidPass) pass->Enabled = false;
  user->allCards.RemoveAll([&](const Ref<CardInfo>& card) {
    return MasterTable::Instance().MasterCardGrowthPass.Any(
        [&](const Ref<MasterCardGrowthPass>& pass) { return pass && pass->TargetCardID == card->MasterCardID; });
  });
  menu->UpdateNoti(user);  // the hub's word that the counts changed is enough
  EXPECT_FALSE(menu->raidPass->IsActive());
  EXPECT_FALSE(menu->cardGrowthPass->IsActive());
  menu->UpdateUserInfo(user);
  EXPECT_FALSE(menu->empty->IsActive()) << "the season pass's card and the level packs' row still show";
  // The myth trail's row stands exactly while the trail is not done, even one whose event the tables lack.
  ASSERT_TRUE(user->MythQuest);
  const Ref<DayProgressEventInfo> myth = user->MythQuest;
  const int event = std::exchange(myth->MasterEventID, -1);
  for (const bool done : {false, true}) {
    myth->Done = done;
    menu->UpdateUserInfo(user);
    EXPECT_EQ(menu->mythQuest->IsActive(), !done);
  }
  myth->Done = false;
  myth->MasterEventID = event;
  for (const Handle<Node>& entry : {menu->seasonPass->GetNode(), menu->userAchievePass, menu->mythQuest}) {
    entry->SetActive(false);
  }
  menu->UpdateGrid();
  EXPECT_TRUE(menu->empty->IsActive()) << "no entry shows";
  for (const Ref<MasterRaidPass>& pass : MasterTable::Instance().MasterRaidPass) pass->Enabled = true;
}

// The season pass turns over once its week's points or an errand are past their time: the menu asks the server, once a
// minute at most while no answer has come, and at once again after one has.
TEST_F(ScreenTest, ThePassMenuAsksTheServerToTurnTheSeasonPassOverOnceAMinute) {
  const DateTime now = Util::GetServerTime();
  const auto pass = New<SeasonPassInfo>();
  pass->EndDate = ServerDateTime::FromServerTime(now.AddDays(3));
  pass->NextPointLimitResetDate = ServerDateTime::FromServerTime(now.AddDays(1));
  const auto errand = New<SeasonPassQuestInfo>();
  errand->NextRefreshDate = ServerDateTime::FromServerTime(now.AddHours(1));
  user->CurSeasonPass = pass;
  user->CurSeasonPassQuests = {errand};
  EXPECT_FALSE(PassMenu::SeasonPassDue(*user, now));
  EXPECT_TRUE(PassMenu::SeasonPassDue(*user, now.AddHours(2))) << "an errand to turn over";
  EXPECT_TRUE(PassMenu::SeasonPassDue(*user, now.AddDays(2))) << "the week's points to reset";
  EXPECT_FALSE(PassMenu::SeasonPassDue(*user, now.AddDays(4))) << "the season is over";

  const Handle<PassMenu> menu = Show<PassMenu>(R"(<Use template="Hub/PassMenu"/>)");
  menu->Init(user, hub);
  const auto asked = [&] {
    return offline->calls.Count([](const auto& call) { return call.function == "ReqUpdateSeasonPass"; });
  };
  const auto heardWaitBox = [&](const std::string& message) {
    return hub->heard.Count([&](const std::string& heard) { return heard.starts_with(message + " "); });
  };
  errand->NextRefreshDate = ServerDateTime::FromServerTime(now.AddSeconds(-1));
  engine->StepFor(1);
  ASSERT_EQ(asked(), 1);
  EXPECT_EQ(heardWaitBox("WaitBoxOn"), 1) << "the wait box while the server turns the pass over";
  EXPECT_EQ(heardWaitBox("WaitBoxOff"), 0);
  engine->StepFor(2);
  EXPECT_EQ(asked(), 1) << "no second ask within the minute";
  // A refusal is no answer: the minute still holds.
  offline->calls.Last().finish({.reply = Dict{{"ErrNo", "SEASON_PASS_BUSY"}}});
  engine->StepFor(0.1f);
  EXPECT_EQ(heardWaitBox("WaitBoxOff"), 1) << "the refusal takes the wait box away";
  engine->StepFor(1);
  EXPECT_EQ(asked(), 1) << "refused, it waits out the minute";
  engine->StepFor(60);
  ASSERT_EQ(asked(), 2);
  offline->calls.Last().finish({.reply = Dict{{"ErrNo", "0"}}});
  engine->StepFor(1);
  EXPECT_EQ(asked(), 3) << "still due after the answer, it may ask at once";
}

}  // namespace

// Each boss's track fills up to its slot in the row of the last reward its points reached, fills whole once that is
// the repeating top reward, and stays empty with nothing reached; a locked reward tells what it would give.
TEST_F(ScreenTest, TheRaidPassTracksFollowEachBossesReachedRewardAndALockedRewardShowsWhatItGives) {
  Connect();
  const Ref<MasterRaidPass> raid = user->CurRaidPassInfo->GetMasterRaidPass();
  ASSERT_TRUE(raid && raid->BossID.Count() >= 3);
  const List<Ref<MasterRaidPassReward>> rewards = raid->GetRewards();
  const auto ofBoss = [&](int boss, bool repeating) {
    return rewards.Find([&](const Ref<MasterRaidPassReward>& reward) {
      return reward->BossID == raid->BossID[boss] && (reward->RepeatScore > 0) == repeating && reward->Score > 10;
    });
  };
  const Ref<MasterRaidPassReward> step = ofBoss(0, false);
  const Ref<MasterRaidPassReward> top = ofBoss(1, true);
  ASSERT_TRUE(step && top);
  user->CurRaidPassInfo->PassPoints = {};
  user->CurRaidPassInfo->PassPoints.Set(ToText(raid->BossID[0]), step->Score + 1);  // short of the next step
  user->CurRaidPassInfo->PassPoints.Set(ToText(raid->BossID[1]), top->Score);
  const auto menu = Open<RaidPassMenu>("RaidPassPopup", [&](Handle<RaidPassMenu> opened) { opened->Init(user); });
  ASSERT_TRUE(menu);
  Settle();
  Shot("raid-pass-tracks");

  const auto rowOf = [&](int score) {
    return menu->rows.Find([&](const Handle<UIListItem_RaidPassReward>& row) { return row->GetScore() == score; });
  };
  ASSERT_EQ(menu->passProgressList.Count(), 3);
  const Handle<TrackItemVerticalProgressBar> reached = menu->passProgressList[0];
  EXPECT_EQ(reached->cursor->targetObj, rowOf(step->Score)->rewards[0]->GetNode());
  EXPECT_FALSE(reached->FillsToTop());
  EXPECT_GT(reached->progressFG->Height(), 0);
  const Handle<TrackItemVerticalProgressBar> full = menu->passProgressList[1];
  EXPECT_EQ(full->cursor->targetObj, rowOf(top->Score)->rewards[1]->GetNode());
  EXPECT_TRUE(full->FillsToTop());
  EXPECT_GE(full->progressFG->Height(), menu->scrollView->Height()) << "drawn full";
  const Handle<TrackItemVerticalProgressBar> none = menu->passProgressList[2];
  EXPECT_FALSE(none->cursor->targetObj);
  EXPECT_LT(none->progressFG->Height(), reached->progressFG->Height()) << "the marker waits at the bottom";

  int locked = 0;
  for (const Handle<UIListItem_RaidPassReward>& row : menu->rows) {
    for (const Handle<RaidPassRewardSlot>& slot : row->rewards) {
      SCOPED_TRACE(slot->passReward->ID);
      EXPECT_NE(slot->freeFrame->IsActive(), slot->paidFrame->IsActive());
      EXPECT_EQ(slot->reward->gemNum->GetText().empty(), false);
      if (!slot->lockMark->IsActive()) continue;
      ++locked;
      EXPECT_FALSE(slot->lockTip->TOOLTIP_STRING.empty());
    }
  }
  EXPECT_GT(locked, 0) << "the pass is not upgraded: its paid rewards are locked";
}
