// Small controls and followers, worked by the player's finger.

#include "platform/widgets/label.h"
#include "platform/widgets/panel.h"
#include "ui/framework/motion/followers.h"
#include "ui/framework/parts/small_controls.h"
#include "ui/screen_fixture.h"

namespace {

using PlayedControls = ScreenTest;

// Returns the sibling index of the active child, or -1 when none is active. With several active it
// records a failure, carries on and returns the last of them, so the caller's own comparison still
// runs.
int ShownChild(const Handle<Node>& node) {
  int shown = -1;
  for (const Handle<Node>& child : node->Children()) {
    if (child->IsActive()) {
      EXPECT_EQ(shown, -1) << "one child at a time";
      shown = child->SiblingIndex();
    }
  }
  return shown;
}

TEST_F(PlayedControls, ASliderShowsThePictureOfTheStepUnderTheThumb) {
  // A 260 wide bar from -130 to 130: the markers stand on the value that the finger is to leave.
  const auto root = Show(R"(<Widget anchor="fill"><Plate style="backdrop" anchor="fill"/>
      <Use template="SliderBar" name="volume" numberOfSteps="5" pos="0 -100"/>
      <Widget name="at0.25" size="4" pos="-65 -100"/> <Widget name="at0.5" size="4" pos="0 -100"/>
      <Widget name="end" size="4" pos="130 -100"/>
      <SliderState slider="#volume" pos="0 100">
        <Label text="Off"/> <Label text="Quiet"/> <Label text="Half"/> <Label text="Loud"/> <Label text="Full"/>
      </SliderState></Widget>)");
  const auto state = root->GetInChildren<SliderState>();
  engine->StepFrames(2);
  EXPECT_EQ(ShownChild(state->GetNode()), 0) << "the first frame already shows the step";
  // Five steps lie 0.25 apart, so the marker at 0.25 belongs to child 1, 0.5 to child 2 and the
  // end to child 4. The order goes up and then back down, so a picture left on from a higher step
  // would be noticed.
  for (const auto& [marker, child] : {std::pair{"at0.5", 2}, {"end", 4}, {"at0.25", 1}}) {
    SCOPED_TRACE(marker);
    driver->Drag("volume/thumb", marker);
    engine->StepFrames(2);
    EXPECT_EQ(ShownChild(state->GetNode()), child);
  }
  Shot("slider-state");

  // A slider that does not say how many steps it has leaves that to the state, and a half rounds down.
  state->slider->numberOfSteps = 0;
  state->step = 5;
  // The value times four gives the step: 0.125 is exactly 0.5 and stays at 0, 0.126 is 0.504 and
  // goes to 1, and 0.875 is 3.5 and stays at 3.
  for (const auto& [value, child] : {std::pair{0.125f, 0}, {0.126f, 1}, {0.875f, 3}, {1.f, 4}}) {
    state->slider->SetValue(value);
    engine->StepFrames(1);
    EXPECT_EQ(ShownChild(state->GetNode()), child) << value;
  }
}

TEST_F(PlayedControls, ALongPressCountsOnlyWhenHeldForHalfASecond) {
  const auto press = Show<UILongPress>(R"(<Widget anchor="fill"><Plate style="backdrop" anchor="fill"/>
      <Plate name="card" component="UILongPress" style="card" size="160 220"/></Widget>)");
  int fired = 0;
  press->onLongPress.Add([&] { ++fired; });
  driver->Hold("card", 0.3f);
  // The extra second after letting go shows that the count stops with the release and does not run
  // out later.
  engine->StepFor(1);
  EXPECT_EQ(fired, 0) << "let go too soon";
  // Long enough to pass the half second while still held, so the event has come by the time the
  // hold ends.
  driver->Hold("card", 0.7f);
  EXPECT_EQ(fired, 1);
  engine->StepFor(1);
  EXPECT_EQ(fired, 1) << "once for each press";
}

TEST_F(PlayedControls, FollowersCopyWhatTheyFollowAndLeaveWithIt) {
  // The followers form chains: the badge follows the button, and the glow and the shade follow the
  // badge. The shade takes its depth from the panel instead, and the knob drives both the shadow's
  // position and the fader's alpha.
  const auto root = Show(R"(<Widget anchor="fill"><Plate style="backdrop" anchor="fill"/>
      <Button name="buy" style="primary" text="Buy" size="200 80" pos="0 200" pressScale="0.8"/>
      <Panel name="front" depth="7"/>
      <Plate name="badge" fill="white" size="60" pos="0 80">
        <With class="ScaleFollower" follow="#buy"/> <With class="ColorFollower" follow="#buy" colorRatio="0.5"/>
      </Plate>
      <Plate name="glow" fill="white" size="60" pos="-100 80" component="HalfColorFollower" follow="#badge"/>
      <Plate name="shade" fill="white" size="60" pos="100 80" component="ColorSmartFollower" follow="#badge">
        <With class="DepthFollower" widget="#shade" follow="#front"/></Plate>
      <Label name="price" style="value" text="120" pos="0 -40"/>
      <Label name="echo" style="value" pos="0 -80" component="TextFollower" follow="#price"/>
      <Node name="knob" pos="0 0"/>
      <Node name="shadow" component="PositionFollowLocal" target="#knob" ratio="0.5"/>
      <Plate name="fader" fill="white" size="40" component="AlphaByPosX" toCalculate="#knob" ratio="0.01"/>
      </Widget>)");
  const auto find = [&](const char* name) { return root->GetNode()->FindDeep(name); };
  const Handle<Widget> buy = find("buy")->Get<Widget>();
  const Handle<Widget> badge = find("badge")->Get<Widget>();
  // Two frames cover a chain of two links even if each link is a frame late.
  engine->StepFrames(2);
  const Color buyColor = buy->color;
  EXPECT_EQ(badge->color, (buyColor * Color{0.5f, 0.5f, 0.5f, 0.5f})) << "the alpha halves too";
  // This follower mixes halfway towards a default Color, whereas the badge above multiplies its
  // channels by the ratio.
  EXPECT_EQ(find("glow")->Get<Widget>()->color, Lerp(badge->color, Color{}, 0.5f));
  EXPECT_EQ(find("shade")->Get<Widget>()->depth, 7);
  EXPECT_EQ(find("echo")->Get<Label>()->GetText(), "120");

  // While the finger is on the button, the badge shrinks with it, frame by frame.
  float smallest = 1;
  int framesApart = 0;
  // The tween serves only as a probe that looks at both scales as the frames pass. Its ten seconds
  // outlast the hold, so it has to be cancelled: the callback looks up the badge, which is
  // destroyed further down.
  const Tween watch = Tween::Number(root, 0, 1, 10, [&](float) {
    smallest = std::min(smallest, find("badge")->LocalScale().x);
    // The comparison adds one for each call that finds the two scales apart.
    framesApart += find("badge")->LocalScale() != find("buy")->LocalScale();
  });
  driver->Hold("buy", 0.4f);
  engine->StepFor(0.3f);
  watch.Cancel();
  EXPECT_LT(smallest, 1);
  EXPECT_LE(framesApart, 1) << "a frame behind at most";
  EXPECT_EQ(find("badge")->LocalScale(), find("buy")->LocalScale());

  // The smart follower keeps its own colour in the proportion by which the followed one changes.
  const auto smart = find("shade")->Get<ColorSmartFollower>();
  smart->SetFollowerColor({0.2f, 0.4f, 0.8f, 1});
  // Left on, the badge's own follower would write the button's colour over the one set on the next
  // line.
  find("badge")->Get<ColorFollower>()->SetEnabled(false);
  // Red is halved and the rest kept, measured against the followed widget's starting colour. The
  // shade's red therefore goes from 0.2 to 0.1 while its blue stays at 0.8.
  badge->color = smart->followStartColor * Color{0.5f, 1, 1, 1};
  engine->StepFrames(1);
  EXPECT_NEAR(find("shade")->Get<Widget>()->color.r, 0.1f, 1e-5);
  EXPECT_NEAR(find("shade")->Get<Widget>()->color.b, 0.8f, 1e-5);

  find("price")->Get<Label>()->SetText("1,250,000");
  // Half of the knob's position puts the shadow at 30, -20. For the fader, 60 * 0.01 is taken from
  // full alpha, which leaves 0.4.
  find("knob")->SetLocalPosition({60, -40, 0});
  engine->StepFrames(2);
  EXPECT_EQ(find("echo")->Get<Label>()->GetText(), "1,250,000");
  EXPECT_EQ(find("shadow")->LocalPosition(), (Vec3{30, -20, 0}));
  EXPECT_NEAR(find("fader")->Get<Widget>()->GetAlpha(), 0.4f, 1e-5);
  Shot("followers");

  // Without the followed one, the followers leave; what they changed stays as it was.
  Destroy(find("price"));
  Destroy(find("badge"));
  engine->StepFrames(2);
  // Only the component goes. The node and its label remain, and the text is read from them below.
  EXPECT_FALSE(find("echo")->Get<TextFollower>());
  EXPECT_FALSE(find("glow")->Get<HalfColorFollower>());
  EXPECT_FALSE(find("shade")->Get<ColorSmartFollower>());
  EXPECT_EQ(find("echo")->Get<Label>()->GetText(), "1,250,000");
}

}  // namespace
