/*
 * Loads small scenes from markup, lets the engine run for a set stretch of game time and checks
 * where bodies came to lie, what their probes heard and what rays hit. Names in the markup are how
 * a test finds its nodes again through At. The expected numbers follow from the sizes and places
 * in the markup, so the two have to be changed together.
 */
#include <set>

#include "platform/scene/scene_fixture.h"

namespace {

using PhysicsTest = SceneTest;

TEST_F(PhysicsTest, ABodyFallsThroughATriggerAndLands) {
  // The same scene runs once in 3D and once in 2D: {0} takes the collider's name and {1} the
  // body's.
  const std::array<std::string, 2> kinds[] = {{"BoxCollider", "RigidBody"}, {"BoxCollider2D", "RigidBody2D"}};
  for (const auto& [collider, body] : kinds) {
    // Under the scale of 0.01 the box is 0.2 wide and starts at y = 2, above the gate at 1. The
    // floor's top is at -0.5 + 1 / 2 = 0. The glass starts at 0.5, already below the gate.
    const Ref<Scene> scene = Load(Format(R"(<{0} name="floor" size="10 1" pos="0 -0.5"/>
        <{0} name="gate" isTrigger="true" size="4 0.2" pos="0 1"/>
        <Node scale="0.01"><{0} name="box" component="{1} ContactProbe" size="20" pos="0 200"/>
          <{0} name="glass" component="{1} ContactProbe" destroyOnContact="true" size="20" pos="100 50"/>
          <{0} name="held" component="{1}" isKinematic="true" pos="-100 50"/></Node>)",
                                         collider, body));
    engine.StepFor(2);
    const Handle<ContactProbe> probe = At("box")->Get<ContactProbe>();
    EXPECT_EQ(probe->heard, (List<std::string>{"in gate", "out gate", "hit floor"})) << body;
    EXPECT_THAT(probe->normal, IsNear(Vec3{0, 1, 0}));
    // At rest the box's centre is half its size of 20 above the floor, in the units of its scaled
    // parent.
    EXPECT_NEAR(At("box")->LocalPosition().y, 10, 1);
    EXPECT_EQ(At("held")->LocalPosition().y, 50);
    EXPECT_FALSE(At("glass"));

    engine.StepFor(3);
    // The box has been lying still for a while by now, and must still notice that its support is
    // gone.
    At("floor")->SetActive(false);
    engine.StepFor(1);
    EXPECT_LT(At("box")->WorldPosition().y, -3) << body;
    // The next round uses the same names, so these nodes have to be gone before At looks for them.
    Scenes::Unload(scene);
    engine.Step();
  }
}

TEST_F(PhysicsTest, ForcesFollowMassDragAndLeverage) {
  Load(R"(<BoxCollider name="solid" component="RigidBody" mass="5" gravityScale="0"/>
          <CircleCollider2D name="flat" component="RigidBody2D" mass="5" gravityScale="0"/>)");
  const Handle<RigidBody> solid = At("solid")->Get<RigidBody>();
  const Handle<RigidBody2D> flat = At("flat")->Get<RigidBody2D>();
  // Pushing up at 0.5 to the right of the centre gives a torque of 0.5 * 500 = 250 about z, hence
  // a positive spin.
  solid->AddForceAt({0, 500, 0}, {0.5f, 0, 0});
  flat->AddForce({0, 500, 0});
  engine.StepFor(0.1f);
  EXPECT_GT(solid->angularVelocity.z, 1);
  const Handle<PhysicsBody> bodies[] = {solid, flat};
  for (const auto& body : bodies) {
    // 500 / 5 is an acceleration of 100, so a speed of 2 means that the force worked for 0.02
    // seconds and not for the whole 0.1 stepped.
    EXPECT_THAT(body->velocity, IsNear(Vec3{0, 2, 0}));
    body->drag = 1;
    body->GetNode()->SetWorldPosition({7, 0, 0});
  }
  engine.StepFor(1);
  for (const auto& body : bodies) {
    // A drag of 1 leaves 1 / e of the speed after one second: 2 / 2.718 is about 0.74.
    EXPECT_NEAR(body->velocity.y, 2 / std::exp(1), 0.02f);
    EXPECT_NEAR(body->GetNode()->WorldPosition().x, 7, 1e-3f);
  }
}

TEST_F(PhysicsTest, ThinCardsPileUpOnATable) {
  std::string cards;
  // The cards start from 0.5 up to 0.5 + 27 * 0.15 = 4.55 high, shifted by up to 0.8, tipped by 0,
  // 4 or 8 degrees and each turned 40 degrees further.
  for (int i = 0; i < 28; ++i) {
    cards += Format("<BoxCollider component='RigidBody' size='0.6 0.01 0.9' pos='{0} {1} 0' rotation='{2} {3} 0'/>",
                    i % 5 * 0.2, 0.5 + i * 0.15, i % 3 * 4, i * 40);
  }
  Load("<BoxCollider size='30 1 30' pos='0 -0.5'/>" + cards);
  engine.StepFor(8);
  for (const Handle<RigidBody>& card : Scenes::FindAll<RigidBody>()) {
    // The table's top is at 0, so a flat card centred below -0.005 would lie wholly inside it. All
    // 28 laid flat on each other reach 0.28.
    EXPECT_THAT(card->GetNode()->WorldPosition().y, testing::AllOf(testing::Gt(-0.005f), testing::Lt(0.5f)));
    EXPECT_TRUE(card->IsResting()) << card->velocity.Length();
  }
}

TEST_F(PhysicsTest, AHeapDroppedOnOneSpotHearsEachPairOnceAsItBegins) {
  // As a fallen monster's coins drop: all from one point, every piece on every other, in both substeps.
  constexpr int kPieces = 300;
  std::string pieces;
  for (int i = 0; i < kPieces; ++i) {
    pieces += Format("<CircleCollider2D name='p{0}' component='RigidBody2D ContactProbe' radius='0.04' pos='0 1'/>", i);
  }
  Load("<BoxCollider2D name='floor' size='10 1' pos='0 -0.5'/>" + pieces);
  engine.Step(FrameClock::kFixedStep);  // one fixed step
  const List<Handle<ContactProbe>> probes = Scenes::FindAll<ContactProbe>();
  ASSERT_EQ(probes.Count(), kPieces);
  for (const Handle<ContactProbe>& probe : probes) {
    std::set<std::string> others;
    for (const std::string& heard : probe->heard) others.insert(heard);
    // The list's count shows that nothing was heard twice, and the set's that no other piece was
    // missed. The floor is not among them, as the pieces are still near y = 1.
    EXPECT_EQ(probe->heard.Count(), kPieces - 1) << probe->GetNode()->Name();
    EXPECT_EQ(others.size(), size_t{kPieces - 1}) << probe->GetNode()->Name();
    EXPECT_FALSE(others.contains("hit " + probe->GetNode()->Name()));
  }
}

TEST_F(PhysicsTest, RaysHitByLayerNearestFirst) {
  WriteAsset("layers.txt", "Default\nUI\n");
  // The ray runs from the origin along z. The flat one lies at 1000 * 0.002 = 2, and the far one,
  // turned so that its length of 4 points at the ray, begins at 9 - 2 = 7. The one around the
  // origin is not hit from within.
  Load(R"(<BoxCollider name="far" pos="0 0 9" rotation="0 90 0" size="4 1 1"/>
          <Node scale="0.002" layer="UI"><BoxCollider name="flat" size="100 100 0" pos="0 0 1000"/></Node>
          <BoxCollider name="around"/><BoxCollider name="off" pos="0 0 3" enabled="false"/>
          <BoxCollider name="beside" pos="2 0 3"/><BoxCollider name="behind" pos="0 0 -3"/>)");
  const List<RayHit> hits = Physics::CastRayAll({});
  ASSERT_EQ(hits.Count(), 2);
  EXPECT_THAT(hits[0].point, IsNear(Vec3{0, 0, 2}));
  EXPECT_NEAR(hits[1].distance, 7, 1e-3f);
  EXPECT_THAT(hits[1].normal, IsNear(Vec3{0, 0, -1}));
  EXPECT_EQ(Physics::CastRay({}, 100, Layers::Mask({"Default"}))->collider->GetNode(), At("far"));
  EXPECT_FALSE(Physics::CastRay({}, 1.9f));
}

}  // namespace
