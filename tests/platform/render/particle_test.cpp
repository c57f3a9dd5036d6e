/*
 * Loads particle systems from markup, steps the engine by simulated time and checks the live
 * particle count or the finish callback. Each count is exact because the particles outlive the
 * time stepped.
 */
#include "platform/render/particle_system.h"
#include "platform/scene/scene_fixture.h"

using ParticleTest = SceneTest;

TEST_F(ParticleTest, EmitsBurstsAndRatesWithinItsLimits) {
  // Rate 21 over 0.5 seconds comes to 10.5, counted as 10 whole particles; a burst of 2 looping
  // every 0.3 seconds fires at 0, 0.3, 0.6 and 0.9, making 8.
  const struct {
    const char* settings;
    int after_a_second;
  } cases[] = {
      {R"(burst="7")", 7},
      {R"(burst="7" delay="2")", 0},
      {R"(burst="7" playOnEnable="false")", 0},
      {R"(rate="21" duration="0.5")", 10},
      {R"(burst="2" duration="0.3" loop="true")", 8},
      {R"(rate="1000" maxParticles="25")", 25},
  };
  for (auto [settings, after_a_second] : cases) {
    const Ref<Scene> scene = Load(Format(R"(<ParticleSystem life="9" {0}/>)", settings));
    engine.StepFor(1);
    EXPECT_EQ(scene->Find<ParticleSystem>()->Count(), after_a_second) << settings;
  }
}

TEST_F(ParticleTest, AStepwiseSystemChangesOnlyAtItsStepsAndKeepsUpWithTime) {
  const Ref<Scene> scene = Load(R"(<ParticleSystem rate="30" life="9" loop="true" stepSeconds="0.25"/>)");
  const Handle<ParticleSystem> motes = scene->Find<ParticleSystem>();
  int changes = 0;
  for (int frame = 0, last = 0; frame < 60; ++frame) {
    engine.StepFor(1.0f / 60);
    // The exchange stores the new count and yields the previous frame's, so a change is counted
    // once.
    if (motes->Count() != std::exchange(last, motes->Count())) ++changes;
  }
  EXPECT_EQ(changes, 4);  // once a quarter of a second, not at every frame
  EXPECT_EQ(motes->Count(), 30);
}

TEST_F(ParticleTest, FinishesOnceWhenTheLastParticleBelowItHasGone) {
  Load(R"(<ParticleSystem name="fx" burst="3" life="0.2" duration="0.1" destroyWhenDone="true">
            <ParticleSystem rate="30" life="0.5" loop="true"/>
          </ParticleSystem>)");
  const Handle<ParticleSystem> effect = At("fx")->Get<ParticleSystem>();
  int finished = 0;
  effect->onFinished.Add([&finished] { ++finished; });
  engine.StepFor(2);
  // Stopping also ends the looping child's emission, but its youngest particles live 0.5 seconds
  // more: some remain after 0.3, none after 0.6.
  effect->Stop();
  engine.StepFor(0.3f);
  EXPECT_EQ(finished, 0);
  engine.StepFor(0.3f);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(effect);
}
