/*
 * Steps the engine frame by frame to follow things that move across the board: effects on a set
 * path, a homing missile and dropped rewards. The effect tests place an effect and its target, set
 * its fields before the first step and then record its position until it has gone. board->heard
 * collects the names of the effects the board was asked to show. A drop is first flung up as a
 * physics body, and gathering it later switches on its missile, which carries it to the bag.
 */
#include "battle/view/board_fixture.h"
#include "battle/view/widgets/drop_item.h"
#include "battle/view/widgets/homing_missile.h"
#include "battle/view/widgets/move_effect.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "platform/render/texture.h"
#include "platform/widgets/sprite.h"

namespace {

class MoversTest : public BoardTest {
 protected:
  // The flight does not start here but in the first engine step, so callers can still set fields
  // on the effect they get back. Each call puts a new node in target.
  Handle<MoveEffect> Effect(Vec3 from, Vec3 to) {
    target = Node::Create("target", board);
    target->SetWorldPosition(to);
    const Handle<Node> node = Node::Create("effect", board);
    node->SetWorldPosition(from);
    const Handle<MoveEffect> effect = node->Add<MoveEffect>();
    effect->target = target;
    effect->SetGameView(board.As<BattleBoard>());
    return effect;
  }
  // Steps until the effect has gone, noting where it was in every frame.
  List<Vec3> Flight(const Handle<MoveEffect>& effect) {
    List<Vec3> path;
    // The handle turns false once the effect is destroyed. The limit of 300 frames, five seconds,
    // ends the loop for an effect that is kept.
    for (int frame = 0; frame < 300 && effect; ++frame) {
      // Noted before the step, so the first entry is the start and the last one is where the
      // effect stood just before it went.
      path.Add(effect->GetNode()->WorldPosition());
      engine->StepFor(1 / 60.f);
    }
    return path;
  }

  Handle<Node> target;
};

TEST_F(MoversTest, ALinearFlightKeepsToItsSegmentAndEndsWithItsEffects) {
  const Handle<MoveEffect> effect = Effect({-1, 0, 0}, {1, 0.5f, 0});
  // The curve overshoots to 1.6 at half time, which would put x at -1 + 2 * 1.6 = 2.2. The checks
  // below require the flight to stay between -1 and 1 all the same.
  effect->effectMoveTimeCurve = Curve::Parse("0: 0; 0.5: 1.6; 1: 1");
  effect->effectMoveDuration = 0.3f;
  effect->addEffectName = "None";
  // The name already has its folder, while the next test gives a bare name; both must reach the
  // board with the prefix exactly once.
  effect->endEffectName = "ParticleEffect/FireHitBig";
  int ended = 0;
  effect->onFinish = [&ended] { ++ended; };
  effect->onEnd.Add([&ended] { ended += 10; });
  const List<Vec3> path = Flight(effect);
  EXPECT_FALSE(effect) << "it goes by itself";
  // One call of onFinish adds 1 and one call of onEnd adds 10, so 11 means that each ran exactly
  // once.
  EXPECT_EQ(ended, 11);
  for (const Vec3 point : path) {
    EXPECT_GE(point.x, -1 - 1e-4f);
    EXPECT_LE(point.x, 1 + 1e-4f);
  }
  EXPECT_NEAR(path.Last().x, 1, 1e-4f);
  EXPECT_EQ(board->heard, List<std::string>{"ParticleEffect/FireHitBig"}) << "no add effect, no doubled prefix";
}

TEST_F(MoversTest, TheAddEffectComesOnTheWayAndAFixedSpeedNeedsASpeed) {
  struct Case {
    bool fixedSpeed;
    float moveSpeed;
    int frames;
  };
  // The distance is 1. At a fixed speed of 4 that takes 0.25 seconds, or 15 frames. With a speed
  // of 0, or with fixedSpeed off, the duration of 0.5 seconds counts instead, which is 30 frames.
  for (const Case& c : {Case{true, 0, 30}, Case{true, 4, 15}, Case{false, 4, 30}}) {
    board->heard.Clear();
    const Handle<MoveEffect> effect = Effect({0, 0, 0}, {1, 0, 0});
    effect->effectMoveDuration = 0.5f;
    effect->fixedSpeed = c.fixedSpeed;
    effect->moveSpeed = c.moveSpeed;
    effect->addEffectName = "WaterHitSmall";
    effect->addEffectStartDelay = 0.1f;
    // Keeps the effect alive after it arrives, so that GetTime can still be asked below; the test
    // then has to destroy the node itself.
    effect->customDestroy = true;
    const int frames = Flight(effect).Count();
    EXPECT_NEAR(frames, 300, 0) << "kept";
    // One entry after 300 frames: the add effect is shown once and not repeated.
    EXPECT_EQ(board->heard, List<std::string>{"ParticleEffect/WaterHitSmall"});
    // Sets the clock by hand to the expected arrival, where the progress should be 1.
    effect->passedTime = c.frames / 60.f;
    EXPECT_NEAR(effect->GetTime(), 1, 0.02f) << c.fixedSpeed << " " << c.moveSpeed;
    Destroy(effect->GetNode());
  }
}

TEST_F(MoversTest, CurvesBendNearTheTargetAndRestartFromWhereTheyAre) {
  for (const auto type : {MoveEffect::MoveType::QuadraticBezierCurve, MoveEffect::MoveType::CubicBezierCurve}) {
    const Handle<MoveEffect> effect = Effect({-2, 1, 0}, {2, -1, 0});
    effect->effectMoveType = type;
    effect->customDestroy = true;
    // The control points are worked out in the first step, so they cannot be read before it.
    engine->StepFor(1 / 60.f);
    const List<Vec3> points = effect->points;
    ASSERT_EQ(points.Count(), type == MoveEffect::MoveType::CubicBezierCurve ? 4 : 3);
    EXPECT_EQ(points[0], (Vec3{-2, 1, 0}));
    EXPECT_EQ(points.Last(), (Vec3{2, -1, 0}));
    // The last point but one lies near the corner (2, 1), made of the target's x and the start's
    // y, and may stray from it by 0.4 across and 0.6 up or down. The cubic curve has the exact
    // corner as an extra point before it.
    const Vec3 bend = points[points.Count() - 2];
    EXPECT_NEAR(bend.x, 2, 0.4f + 1e-4f);
    EXPECT_NEAR(bend.y, 1, 0.6f + 1e-4f);
    if (type == MoveEffect::MoveType::CubicBezierCurve) EXPECT_EQ(points[1], (Vec3{2, 1, 0}));
    effect->QuadraticBezierCurve(0.5f);
    Flight(effect);
    EXPECT_EQ(effect->GetNode()->WorldPosition(), (Vec3{2, -1, 0}));
    target->SetWorldPosition({0, 3, 0});
    // A restart takes the effect's present position as its first point and aims at the target's
    // new place.
    effect->MoveStart();
    EXPECT_EQ(effect->points[0], (Vec3{2, -1, 0}));
    Flight(effect);
    EXPECT_EQ(effect->GetNode()->WorldPosition(), (Vec3{0, 3, 0}));
    Destroy(effect->GetNode());
  }
}

TEST_F(MoversTest, AMissileOnItsTargetArrivesInItsFirstSteeringStep) {
  const Handle<Node> goal = Node::Create("goal", board);
  const Handle<Node> hit = Node::Create("hit", goal);
  goal->Add<HomingMissileTarget>()->effect = hit;
  const Handle<Node> ball = Node::Create("ball", board);
  const Handle<HomingMissile> missile = ball->Add<HomingMissile>();
  missile->missile = ball->Add<RigidBody2D>();
  missile->missile->gravityScale = 0;
  // Without speed or gravity the missile stays where it is, on the goal, since both nodes were
  // created at the same default position.
  missile->initSpeed = 0;
  missile->target = goal;
  missile->msg = New<GameMessage>(MessageType::Heal);
  int arrived = 0;
  // Counts an arrival only if the missile hands back the message it was given.
  missile->onFin = [&arrived](const Ref<GameMessage>& m) { arrived += m->Type == MessageType::Heal; };
  // The baby time ends between 0.19 and 0.24 seconds; until then the missile does not arrive, even
  // though it is already on its goal.
  engine->StepFor(0.19f);
  EXPECT_EQ(arrived, 0) << "not before its baby time";
  engine->StepFor(0.05f);
  EXPECT_EQ(arrived, 1);
  engine->StepFor(0.1f);
  // Still one after more steps, so the arrival is reported once.
  EXPECT_EQ(arrived, 1);
  EXPECT_FALSE(ball);
  EXPECT_TRUE(hit->IsActive());
}

class DropItemTest : public BoardTest {
 protected:
  DropItemTest() { item = Resources::Spawn("Battle/DropItem", board)->Get<DropItem>(); }

  static Ref<GeneralReward> Reward(std::string type, int value, int extra) {
    const auto reward = New<GeneralReward>();
    reward->RewardType = std::move(type);
    reward->RewardValue = value;
    reward->Extra = extra;
    return reward;
  }

  Handle<DropItem> item;
};

TEST_F(DropItemTest, TheRewardChoosesThePicture) {
  const auto& cards = MasterTable::Instance().MasterCard;
  // The table may have no card of tier 0, in which case this is -1 and its case is left out; a
  // card with a tier is required.
  const int plain = cards.FindIndex([](const auto& card) { return card && card->Tier == 0; });
  const int tiered = cards.FindIndex([](const auto& card) { return card && card->Tier > 0; });
  ASSERT_GE(tiered, 0);
  struct Case {
    Ref<GeneralReward> reward;
    std::string name;
  };
  // The suffix comes from a different field for each type: RandomCard uses the value, tokens and
  // runes use Extra, and CardPiece uses Extra as an index into the cards and appends that card's
  // tier. Gold ignores Extra. A negative Extra or an index past the table leaves the bare name.
  List<Case> cases{{Reward("RandomCard", 3, -1), "RandomCard3"},
                   {Reward("CardPiece", 2, tiered), Format("CardPiece{0}", cards[tiered]->Tier)},
                   {Reward("CardPiece", 2, 99999), "CardPiece"},
                   {Reward("DungeonEventToken", 5, 3), "DungeonEventToken3"},
                   {Reward("Gold", 50, 3), "Gold"},
                   {Reward("Rune", 1, 7), "Rune7"},
                   {Reward("Rune", 1, -1), "Rune"}};
  if (plain >= 0) cases.Add({Reward("CardPiece", 2, plain), "CardPiece"});
  for (const Case& c : cases) EXPECT_EQ(item->ImageName(*c.reward), c.name);

  item->Drop(Reward("Gold", 50, -1));
  EXPECT_EQ(item->icon->GetTexture(), Texture::Load("DropItem/Gold"));
  List<Ref<Texture>> seen;
  // If both pictures are equally likely, the chance that 40 draws show just one of them is 2 in
  // 2^40.
  for (int i = 0; i < 40; ++i) {
    item->Drop(Reward("Rune", 1, -1));
    if (!seen.Contains(item->icon->GetTexture())) seen.Add(item->icon->GetTexture());
  }
  EXPECT_EQ(seen.Count(), 2) << "one of the variants at random";
  EXPECT_TRUE(seen.Contains(Texture::Load("DropItem/Rune_0")));
  EXPECT_TRUE(seen.Contains(Texture::Load("DropItem/Rune_1")));
}

TEST_F(DropItemTest, ADropIsFlungUpAndHomesOnlyWhenGathered) {
  item->Drop(Reward("Gold", 50, -1));
  // Read before any engine step, so gravity has not yet changed the velocity. The sideways part
  // may point either way, hence the absolute value.
  const Vec3 fling = item->r->velocity;
  EXPECT_GE(std::abs(fling.x), 0.2f);
  EXPECT_LE(std::abs(fling.x), 0.7f);
  EXPECT_GE(fling.y, 1.2f);
  EXPECT_LE(fling.y, 1.6f);
  EXPECT_FALSE(item->missile->IsEnabled());
  EXPECT_TRUE(item->dropSound->curSound);
  EXPECT_EQ(item->dropSound->curSound->assetName, "Gold");
  Shot("drop-item");

  const Handle<Node> bag = Node::Create("bag", board);
  bag->SetWorldPosition(item->r->GetNode()->WorldPosition() + Vec3{0.3f, 0.2f, 0});
  // The second argument is a delay: the missile is still off after 0.1 seconds and on after 0.25.
  item->Gather(bag, 0.2f);
  engine->StepFor(0.1f);
  EXPECT_FALSE(item->missile->IsEnabled());
  engine->StepFor(0.15f);
  EXPECT_TRUE(item->missile->IsEnabled());
  // With no baby time the missile steers as soon as it is switched on.
  EXPECT_EQ(item->missile->babyTime, 0);
  // The collider is off by the time the item is homing.
  EXPECT_FALSE(item->r->Get<Collider2D>()->IsEnabled());
  engine->StepFor(3);
  EXPECT_FALSE(item) << "it ends in the bag";
}

}  // namespace
