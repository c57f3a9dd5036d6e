/*
 * Shows single widgets and effects from small pieces of markup and checks how they move, clamp and
 * react. A test gets the component back from Show, changes it by its own methods or by input, and
 * then steps the engine by a set time, so that a state halfway through a motion can be checked as
 * well as its end. The steps of a test build on each other: a later call starts from the value,
 * place or fade that the earlier ones left.
 */
#include "platform/render/camera.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/counters/value_controller.h"
#include "ui/framework/display/text_effects.h"
#include "ui/framework/gestures/draggable_target.h"
#include "ui/framework/gestures/gestures.h"
#include "ui/framework/motion/motion_effects.h"
#include "ui/framework/motion/ui_anim.h"
#include "ui/screen_fixture.h"

namespace {

using BehaviourTest = ScreenTest;

TEST_F(BehaviourTest, ACounterRollsInItsFixedTimeAndRoundsHalvesAway) {
  const auto count = Show<Count>(R"(<Label component="Count" fixedTime="2"/>)");
  count->SetGauge(12.5, 100, true);
  EXPECT_EQ(count->text->GetText(), "13 / 100");
  // The roll goes from 12.5 to 112.5 in two seconds, so after one second it stands at 62.5. The
  // further 1.1 seconds pass the end, where the value must be exact and no longer merely near.
  count->SetGauge(112.5, 200);
  engine->StepFor(1);
  EXPECT_NEAR(count->mValue, 62.5, 0.1);
  engine->StepFor(1.1f);
  EXPECT_EQ(count->mValue, 112.5);
}

TEST_F(BehaviourTest, AGaugeClampsItsTargetAndReportsFillingOnce) {
  const auto gauge = Show<Gauge>("<GaugeBar/>");
  int filled = 0;
  gauge->onFull.Add([&] { ++filled; });
  gauge->SetGauge(900, 1000, true);
  // 1,500 is cut to the maximum of 1,000. The call after it has a maximum of zero and changes
  // nothing, so the gauge still fills, and onFull is called once.
  gauge->SetGauge(1500, 1000);
  gauge->SetGauge(5, 0);
  engine->StepFor(1);
  EXPECT_EQ(gauge->text->GetText(), "1,000 / 1,000");
  EXPECT_EQ(gauge->bar->GetValue(), 1);
  EXPECT_EQ(filled, 1);
}

TEST_F(BehaviourTest, AGaugeGivenWhereItStandsRollsOnFromThere) {
  const auto gauge = Show<Gauge>(R"(<GaugeBar fixedTime="1"/>)");
  gauge->SetGaugeFrom(-20.0f, 150.0f, 100.0f);  // in bounds: from 0 to 150 of 150
  EXPECT_LT(gauge->bar->GetValue(), 0.05f);
  // The text shows the target at once while the bar has only begun to roll.
  EXPECT_EQ(gauge->text->GetText(), "150 / 150");
  engine->StepFor(0.5f);
  EXPECT_NEAR(gauge->bar->GetValue(), 0.5f, 0.05f);
  // Starting again from 30 would put the bar at 30 / 150 = 0.2; it stays near 0.5.
  gauge->SetGaugeFrom(30.0f, 150.0f, 150.0f);  // the same target changes nothing
  EXPECT_NEAR(gauge->bar->GetValue(), 0.5f, 0.05f);
  // With a maximum of zero the call is ignored, so the target is not 60.
  gauge->SetGaugeFrom(30.0f, 60.0f, 0.0f);
  EXPECT_EQ(gauge->mTarget, 150);
}

TEST_F(BehaviourTest, AStepperKeepsWithinItsRange) {
  const auto stepper = Show<ValueController>("<Stepper/>");
  stepper->Init(3, 10, 1);
  driver->Tap("plus");
  EXPECT_EQ(stepper->value(), 4);
  // The cases follow on from each other. "25" counts as the maximum of 10 but stays as typed, "-"
  // is no number and is replaced by the 10 still held, and an empty field counts as the minimum of
  // 1 and stays empty for further typing.
  for (auto [typed, value, shown] : {std::tuple{"25", 10, "25"}, {"-", 10, "10"}, {"", 1, ""}}) {
    stepper->valueInput->SetText(typed);
    EXPECT_EQ(stepper->value(), value);
    EXPECT_EQ(stepper->valueInput->GetText(), shown);
  }
}

TEST_F(BehaviourTest, AShowReversedHalfWayGoesBackFromThere) {
  const auto panel = Show(R"(<Widget component="UIAnimShowHide" alpha="0" isFadeOut="true" duration="1"/>)");
  panel->Get<UIAnimShowHide>()->Show(true);
  engine->StepFor(0.5f);
  // The way back starts at the alpha of 0.5 reached so far, so 0.6 seconds are enough for the half
  // that is left. A hide from full alpha would need the whole second.
  panel->Get<UIAnimShowHide>()->Show(false);
  EXPECT_NEAR(panel->GetAlpha(), 0.5f, 0.05f);
  engine->StepFor(0.6f);
  EXPECT_FALSE(panel->IsActive());
}

TEST_F(BehaviourTest, AGrayscaleFadeOfNoDurationActsAtOnce) {
  const auto effect = Show<Grayscale>(R"(<Camera component="Grayscale" Grayscale.enabled="false"/>)");
  effect->FadeIn(0);
  engine->Step();
  EXPECT_EQ(effect->Get<Camera>()->grayscale, 1);
  effect->FadeOut(0);
  // There is no step before this check: a fade out of no duration has acted by the time the call
  // returns.
  EXPECT_EQ(effect->Get<Camera>()->grayscale, 0);
}

TEST_F(BehaviourTest, TextEffectsSplitByLetterNotByByte) {
  const auto root = Show(R"(<Column gap="60">
      <WaveText><Label id="letterTemplate" pivot="Left"/></WaveText>
      <Widget size="300"><CircleText><Node id="charTemplate"><Label pos="0 120" style="title"/></Node></CircleText></Widget>
      <GaugeBar/><Stepper/></Column>)");
  const auto wave = root->GetInChildren<WaveText>();
  const auto circle = root->GetInChildren<CircleText>();
  wave->Apply("a longer text");
  // Twelve letters in sixteen bytes of UTF-8, so a split by bytes would give another count. The
  // longer text before it shows that letters of an earlier text do not stay behind.
  wave->Apply("Été à Zürich");
  circle->SetText("a much longer text");
  circle->SetText("OHé HO");
  root->GetInChildren<Gauge>()->SetGauge(1234567890123, 2234567890123, true);
  root->GetInChildren<ValueController>()->Init(25, 99, 1);
  engine->StepFor(0.3f);
  EXPECT_EQ(wave->GetAllInChildren<Label>().Count(), 12);
  EXPECT_GT(wave->GetAllInChildren<Label>()[2]->GetNode()->LocalPosition().y, 1);
  const auto letters = circle->GetAllInChildren<Label>();
  ASSERT_EQ(letters.Count(), 6);
  // The text begins and ends with the same letter, so on an even circle both stand at the same
  // height.
  EXPECT_NEAR(letters.First()->WorldCenter().y, letters.Last()->WorldCenter().y, 1e-3f);
  Shot("counters-and-texts");
}

TEST_F(BehaviourTest, ADraggedTargetStretchesPastItsBoundsAndSpringsBack) {
  const auto target = Show<DraggableTarget>(R"(<DraggableTarget><Record field="defaultSetting" top="500" topLimit="100"
      bottom="-100" left_16x9="-900" right_16x9="900"/></DraggableTarget>)");
  const auto place = [&] { return target->GetNode()->LocalPosition().XY(); };
  target->Press(true);
  for (Vec2 step : {Vec2{0, -999}, {0, -120}, {-10, -40}}) target->Drag(step);
  // The target moves against the drag, so -10 across gives 10. The drags of 1,159 in y bring it
  // only to 140, which is 40 past the topLimit of 100 that it springs back to after the release.
  EXPECT_EQ(place(), (Vec2{10, 140}));
  target->Press(false);
  engine->StepFor(3);
  EXPECT_NEAR(place().y, 100, 0.5f);
  EXPECT_GT(place().x, 20);  // it has coasted on
}

TEST_F(BehaviourTest, APatternWinsOverASwipe) {
  const auto checker = Show<CheckGesture>(R"(<CheckGesture><With class="Gesture" type="Right"/>
      <With class="Gesture" type="Pattern" pattern="123"/></CheckGesture>)");
  std::string fired;
  // The gesture is captured by value, as the loop variable is gone by the time the handler runs.
  for (auto gesture : checker->gestures) gesture->fucn.Add([&, gesture] { fired += ToText(gesture->type); });
  const auto draw = [&](std::initializer_list<Vec2> points) {
    for (Vec2 point : points) {
      Input::InjectPointer(point, true);
      engine->StepFrames(2);
    }
    Input::InjectPointer(std::rbegin(points)[0], false);
    engine->StepFrames(2);
    // Hands over what fired and empties it, so that each drawing is judged alone.
    return std::exchange(fired, {});
  };
  // 120 across is not yet a swipe, 121 is.
  EXPECT_EQ(draw({{100, 500}, {220, 500}}), "");
  EXPECT_EQ(draw({{100, 500}, {221, 500}}), "Right");
  // This line also ends 450 to the right of its start, far enough for a swipe, yet only the
  // pattern fires.
  EXPECT_EQ(draw({{50, 400}, {50, 100}, {270, 100}, {500, 100}}), "Pattern");
}

}  // namespace
