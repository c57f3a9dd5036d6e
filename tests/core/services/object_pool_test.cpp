/*
 * Checks the life of pooled copies: handed out, hidden, listed as free some frames later, and
 * handed out again or destroyed. Frames are stepped by hand because a hidden copy is not free at
 * once.
 */
#include "core/services/object_pool.h"

#include "core/services/services_fixture.h"
#include "platform/render/particle_system.h"

class ObjectPoolTest : public ServicesTest {
 protected:
  // These initializers need a running engine, which the base constructor has started by then.
  Handle<PoolManager> pool = Load<PoolManager>("<PoolManager/>");
  Handle<Node> spark = Node::Create("Spark");
  Handle<Node> screen = Node::Create("Screen");
};

TEST_F(ObjectPoolTest, HiddenCopiesComeBackAfterTwoFramesTheLastOneFirst) {
  const Handle<Node> first = pool->Instantiate(spark), second = pool->Instantiate(spark);
  first->SetActive(false);
  second->SetActive(false);
  engine->Step();
  EXPECT_EQ(pool->FreeCount(spark), 0);
  engine->Step();
  EXPECT_EQ(first->Parent(), pool->GetNode());
  EXPECT_EQ(pool->FreeCount(screen), 0);
  EXPECT_EQ(pool->Instantiate(spark), second);
  EXPECT_EQ(pool->Instantiate(spark), first);
  EXPECT_TRUE(first->IsActive());
}

TEST_F(ObjectPoolTest, ACopyHiddenWithItsScreenIsListedOnceAndStaysHidden) {
  const Handle<Node> copy = pool->Instantiate(spark);
  copy->SetParent(screen);
  // Only the screen is switched, never the copy itself. Hiding twice must not list the copy twice,
  // and leaving the hidden screen must not bring it back into sight.
  for (const bool shown : {false, true, false}) screen->SetActive(shown);
  engine->StepFrames(4);
  EXPECT_EQ(pool->FreeCount(spark), 1);
  EXPECT_FALSE(copy->IsActiveInScene());
}

TEST_F(ObjectPoolTest, DestroyedCopiesAreNeverHandedOut) {
  const Handle<Node> inUse = pool->Instantiate(spark), waiting = pool->Instantiate(spark);
  inUse->SetParent(screen);
  waiting->SetParent(screen);
  waiting->SetActive(false);
  engine->Step();
  DestroyNow(screen);
  engine->StepFrames(3);
  EXPECT_EQ(pool->FreeCount(spark), 0);

  const auto effect = spark->Add<ParticleSystem>();
  effect->destroyWhenDone = true;
  // A copy that destroys itself when its effect is done cannot be reused, so it gets no PooledObj.
  EXPECT_FALSE(pool->Instantiate(spark)->Get<PoolBase::PooledObj>());
  effect->destroyWhenDone = false;
  EXPECT_TRUE(pool->Instantiate(spark)->Get<PoolBase::PooledObj>());
}

TEST_F(ObjectPoolTest, PreLoadTopsUpAndLowMemoryClearsOnlyFreeCopies) {
  const Handle<Node> manual = pool->Instantiate(spark, false);
  manual->Get<PoolBase::PooledObj>()->Release();
  manual->Get<PoolBase::PooledObj>()->Release();
  // Tops up to 3 rather than adding 3: the released copy counts once despite two releases, and two
  // more are made.
  pool->PreLoad(spark, 3);
  engine->StepFrames(3);
  EXPECT_EQ(pool->FreeCount(spark), 3);
  EXPECT_EQ(pool->GetNode()->ChildCount(), 3);

  const Handle<Node> inUse = pool->Instantiate(spark);
  engine->NotifyLowMemory();
  engine->Step();
  EXPECT_EQ(pool->GetNode()->Children(), List<Handle<Node>>{inUse});
}
