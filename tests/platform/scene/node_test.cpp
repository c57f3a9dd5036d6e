#include "platform/scene/main_queue.h"
#include "platform/scene/scene_fixture.h"

namespace {

using NodeTest = SceneTest;
using LifeCycleTest = SceneTest;

TEST(GeometryTest, RotationsAgreeWithEachOther) {
  EXPECT_THAT(Quat::FromEuler({0, 0, 90}) * Vec3({1, 0, 0}), IsNear(Vec3{0, 1, 0}));
  EXPECT_THAT(Quat::FromEuler({0, 90, 0}) * Vec3({0, 0, 1}), IsNear(Vec3{1, 0, 0}));
  for (Vec3 angles : {Vec3{10, 20, 30}, {0, 180, 0}, {300, 200, 100}, {90, 40, 0}, {0, 180, 180}, {0, 0, 180}}) {
    const Quat turn = Quat::FromEuler(angles);
    const Vec3 probe{1, 2, 3};
    EXPECT_THAT(Quat::FromEuler(turn.ToEuler()) * probe, IsNear(turn * probe));
    EXPECT_THAT(Quat::LookAlong(turn * Vec3{0, 0, 1}, turn * Vec3{0, 1, 0}) * probe, IsNear(turn * probe));
    const Mat4 matrix = Mat4::Compose({5, 6, 7}, turn, {2, 2, 2});
    EXPECT_THAT(matrix.Point(probe), IsNear(Vec3{5, 6, 7} + turn * probe * 2));
    EXPECT_THAT(matrix.Inverse().Point(matrix.Point(probe)), IsNear(probe));
  }
  EXPECT_THAT(Quat::Slerp({}, Quat::FromEuler({0, 0, 300}), 0.5f).ToEuler(), IsNear(Vec3{0, 0, 330}));
  EXPECT_THAT(Quat::Lerp({}, Quat::FromEuler({-270, 0, 0}), 0.5f).ToEuler(), IsNear(Vec3{45, 0, 0}));
  EXPECT_NEAR(Quat::Angle(Quat::FromEuler({-270, 0, 0}), {}), 90, 1e-3);
  EXPECT_NEAR(Quat::Angle(Quat::FromEuler({0.005f, 0, 0}), {}), 0.005f, 1e-4) << "a small turn is not rounded away";
  EXPECT_THAT(Mat4::Perspective(90, 2, 1, 10).Project({20, 10, 10}), IsNear(Vec3{1, 1, 1}));
}

TEST_F(NodeTest, ReparentingKeepsTheWorldPoseUnlessToldOtherwise) {
  Load(R"(<Node name="a" pos="10 0" rotation="90" scale="2"><Node name="x" pos="1 0"/></Node>
          <Node name="b" pos="0 5" scale="0.5"/>)");
  const Handle<Node> x = At("x");
  EXPECT_THAT(x->WorldPosition(), IsNear(Vec3{10, 2, 0}));
  x->SetParent(At("b"));
  EXPECT_THAT(x->LocalPosition(), IsNear(Vec3{20, -6, 0}));
  EXPECT_THAT(x->LocalScale(), IsNear(Vec3::All(4)));
  EXPECT_THAT(x->LocalEuler(), IsNear(Vec3{0, 0, 90}));
  At("b")->SetLocalY(6);
  EXPECT_THAT(x->WorldPosition(), IsNear(Vec3{10, 3, 0}));
  x->SetParent(At("a"), Keep::LocalPose);
  EXPECT_THAT(x->LocalPosition(), IsNear(Vec3{20, -6, 0}));
  EXPECT_THROW(At("a")->SetParent(x), Error);
}

TEST_F(NodeTest, LookupsGoInSceneOrder) {
  Load(R"(<Node name="top"><FaceProbe name="hidden" active="false"/><Node name="mid"><FaceProbe name="deep"/></Node>
          <FaceProbe name="last"/></Node>)");
  const Handle<Node> top = At("top");
  EXPECT_EQ(top->GetInChildren<FaceProbe>()->GetNode(), At("top/mid/deep"));
  EXPECT_EQ(top->GetAllInChildren<Tintable>(Search::WithInactive).Count(), 3);
  EXPECT_FALSE(At("hidden"));
  EXPECT_TRUE(top->Find("hidden"));
  At("last")->MoveToFirst();
  top->Find("hidden")->SetSiblingIndex(9);
  EXPECT_EQ(top->Children().Select([](const Handle<Node>& each) { return each->Name(); }),
            (List<std::string>{"last", "mid", "hidden"}));
}

// A handle's cast that could never find its kind does not compile.
template <class From, class To>
constexpr bool kCasts = requires(const Handle<From>& from) {
  from.template As<To>();
  from.template Is<To>();
};
static_assert(kCasts<SceneObject, Node> && kCasts<Component, FaceProbe> && kCasts<FaceProbe, Component> &&
              kCasts<Tintable, FaceProbe> && kCasts<Component, Tintable> && kCasts<Node, Node>);
static_assert(!kCasts<Node, Component> && !kCasts<Node, FaceProbe> && !kCasts<Component, Node> &&
              !kCasts<Tintable, Node>);

TEST_F(NodeTest, ADestroyedNodeIsNoneAndThrows) {
  const Handle<Node> parent = Node::Create("parent");
  const Handle<FaceProbe> face = Node::Create("child", parent)->Add<FaceProbe>();
  const Ref<FaceProbe> shell = face.Lock();
  Destroy(parent);
  EXPECT_TRUE(face);
  engine.Step();
  EXPECT_TRUE(face == nullptr);
  EXPECT_THROW(parent->Name(), NullError);
  EXPECT_THROW(shell->SetActive(true), NullError);
  EXPECT_THROW(Node::Create("orphan", parent), NullError);
  EXPECT_NE(Handle<SceneObject>(parent), Handle<SceneObject>(face));

  const Handle<Node> timed = Node::Create("timed");
  DestroyAfter(timed, 0.5f);
  engine.StepFor(0.45f);
  EXPECT_TRUE(timed);
  engine.StepFor(0.05f);
  EXPECT_FALSE(timed);
}

TEST_F(LifeCycleTest, HooksComeInOrder) {
  Load(R"(<HookProbe name="a" logFrames="true"><HookProbe name="b"/><HookProbe name="off" enabled="false"/>
          <HookProbe name="hidden" active="false"/></HookProbe>)");
  EXPECT_EQ(HookProbe::TakeJournal(), "a.create b.create off.create a.enable b.enable");
  engine.Step(0.02f);
  EXPECT_EQ(HookProbe::TakeJournal(), "a.first b.first a.fixed a.frame a.late a.end");
  const Handle<Node> a = At("a");
  a->SetActive(false);
  engine.Step();
  a->SetActive(true);
  EXPECT_EQ(HookProbe::TakeJournal(), "a.disable b.disable a.enable b.enable");
  DestroyNow(a);
  EXPECT_EQ(HookProbe::TakeJournal(), "a.disable b.disable a.destroy b.destroy off.destroy");
}

TEST_F(LifeCycleTest, HooksMayChangeTheSceneOrFail) {
  Load(R"(<Node name="root"><HookProbe name="list" active="false"><HookProbe name="row"/></HookProbe>
          <HookProbe name="bad" logFrames="true"/><HookProbe name="suicide" logFrames="true"/></Node>)");
  const Handle<Node> list = At("root")->Find("list");
  list->Get<HookProbe>()->on.Set("create", [&] { list->Find("row")->SetActive(false); });
  list->Get<HookProbe>()->on.Set("destroy", [&] { DestroyNow(At("root")); });
  At("bad")->Get<HookProbe>()->on.Set("frame", [] { throw Error("boom"); });
  At("suicide")->Get<HookProbe>()->on.Set("frame", [] { DestroyNow(At("suicide")); });
  HookProbe::TakeJournal();
  list->SetActive(true);
  EXPECT_EQ(HookProbe::TakeJournal(), "list.create list.enable");
  engine.Step();
  EXPECT_THAT(HookProbe::TakeJournal(),
              testing::EndsWith("suicide.frame suicide.disable suicide.destroy bad.late bad.end"));
  EXPECT_THAT(TakeErrors(), testing::HasSubstr("boom"));
  DestroyNow(list);
  EXPECT_EQ(HookProbe::TakeJournal(), "list.disable list.destroy bad.disable bad.destroy");
}

TEST_F(LifeCycleTest, PostedActionsRunOnTheNextFrameInOrder) {
  std::string order;
  Worker worker([&] {
    MainQueue::Post([&] {
      order += "a";
      MainQueue::Post([&] { order += "c"; });
    });
    MainQueue::Post([&] { order += "b"; });
  });
  worker.Wait();
  EXPECT_TRUE(worker.IsDone());
  engine.Step();
  EXPECT_EQ(order, "ab");
  engine.Step();
  EXPECT_EQ(order, "abc");
}

TEST(EngineTest, EnginesFollowEachOtherWithoutATrace) {
  const int64_t objects = Object::LiveCount();
  for (int round = 0; round < 2; ++round) {
    HookProbe::TakeJournal();
    {
      Engine engine;
      EXPECT_EQ(FrameClock::Frame(), 0);
      EXPECT_EQ(FrameClock::Scale(), 1);
      const Handle<Node> node = Node::Create("n");
      node->Add<HookProbe>();
      engine.Host().StartRoutine(node->Add<ScreenProbe>()->OnSlow());
      Tween::Move(node, {1, 1, 1}, 5).OnComplete(node->Get<ScreenProbe>()->Bind(&ScreenProbe::OnOk));
      FrameClock::SetScale(2);
      engine.Step();
    }
    EXPECT_EQ(HookProbe::TakeJournal(), "n.create n.enable n.first n.quit n.disable n.destroy");
    EXPECT_EQ(Object::LiveCount(), objects);
  }
}

}  // namespace
