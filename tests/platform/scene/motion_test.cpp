#include <set>

#include "platform/render/particle_system.h"
#include "platform/scene/clip.h"
#include "platform/scene/rest.h"
#include "platform/scene/scene_fixture.h"
#include "platform/scene/spring.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/input.h"
#include "platform/widgets/sprite.h"

namespace {

class MotionTest : public SceneTest {
 protected:
  float X() const { return node->LocalPosition().x; }

  const Handle<Node> node = Node::Create("mover");
};

TEST(EasingTest, EveryEaseHasItsNameAndShape) {
  for (Ease ease : EnumValues<Ease>()) {
    EXPECT_EQ(EaseByName("ease" + EnumName(ease)), ease);
    EXPECT_NEAR(ApplyEase(ease, 1e-5f), 0, 0.01) << EnumName(ease);
    EXPECT_NEAR(ApplyEase(ease, 1 - 1e-5f), ease == Ease::Shake ? 0 : 1, 0.01) << EnumName(ease);
  }
  EXPECT_FLOAT_EQ(ApplyEase(Ease::OutQuad, 0.5f), 0.75f);
  EXPECT_FLOAT_EQ(ApplyEase(Ease::InOutCubic, 0.25f), 0.0625f);
  EXPECT_GT(ApplyEase(Ease::OutBack, 0.7f), 1);
  // A spring overshoots, swings back short of the end and settles on it.
  EXPECT_GT(ApplyEase(Ease::Spring, 0.29f), 1.1f);
  EXPECT_LT(ApplyEase(Ease::Spring, 0.57f), 0.98f);
  EXPECT_FALSE(EaseByName("In"));
  const Curve curve = Curve::Parse("1: 10; 2: 20 InQuad; 2: 0");
  EXPECT_EQ((std::array{curve.Evaluate(0), curve.Evaluate(1.5f), curve.Evaluate(2)}), (std::array{10.0f, 12.5f, 0.0f}));
}

TEST_F(MotionTest, ATweenStartsFromWhereItFindsItsTargetAndEndsExactly) {
  int completions = 0;
  Tween::MoveX(node, 10, 0.5f).OnComplete([&] { ++completions; });
  Tween::MoveX(node, 30, 0.5f).Delay(0.5f).PingPong(2).OnComplete([&] { ++completions; });
  Tween::MoveY(node, 7, 0.1f);
  for (float expected : {5, 10, 20, 30, 20, 10, 20}) {
    engine.StepFor(0.25f);
    EXPECT_NEAR(X(), expected, 0.01f);
  }
  engine.StepFor(0.75f);
  EXPECT_EQ(node->LocalPosition(), (Vec3{10, 7, 0}));
  EXPECT_EQ(completions, 2);
}

Routine AwaitTween(Tween tween, Ref<bool> resumed) {
  co_await tween;
  *resumed = true;
}

TEST_F(MotionTest, ACancelledTweenNeverCompletesButItsWaiterGoesOn) {
  const std::function<void(Tween)> ways[] = {[](Tween tween) { tween.Cancel(); },
                                             [&](Tween) { Tween::CancelMoves(node); },
                                             [&](Tween) { Tween::MoveY(node, 1, 1); }, [&](Tween) { Destroy(node); }};
  for (const auto& cancel : ways) {
    const Ref<bool> resumed = New<bool>(false);
    const Tween tween = Tween::Move(node, {9, 9, 9}, 1).OnComplete([] { ADD_FAILURE(); });
    engine.Host().StartRoutine(AwaitTween(tween, resumed));
    engine.Step();
    cancel(tween);
    engine.StepFrames(2);
    EXPECT_TRUE(*resumed);
    engine.StepFor(2);
  }
}

TEST_F(MotionTest, TurnsPathsAndFades) {
  Load("<Node name='group'><FaceProbe name='face'><FaceProbe name='inner'/></FaceProbe></Node>");
  node->SetLocalEuler({0, 0, 350});
  Tween::Rotate(node, {0, 0, 10}, 1);
  Tween::Path(node, {{0, 0, 0}, {1, 0, 0}, {10, 0, 0}}, 1);
  Tween::Alpha(At("group"), 0, 1);
  engine.StepFor(0.5f);
  EXPECT_THAT(node->Right(), IsNear(Vec3{1, 0, 0}));
  EXPECT_NEAR(X(), 5, 0.2f);
  EXPECT_NEAR(At("face")->Get<FaceProbe>()->color.a, 0.5f, 0.01f);
  EXPECT_EQ(At("inner")->Get<FaceProbe>()->color.a, 1);
}

TEST_F(MotionTest, ATweenerPlaysReversesAndReplays) {
  Load(
      R"(<ScreenProbe name="s"><With class="PositionTweener" to="10 0" duration="0.5" delay="0.25" onFinished="OnOk"/></ScreenProbe>)");
  const Handle<Tweener> tweener = At("s")->Get<Tweener>();
  auto x_after = [&](float seconds) {
    engine.StepFor(seconds);
    return std::round(At("s")->LocalPosition().x);
  };
  EXPECT_EQ(x_after(0.5f), 5);
  EXPECT_EQ(x_after(0.25f), 10);
  EXPECT_FALSE(tweener->IsEnabled());
  tweener->delay = 0;
  tweener->PlayReverse();
  EXPECT_EQ(x_after(0.1f), 8);
  tweener->repeat = TweenStyle::PingPong;
  tweener->Replay();
  EXPECT_EQ(x_after(0), 0);
  EXPECT_EQ(x_after(0.7f), 6);
  EXPECT_EQ(At("s")->Get<ScreenProbe>()->calls.Count(), 1);
}

TEST_F(MotionTest, ASteppedTweenerMovesOnlyInWholeStepsFromItsStart) {
  Load(R"(<ScreenProbe name="s"><With class="PositionTweener" from="0.5 3 0" to="10.5 -3 0" duration="1" step="2"/>
          </ScreenProbe>)");
  std::set<float> places;
  for (int frame = 0; frame < 60; ++frame) {
    engine.StepFor(1.0f / 60);
    const Vec3 place = At("s")->LocalPosition();
    EXPECT_EQ(std::fmod(place.x - 0.5f, 2.0f), 0) << place.x;
    EXPECT_EQ(std::fmod(place.y - 3, 2.0f), 0) << place.y;
    places.insert(place.x);
  }
  EXPECT_EQ(At("s")->LocalPosition().x, 10.5f);  // the end is a whole number of steps away: it is reached
  EXPECT_EQ(places.size(), 6u);                  // 0.5 2.5 ... 10.5, each held for several frames
}

TEST_F(MotionTest, ASteppedFadeChangesOnlyInWholeStepsFromItsStart) {
  Load(R"(<Sprite name="s"><With class="AlphaTweener" from="0.25" to="0.55" duration="1" step="0.1"/></Sprite>)");
  std::set<float> alphas;
  for (int frame = 0; frame < 60; ++frame) {
    engine.StepFor(1.0f / 60);
    const float alpha = At("s")->Get<Sprite>()->GetAlpha();
    EXPECT_NEAR(std::remainder(alpha - 0.25f, 0.1f), 0, 1e-5) << alpha;
    alphas.insert(alpha);
  }
  EXPECT_NEAR(At("s")->Get<Sprite>()->GetAlpha(), 0.55f, 1e-5);
  EXPECT_EQ(alphas.size(), 4u);  // 0.25 0.35 0.45 0.55, each held for several frames
}

// The idle motions of a screen left alone hold still, and a touch sets them going again from where they stood; a
// motion that is not idle, such as a screen sliding in, goes on at rest.
TEST_F(MotionTest, AmbientMotionsHoldStillWhileTheScreenIsAtRest) {
  Load(R"(<Node name="idle"><With class="PositionTweener" to="1000 0" duration="100" repeat="PingPong" ambient="true"/>
          </Node>
          <Node name="busy"><With class="PositionTweener" to="1000 0" duration="100"/></Node>
          <ParticleSystem name="motes" ambient="true" rate="10" life="100" loop="true"/>)");
  const auto x = [](std::string_view name) { return At(name)->LocalPosition().x; };
  const Handle<ParticleSystem> motes = At("motes")->Get<ParticleSystem>();
  Input::InjectPointer({10, 10}, false);
  engine.StepFor(static_cast<float>(ScreenRest::kSeconds) - 0.5f);
  EXPECT_FALSE(ScreenRest::AtRest());
  engine.StepFor(1);
  ASSERT_TRUE(ScreenRest::AtRest());
  const float idle = x("idle");
  const float busy = x("busy");
  const int count = motes->Count();
  EXPECT_GT(idle, 0);
  EXPECT_GT(count, 0);
  engine.StepFor(3);
  EXPECT_EQ(x("idle"), idle);
  EXPECT_EQ(motes->Count(), count);
  EXPECT_NEAR(x("busy"), busy + 30, 0.5f);

  Input::InjectPointer({20, 10}, false);
  engine.StepFor(1);
  EXPECT_FALSE(ScreenRest::AtRest());
  EXPECT_NEAR(x("idle"), idle + 10, 0.5f);
  EXPECT_GT(motes->Count(), count);
}

TEST_F(MotionTest, StrongerSpringsArriveSoonerAndReportOnce) {
  int64_t previous_frames = 1000;
  for (float strength : {5, 20, 100, 9999}) {
    int arrivals = 0;
    node->ResetLocalPose();
    Spring::Move(node, {-50, 0, 0}, 1, [] { ADD_FAILURE(); });
    Spring::Move(node, {1100, 0, 0}, strength, [&] { ++arrivals; });
    const int64_t start = FrameClock::Frame();
    ASSERT_TRUE(engine.StepUntil([&] { return arrivals > 0 || X() > 1100; }));
    EXPECT_LT(FrameClock::Frame() - start, previous_frames);
    previous_frames = FrameClock::Frame() - start;
    engine.StepFor(1);
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(X(), 1100);
  }
  EXPECT_EQ(previous_frames, 1);

  const Handle<Spring> spring = Spring::Move(node, {}, 10, [] { ADD_FAILURE(); });
  spring->SetEnabled(false);
  spring->SetEnabled(true);
  engine.StepFor(2);

  // A near-exact arrival asked of one move is not kept for the next, which reports when a thousandth is left.
  Spring::Move(node, {0, 0, 0}, 10)->threshold = 1e-9f;
  engine.StepFor(0.1f);
  bool arrived = false;
  Spring::Move(node, {100, 0, 0}, 10, [&] { arrived = true; });
  engine.StepFor(0.75f);
  EXPECT_TRUE(arrived);
}

class ClipTest : public SceneTest {
 protected:
  ClipTest() {
    WriteAsset("clips/hero.xml", R"(<Clips>
      <Clip name="stand" wrap="Loop"><Track node="arm" property="y" relative="true" keys="0: 0; 1: 10"/>
        <Track node="absent" property="x" keys="0: 1"/><Event time="0.5" call="OnOk"/></Clip>
      <Clip name="attack"><Track property="ScreenProbe.progress" keys="0: 0; 1: 1"/><Event time="0.5" call="OnHit" with="2"/></Clip>
      <Clip name="breathe" wrap="Loop" restStep="0.1"><Track node="arm" property="y" relative="true" keys="0: 0; 1: 60"/>
        <Event time="0.5" call="OnOk"/></Clip>
    </Clips>)");
    Load(
        R"(<ScreenProbe name="hero" component="ClipPlayer" clips="hero"><Node><Node name="arm" pos="0 100"/></Node></ScreenProbe>)");
    hero = At("hero")->Get<ScreenProbe>();
    player = hero->Get<ClipPlayer>();
  }
  float ArmY() const { return std::round(At("arm")->LocalPosition().y); }

  Handle<ScreenProbe> hero;
  Handle<ClipPlayer> player;
};

TEST_F(ClipTest, DrivesFieldsCallsMethodsAndQueues) {
  EXPECT_FALSE(player->Play("dance"));
  player->SetSpeed("attack", 2);
  player->Play("attack");
  player->Queue("stand");
  engine.StepFor(0.5f);
  EXPECT_EQ(hero->calls, List<std::string>{"hit 2 at 0.5"});
  EXPECT_EQ(player->CurrentClip(), "stand");
  engine.StepFor(2.3f);
  EXPECT_EQ(hero->calls.Count(), 3);
  EXPECT_EQ(ArmY(), 103);

  player->SetEnabled(false);
  engine.StepFor(0.3f);
  EXPECT_EQ(ArmY(), 103);
  player->SetTime(0.8f);
  player->Sample();
  EXPECT_EQ(ArmY(), 108);
  player->Play("attack");
  EXPECT_EQ(ArmY(), 100);
}

// A slow loop left playing while the screen rests shows its pose only in the frames where the clock passes a step,
// the same frames for every such loop whatever its phase, each time at the pose of that frame, while its time and
// events go on frame by frame; awake, and from the first frame after a touch, it shows every frame's pose.
TEST_F(ClipTest, LoopsWithARestStepShowTheirPosesOnlyAtTheClocksStepsWhileTheScreenRests) {
  Load(R"(<ScreenProbe name="other" component="ClipPlayer" clips="hero"><Node name="arm" pos="0 100"/></ScreenProbe>)");
  const Handle<ClipPlayer> other = At("other")->Get<ClipPlayer>();
  const auto otherY = [] { return std::round(At("other/arm")->LocalPosition().y); };
  const auto pose = [](const ClipPlayer& of) { return 100 + std::round(60 * of.Time()); };
  Input::InjectPointer({10, 10}, false);
  player->Play("breathe");
  engine.StepFor(0.25f);
  other->Play("breathe");
  // The frames in which either pose changed, and those in which only one did.
  const auto play = [&](int frames) {
    std::pair<int, int> changes;
    for (int frame = 0; frame < frames; ++frame) {
      const float time = player->Time();
      const float y = ArmY();
      const float other_y = otherY();
      engine.Step();
      EXPECT_NE(player->Time(), time);
      const bool moved = ArmY() != y, other_moved = otherY() != other_y;
      changes.first += moved || other_moved;
      changes.second += moved != other_moved;
      if (moved) EXPECT_EQ(ArmY(), pose(*player));
      if (other_moved) EXPECT_EQ(otherY(), pose(*other));
    }
    return changes;
  };
  EXPECT_EQ(play(30), std::pair(30, 0));
  engine.StepFor(static_cast<float>(ScreenRest::kSeconds));
  ASSERT_TRUE(ScreenRest::AtRest());
  const int calls = hero->calls.Count();
  const auto [shown, apart] = play(120);
  EXPECT_GE(shown, 19);
  EXPECT_LE(shown, 22);
  EXPECT_LE(apart, 2);  // a round's end is shown as it is reached
  EXPECT_EQ(hero->calls.Count(), calls + 2);

  Input::InjectPointer({20, 10}, false);
  engine.Step();
  EXPECT_FALSE(ScreenRest::AtRest());
  EXPECT_EQ(ArmY(), pose(*player));
  EXPECT_EQ(otherY(), pose(*other));
  EXPECT_EQ(play(30), std::pair(30, 0));
}

TEST_F(ClipTest, AControllerFollowsItsRules) {
  const Handle<StateController> controller = hero->Add<StateController>();
  controller->start = "stand";
  controller->SetRules("stand > attack if isDrop; attack > rest at end; * > stand if !isDrop");
  engine.StepFor(0.2f);
  EXPECT_TRUE(player->IsPlayingClip("stand"));
  controller->SetBool("isDrop", true);
  engine.StepFor(1.2f);
  EXPECT_EQ(controller->State(), "rest");
  EXPECT_EQ(hero->progress, 1);
  controller->SetBool("isDrop", false);
  engine.Step();
  EXPECT_TRUE(player->IsPlayingClip("stand"));
}

}  // namespace
