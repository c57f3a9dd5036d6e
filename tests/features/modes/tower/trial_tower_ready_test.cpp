#include "features/modes/tower/trial_tower_ready.h"

#include "core/server_clock.h"
#include "data/master/master_table.h"
#include "data/master/master_trial_tower.h"
#include "data/player/mode_records.h"
#include "data/player/user_info.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/screen_fixture.h"

namespace {

class TrialTowerReadyScreen : public ScreenTest {
 protected:
  Handle<TrialTowerReady> OpenWithGrades(int highest) {
    user->TrialTowerInfo = New<TrialTowerInfo>();
    user->TrialTowerInfo->DebuffLevel = 1;
    user->TrialTowerInfo->LastMaxDebuffLevel = highest;
    return Open<TrialTowerReady>("TrialTowerReady", [&](Handle<TrialTowerReady> ready) { ready->Init(user, nullptr); });
  }
};

// Holding the grade slider shrinks and fades the grade's icon, and letting go brings it back; each fade starts from its
// own end, so a quick let-go does not carry on from where the press had got to.
TEST_F(TrialTowerReadyScreen, HoldingTheGradeSliderShrinksAndFadesTheGradesIcon) {
  const Handle<TrialTowerReady> ready = OpenWithGrades(3);
  const Handle<Sprite> icon = ready->debuffGradeIcon;
  ready->OnSliderPress();
  engine->StepFor(0.3f);
  EXPECT_NEAR(icon->GetNode()->LocalScale().x, 0.9f, 1e-3);
  EXPECT_NEAR(icon->GetAlpha(), 0.5f, 1e-3);
  ready->OnSliderRelease();
  engine->StepFor(0.3f);
  EXPECT_NEAR(icon->GetNode()->LocalScale().x, 1, 1e-3);
  EXPECT_NEAR(icon->GetAlpha(), 1, 1e-3);

  ready->OnSliderPress();
  engine->StepFrames(2);
  ASSERT_GT(icon->GetAlpha(), 0.8f) << "barely pressed";
  ready->OnSliderRelease();
  engine->StepFrames(1);
  EXPECT_LT(icon->GetAlpha(), 0.75f) << "the let-go fades in from the held alpha";
  engine->StepFor(0.3f);
  EXPECT_NEAR(icon->GetAlpha(), 1, 1e-3);
}

// With one grade open there is nothing to choose, and holding the slider changes nothing.
TEST_F(TrialTowerReadyScreen, OneOpenGradeGivesNoPressFeedback) {
  const Handle<TrialTowerReady> ready = OpenWithGrades(1);
  ready->OnSliderPress();
  engine->StepFor(0.3f);
  EXPECT_EQ(ready->debuffGradeIcon->GetNode()->LocalScale().x, 1);
  EXPECT_EQ(ready->debuffGradeIcon->GetAlpha(), 1);
}

// The grade slider goes only as far as the highest open grade: a drag to its end stops there, and with only the first
// grade open it stays on the first, drawn as a slider to hold like any other.
TEST_F(TrialTowerReadyScreen, DraggingTheGradeSliderStopsAtTheHighestOpenGrade) {
  for (const int highest : {1, 3}) {
    SCOPED_TRACE(highest);
    const Handle<TrialTowerReady> ready = OpenWithGrades(highest);
    ASSERT_GT(ready->DebuffLevelCnt, 3);
    Settle();
    driver->Drag("gradeSlider/thumb", "plus");
    engine->StepFrames(2);
    EXPECT_EQ(ready->debuffLevel, highest);
    EXPECT_FLOAT_EQ(ready->gradeSelectSlider->GetValue(), static_cast<float>(highest) / ready->DebuffLevelCnt);
    EXPECT_FALSE(ready->gradeSelectSlider->Face()->gray);
    if (highest == 1) Shot("trial-ready-one-grade");
    ready->Close();
    Settle();
  }
}

// Each handicap shows its grade's value, a share as a percentage and a count as it stands, with the same value in its
// tooltip's words; a handicap the grade does not have is hidden.
TEST_F(TrialTowerReadyScreen, AHandicapShowsItsValueAndHidesWithout) {
  const Handle<TrialTowerReady> ready = OpenWithGrades(3);
  ASSERT_EQ(ready->debuffList.Count(), 10);
  const auto grade = New<MasterTrialTowerDebuff>();
  grade->StunResist = 0.125f;
  grade->InsertNightmareCard = 2;
  const auto view = [&](DebuffViewer::DebuffType type) {
    return ready->debuffList.Find([&](const Handle<DebuffViewer>& it) { return it->debuffType == type; });
  };
  for (const Handle<DebuffViewer>& it : ready->debuffList) it->Apply(grade);
  const Handle<DebuffViewer> stun = view(DebuffViewer::DebuffType::StunResist);
  EXPECT_TRUE(stun->IsActive());
  EXPECT_EQ(stun->desc->GetText(), "12.5%");
  EXPECT_EQ(stun->tooltip->desc, "The monsters shrug off stuns 12.5% of the time.");
  const Handle<DebuffViewer> nightmares = view(DebuffViewer::DebuffType::InsertNightmareCard);
  EXPECT_EQ(nightmares->desc->GetText(), "2");
  EXPECT_EQ(nightmares->tooltip->desc, "2 nightmare cards join your deck.");
  EXPECT_FALSE(view(DebuffViewer::DebuffType::DecHandCnt)->IsActive());
}

// Before any season has run, the screen has nothing to show and closes, where it read a season that was not there.
TEST_F(TrialTowerReadyScreen, BeforeAnySeasonTheScreenCloses) {
  DateTime first = DateTime::UtcNow();
  for (const auto& season : MasterTable::Instance().MasterTrialTower)
    first = std::min(first, DateTime(season->BeginDate));
  Util::SetServerTime(first.AddDays(-1));
  const Handle<TrialTowerReady> ready = OpenWithGrades(1);
  EXPECT_FALSE(ready) << "closed and gone";
  EXPECT_EQ(TakeErrors(), List<std::string>());
}

}  // namespace
