#include "features/meta/quests/season_pass_popup.h"

#include "core/json_binding.h"
#include "core/server_clock.h"
#include "data/master/master_season_pass.h"
#include "data/player/pass_records.h"
#include "data/player/player_fixture.h"
#include "data/player/quest_records.h"
#include "data/player/user_info.h"
#include "platform/render/screen.h"
#include "platform/widgets/label.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/lists/list_trackers.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/screen_fixture.h"

namespace {

class SeasonPassTrack : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    pass->MasterSeasonPassID = 0;
    pass->EndDate = ServerDateTime::FromServerTime(Util::GetServerTime().AddDays(3));
    pass->PointPerStep = 100;
    user->CurSeasonPass = pass;
    season = pass->GetMasterSeasonPass();
    ASSERT_TRUE(season);
    kept = {season->MaxStep, season->LimitStep};
  }
  void TearDown() override {
    if (season) std::tie(season->MaxStep, season->LimitStep) = kept;
    ScreenTest::TearDown();
  }
  Handle<SeasonPassRewardPage> OpenTrack() {
    return Open<SeasonPassPopup>("SeasonPassPopup", [&](auto screen) { screen->Init(user, {}, {}); })->rewardPage;
  }
  static List<std::string> Labels(const Handle<SeasonPassRewardPage>& page) {
    List<std::string> labels;
    for (const auto& row : page->rewardList->GetAllItems<UIListItemSeasonPassRewards>())
      labels.Add(row->stepLabel->GetText());
    return labels;
  }

  Ref<SeasonPassInfo> pass = New<SeasonPassInfo>();
  Ref<MasterSeasonPass> season;
  std::pair<int, bool> kept;
};

TEST_F(SeasonPassTrack, TheLastStepStandsAtTheTopAndTheListIsKeptAtTheStepReached) {
  pass->SeasonPassStep = 3;
  const auto page = OpenTrack();
  ASSERT_EQ(season->SeasonPassRewards.Count(), 11);
  EXPECT_EQ(Labels(page), (List<std::string>{"10", "9", "8", "7", "6", "5", "4", "3", "2", "1", "0"}));
  ASSERT_TRUE(page->Tracked());
  EXPECT_EQ(page->Tracked()->data->Step, 3);
}

// The track opens with the row of the step reached in view, the marker at it and the line filled up to it, the header
// naming the step reached as the marker's row does; once the last step is reached the line runs to the top.
TEST_F(SeasonPassTrack, TheTrackOpensAtTheStepReachedWithItsMarkerThereAndTheLineFilledUpToIt) {
  for (const int step : {0, 3, 10}) {
    pass->SeasonPassStep = step;
    const auto screen = Open<SeasonPassPopup>("SeasonPassPopup", [&](auto opened) { opened->Init(user, {}, {}); });
    screen->ChangeToRewardPage();
    Settle();
    const auto page = screen->rewardPage;
    ASSERT_TRUE(page->Tracked());
    ASSERT_EQ(page->Tracked()->data->Step, step);
    EXPECT_EQ(screen->curStep->GetText(), page->Tracked()->stepLabel->GetText())
        << "the header's disc names the row the marker stands at";
    EXPECT_EQ(screen->curStep->GetText(), std::to_string(step));
    const Rect view = page->scrollview->LocalRect();
    const Rect row = page->Tracked()->Get<Widget>()->BoundsIn(page->scrollview->GetNode());
    EXPECT_GE(row.Bottom(), view.Bottom() - 1) << "step " << step << " in view";
    EXPECT_LE(row.Top(), view.Top() + 1) << "step " << step << " in view";
    ASSERT_TRUE(page->trackLastStep && page->progressFG);
    const float marker = page->trackLastStep->GetNode()->WorldPosition().y;
    EXPECT_NEAR(marker, page->Tracked()->GetNode()->WorldPosition().y, 1) << step;
    const Rect line = page->progressFG->BoundsIn(page->scrollview->GetNode());
    EXPECT_EQ(page->FillsToTop(), step == season->MaxStep);
    if (step == season->MaxStep) {
      EXPECT_GE(line.Top(), view.Top()) << "the line runs to the top";
    } else {
      EXPECT_NEAR(page->progressFG->GetNode()->ToWorld(Vec3{0, page->progressFG->LocalRect().Top(), 0}).y, marker, 1);
    }
    screen->Close();
    Settle();
  }
}

// The list stands at the step reached from the first frame the track is drawn, not at its top for a moment first.
TEST_F(SeasonPassTrack, TheTrackIsDrawnAtTheStepReachedFromItsFirstFrame) {
  pass->SeasonPassStep = 1;
  Handle<SeasonPassPopup> screen;
  ClientUtil::LoadScene<SeasonPassPopup>(
      "SeasonPassPopup",
      [&](Handle<SeasonPassPopup> opened) {
        screen = opened;
        opened->Init(user, {}, {});
        opened->ChangeToRewardPage();
      },
      hub);
  engine->StepFrames(1);
  ASSERT_TRUE(screen);
  const auto page = screen->rewardPage;
  ASSERT_TRUE(page->Tracked());
  const Rect view = page->scrollview->LocalRect();
  const Rect row = page->Tracked()->Get<Widget>()->BoundsIn(page->scrollview->GetNode());
  EXPECT_GE(row.Bottom(), view.Bottom() - 1);
  EXPECT_LE(row.Top(), view.Top() + 1);
}

// A season that counts no week's points has no strip of them: the tabs of the quest pages take its place, and the
// pages keep theirs.
TEST_F(SeasonPassTrack, WithoutAWeeksLimitTheQuestTabsTakeThePlaceOfTheWeeksPoints) {
  const int limit = season->PointLimitInWeek;
  const auto topOf = [](const Handle<SeasonPassPopup>& screen) {
    return screen->subTabBG->BoundsIn(screen->timeQuestPage).Top();
  };
  const auto pageTopOf = [](const Handle<SeasonPassPopup>& screen) {
    return screen->dailyQuestPage->Get<Widget>()->BoundsIn(screen->timeQuestPage).Top();
  };
  season->PointLimitInWeek = 600;
  auto screen = Open<SeasonPassPopup>("SeasonPassPopup", [&](auto opened) { opened->Init(user, {}, {}); });
  ASSERT_TRUE(screen->gaugeBG && screen->subTabBG);
  EXPECT_TRUE(screen->gaugeBG->IsActive());
  const float under = topOf(screen);
  const float page = pageTopOf(screen);
  const float gauge = screen->gaugeBG->Height();
  screen->Close();
  Settle();
  const int passLimit = pass->PointLimitInWeek;
  season->PointLimitInWeek = pass->PointLimitInWeek = -1;
  screen = Open<SeasonPassPopup>("SeasonPassPopup", [&](auto opened) { opened->Init(user, {}, {}); });
  season->PointLimitInWeek = limit;
  EXPECT_FALSE(screen->gaugeBG->IsActive());
  EXPECT_NEAR(topOf(screen), under + gauge, 0.5f);
  EXPECT_NEAR(pageTopOf(screen), page, 0.5f);
  screen->ChangeToTimeQuestPage();
  Settle();
  Shot("season-pass-no-week");
  pass->PointLimitInWeek = passLimit;
}

// A season that does not stop at its cap has a row for the steps beyond it; the list is kept there only once the pass
// has climbed past the cap.
TEST_F(SeasonPassTrack, TheRowAboveTheCapIsKeptOnlyOnceThePassIsBeyondIt) {
  season->LimitStep = false;
  season->MaxStep = 9;
  for (const auto& [step, tracked] : {std::pair{3, 3}, {9, 9}, {12, 10}}) {
    pass->SeasonPassStep = step;
    const auto page = OpenTrack();
    EXPECT_EQ(Labels(page)[0], "9+");
    ASSERT_TRUE(page->Tracked()) << step;
    EXPECT_EQ(page->Tracked()->data->Step, tracked) << "at step " << step;
  }
}

// The header's gauge keeps clear of the season's figures, at each size.
TEST_F(SeasonPassTrack, TheHeadersGaugeLeavesTheFiguresClear) {
  const auto screen = Open<SeasonPassPopup>("SeasonPassPopup", [&](auto opened) { opened->Init(user, {}, {}); });
  for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}}) {
    Screen::SetSize(width, height);
    engine->StepFrames(3);
    const Rect gauge = screen->curSeasonPassProgress->Get<Widget>()->BoundsIn({});
    EXPECT_GT(gauge.width, 0);
    EXPECT_FALSE(gauge.Overlaps(screen->charPanel->BoundsIn({}))) << width << "x" << height;
  }
  Screen::SetSize(540, 960);
}

// The figures step out while the single card's screen, which stands where they do, is open over the pass, and only
// then: a tip or the pass's shop leaves them standing.
TEST_F(SeasonPassTrack, TheSeasonsFiguresStepOutOnlyUnderTheSingleCardScreen) {
  const auto screen = Open<SeasonPassPopup>("SeasonPassPopup", [&](auto opened) { opened->Init(user, {}, {}); });
  const auto shown = [&] {
    const auto figures = screen->charRoot->GetAllInChildren<SpriteAnimation>(Search::WithInactive);
    return !figures.Empty() && figures.All([](const auto& figure) { return figure->IsActiveInScene(); });
  };
  ASSERT_TRUE(shown());
  screen->ShowSeasonPassTip();
  Settle();
  const Handle<ScenePopupController> tip = Top();
  ASSERT_NE(tip.Get(), screen.Get());
  Shot("season-pass-tip");
  EXPECT_TRUE(shown()) << "under the tip";
  tip->Close();
  Settle();
  ClientUtil::LoadScene("GetSingleCardPopup", {}, screen);
  Settle();
  const Handle<ScenePopupController> card = Top();
  ASSERT_TRUE(card && card->GetName() == "GetSingleCardPopup");
  EXPECT_FALSE(shown()) << "under the single card";
  card->Close();
  Settle();
  EXPECT_TRUE(shown()) << "with the single card gone";
}

// The season's figures stand in the header, the one standing highest drawn first and each a hundred orders above the
// one before; made again, they stand in the season's list order, all just above the panel. The highlight shows what
// the season's data writes, and only the tab shown wears its "on" picture.
TEST_F(SeasonPassTrack, TheSeasonsFiguresStandInItsHeaderAndItsHighlightAndTabsFollowItsData) {
  const auto screen = Open<SeasonPassPopup>("SeasonPassPopup", [&](auto opened) { opened->Init(user, {}, {}); });
  ASSERT_EQ(season->CharInfos.Count(), 2);  // Aurel first, Cole standing higher
  const int base = screen->charPanel->DrawnSorting().second;
  const auto figures = [&] {
    List<std::pair<std::string, int>> shown;
    for (const auto& figure : screen->charRoot->GetAllInChildren<SpriteAnimation>())
      shown.Add({figure->Img, figure->minSortOrder});
    return shown;
  };
  EXPECT_EQ(figures(), (List<std::pair<std::string, int>>{{"hero_cole", base + 1}, {"hero_aurel", base + 102}}));
  screen->UpdateChars();
  EXPECT_EQ(figures(), (List<std::pair<std::string, int>>{{"hero_aurel", base + 2}, {"hero_cole", base + 1}}));

  const auto highlight = screen->rewardPage->highlightReward;
  screen->ChangeToRewardPage();
  EXPECT_TRUE(highlight->IsActive());
  EXPECT_EQ(highlight->rewardDesc->GetText(), ClientUtil::GetLocalStr("SEASONPASS_HIGHLIGHT_UPGRADED"));
  EXPECT_TRUE(highlight->rewardImg->GetTexture());
  EXPECT_TRUE(screen->rewardTab_On->IsActive() && !screen->rewardTab_Off->IsActive());
  EXPECT_TRUE(!screen->timeQuestTab_On->IsActive() && screen->timeQestTab_Off->IsActive());
  screen->ChangeToTimeQuestPage();
  screen->ChangeToWeeklyQuestPage();
  EXPECT_TRUE(screen->rewardTab_Off->IsActive() && screen->timeQuestTab_On->IsActive());
  EXPECT_EQ(List<bool>({screen->dailyQuestTab_Off->IsActive(), screen->weeklyQuestTab_Off->IsActive(),
                        screen->seasonQuestTab_Off->IsActive()}),
            List<bool>({true, false, true}));

  const auto kept = season->HighlightRewardUIInfos;
  season->HighlightRewardUIInfos.Clear();
  screen->rewardPage->Apply(user, season, screen);
  season->HighlightRewardUIInfos = kept;
  EXPECT_FALSE(highlight->IsActive()) << "a season with nothing to show off";
}

// A bought step's climb that begins while an earlier climb still runs takes the step's disc over: the earlier one stops
// where it is, and the back key waits for the later one to reach its step.
TEST_F(SeasonPassTrack, AClimbBegunWhileAnotherRunsTakesOverAndTheBackKeyWaitsForItsEnd) {
  const auto screen = Open<SeasonPassPopup>("SeasonPassPopup", [&](auto opened) { opened->Init(user, {}, {}); });
  ASSERT_TRUE(screen);
  const auto boughtTo = [&](int step) {
    offline->calls.Clear();
    screen->PurchaseSetUP();
    ASSERT_EQ(offline->calls.Count(), 1);
    ASSERT_EQ(offline->calls[0].function, "PurchaseSeasonPassStepUp");
    // The reply's player state: a new record of the pass, the screen keeping the one it had.
    const auto next = New<SeasonPassInfo>();
    next->MasterSeasonPassID = pass->MasterSeasonPassID;
    next->EndDate = pass->EndDate;
    next->PointPerStep = pass->PointPerStep;
    next->SeasonPassStep = step;
    next->SeasonPassPoint = step * pass->PointPerStep;
    user->CurSeasonPass = next;
    offline->calls[0].finish({.reply = {{"ErrNo", "0"}}});
  };
  const auto stepUntil = [&](const std::function<bool()>& done) {
    for (int frame = 0; frame < 200 && !done(); ++frame) engine->StepFor(0.05f);
    return done();
  };
  boughtTo(3);
  ASSERT_TRUE(stepUntil([&] { return screen->curStep->GetText() == "3"; })) << "the first climb reaches its step";
  engine->StepFor(0.2f);  // into its last roll of the gauge
  ASSERT_FALSE(screen->CanClose());
  boughtTo(4);
  ASSERT_TRUE(stepUntil([&] { return screen->CanClose(); }));
  EXPECT_EQ(screen->curStep->GetText(), "4") << "the back key is let through only once the later climb is over";
}

// Each errand page's "take all" asks the server for that page's errands, with a done errand on every page.
TEST_F(SeasonPassTrack, EachErrandPagesTakeAllAsksForItsOwnPage) {
  for (const int id : {0, 10, 20}) {  // a daily, a weekly and a season's errand, each done
    const auto quest = New<SeasonPassQuestInfo>();
    quest->MasterSeasonPassQuestID = id;
    quest->StartedAt = ServerDateTime::FromServerTime(Util::GetServerTime().AddDays(-1));
    quest->Count = quest->GetMasterSeasonPassQuest()->Repeat;
    user->CurSeasonPassQuests.Add(quest);
  }
  OpenTrack();
  const auto screen = Top<SeasonPassPopup>();
  ASSERT_TRUE(screen);
  const struct {
    void (SeasonPassPopup::*open)();
    Handle<SeasonPassQuestPage> SeasonPassPopup::* page;
    std::string name, type;
  } pages[] = {
      {&SeasonPassPopup::ChangeToDailyQuestPage, &SeasonPassPopup::dailyQuestPage, "dailyQuestPage", "Daily"},
      {&SeasonPassPopup::ChangeToWeeklyQuestPage, &SeasonPassPopup::weeklyQuestPage, "weeklyQuestPage", "Weekly"},
      {&SeasonPassPopup::ChangeToSeasonQuestPage, &SeasonPassPopup::seasonQuestPage, "seasonQuestPage", "Etc"}};
  for (const auto& each : pages) {
    ((*screen).*each.open)();
    Settle();
    const Handle<Button> takeAll = ((*screen).*each.page)->allTakeBtn;
    ASSERT_TRUE(takeAll && takeAll->IsActiveInScene()) << each.type;
    const int before = offline->calls.Count();
    driver->Tap(each.name + "/allTakeBtn");
    ASSERT_EQ(offline->calls.Count(), before + 1) << each.type;
    EXPECT_EQ(offline->calls.Last().function, "ReqSeasonPassQuestReward");
    EXPECT_EQ(ToJson(offline->calls.Last().parameters), Format(R"({{"QuestType":"{0}"}})", each.type));
    offline->calls.Last().finish({.failed = true, .error = "Not_Finished_Quest"});
    Settle();
  }
}

// Over the week's point limit a done daily errand's claim stands greyed, and its page still offers "take all", which
// leaves the server to say which errands it pays.
TEST_F(SeasonPassTrack, OverTheWeeksLimitADoneDailyErrandsPageStillOffersTakeAll) {
  const auto quest = New<SeasonPassQuestInfo>();
  quest->MasterSeasonPassQuestID = 0;  // a daily errand
  quest->StartedAt = ServerDateTime::FromServerTime(Util::GetServerTime().AddDays(-1));
  quest->Count = quest->GetMasterSeasonPassQuest()->Repeat;
  user->CurSeasonPassQuests.Add(quest);
  const int limit = season->PointLimitInWeek;
  season->PointLimitInWeek = 600;
  pass->EarnPointInWeek = 600;
  ASSERT_TRUE(pass->IsOverPointInWeek());
  OpenTrack();
  const auto screen = Top<SeasonPassPopup>();
  ASSERT_TRUE(screen);
  screen->ChangeToTimeQuestPage();
  screen->ChangeToDailyQuestPage();
  Settle();
  const auto rows = screen->dailyQuestPage->questList->GetAllItems<UIListItemSeasonPassQuests>();
  ASSERT_EQ(rows.Count(), 1);
  EXPECT_TRUE(rows[0]->reqRewardBtn->IsActiveInScene());
  EXPECT_FALSE(rows[0]->reqRewardBtn->IsInteractable());
  EXPECT_TRUE(screen->dailyQuestPage->allTakeBtn->IsActiveInScene());
  season->PointLimitInWeek = limit;
}

}  // namespace
