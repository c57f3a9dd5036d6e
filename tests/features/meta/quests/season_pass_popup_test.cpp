#include "features/meta/quests/season_pass_popup.h"

#include "core/server_clock.h"
#include "data/master/master_season_pass.h"
#include "data/player/pass_records.h"
#include "data/player/user_info.h"
#include "platform/widgets/label.h"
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

}  // namespace
