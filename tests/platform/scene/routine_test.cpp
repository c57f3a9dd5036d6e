#include "platform/scene/scene_fixture.h"

namespace {

// Each routine notes "what@frame".
class Runner : public Component {
 public:
  std::string trace;
  RoutineHandle current;

  void Note(const std::string& what) {
    trace += Format("{0}{1}@{2}", trace.empty() ? "" : " ", what, FrameClock::Frame());
  }

  Routine After(RoutineWait wait, std::string what) {
    co_await wait;
    Note(what);
  }
  Routine Instant() {
    Note("instant");
    co_return;
  }
  Routine Fail() {
    co_await NextFrame();
    throw Error("failed");
  }
  Routine Nest() {
    co_await Instant();
    co_await After(Frames(2), "inner");
    co_await Fail();
    Note("outer");
  }
  Routine Join(std::string what) {
    co_await NextFrame();
    co_await current;
    Note(what);
  }
  Routine StopSelf(std::function<void()> stop) {
    const ScopeExit unwound([this] { Note("unwound"); });
    co_await NextFrame();
    stop();
    Note("still here");
    co_await Until([] { return true; });
    Note("never");
  }
  Routine Around(Routine inner) {
    co_await inner;
    Note("never");
  }
};

class RoutineTest : public SceneTest {
 protected:
  const Ref<Runner> runner = Node::Create("runner")->Add<Runner>().Lock();
};

TEST_F(RoutineTest, EachWaitEndsAtItsTime) {
  FrameClock::SetScale(2);
  const std::pair<RoutineWait, std::string> waits[] = {
      {Seconds(0.2f), "game"}, {RealSeconds(0.2f), "real"}, {Seconds(0), "zero"},
      {EndOfFrame(), "end"},   {NextFixedStep(), "fixed"},  {Until([] { return FrameClock::Frame() == 3; }), "until"}};
  for (const auto& [wait, name] : waits) runner->StartRoutine(runner->After(wait, name));
  engine.StepFor(1);
  EXPECT_EQ(runner->trace, "fixed@1 zero@1 end@1 until@3 game@6 real@12");
}

TEST_F(RoutineTest, NestedAndJoinedRoutinesResumeTheirWaitersEvenAfterAnError) {
  runner->StartRoutine(runner->Join("early"));
  runner->current = runner->StartRoutine(runner->Nest());
  EXPECT_EQ(runner->trace, "instant@0");
  engine.StepFrames(4);
  runner->StartRoutine(runner->Join("late"));
  engine.Step();
  EXPECT_EQ(runner->trace, "instant@0 inner@2 outer@3 early@3 late@5");
  EXPECT_THAT(TakeErrors(), testing::HasSubstr("failed"));
}

TEST_F(RoutineTest, ARoutineThatStopsItselfFinishesItsStep) {
  const std::function<void(Runner&)> ways[] = {
      [](Runner& each) { each.current.Stop(); }, [](Runner& each) { each.StopRoutine("named"); },
      [](Runner& each) { each.StopAllRoutines(); }, [](Runner& each) { each.SetActive(false); },
      [](Runner& each) { DestroyNow(each.GetNode()); }};
  for (const auto& way : ways) {
    const Ref<Runner> each = Node::Create("each")->Add<Runner>().Lock();
    each->current = each->StartRoutine(each->Around(each->StopSelf([&] { way(*each); })), "named");
    engine.Step();
    EXPECT_EQ(each->trace, Format("still here@{0} unwound@{0}", FrameClock::Frame()));
    EXPECT_FALSE(each->current.IsRunning());
  }
}

TEST_F(RoutineTest, ARestartReplacesTheRoutinesOfItsNameAlone) {
  runner->StartRoutine(runner->After(Frames(2), "first"), "timer");
  runner->StartRoutine(runner->After(Frames(2), "second"), "timer");
  runner->StartRoutine(runner->After(Frames(2), "other"), "other");
  runner->StartRoutine(runner->After(Frames(2), "nameless"));
  const RoutineHandle fresh = runner->RestartRoutine(runner->After(Frames(3), "fresh"), "timer");
  engine.StepFrames(3);
  EXPECT_EQ(runner->trace, "other@2 nameless@2 fresh@3");
  EXPECT_FALSE(fresh.IsRunning());

  runner->SetActive(false);
  EXPECT_FALSE(runner->RestartRoutine(runner->After(Frames(1), "asleep"), "timer").IsRunning());
}

TEST_F(RoutineTest, ARoutineKeepsItsObjectWhenRunByAnother) {
  const Handle<Runner> guest = Node::Create("guest")->Add<Runner>();
  const Weak<Runner> memory = guest.Get();
  runner->StartRoutine(guest->After(Frames(3), "late"));
  DestroyNow(guest->GetNode());
  engine.StepFrames(2);
  EXPECT_TRUE(memory);
  engine.Step();
  EXPECT_FALSE(memory);
}

TEST_F(RoutineTest, DelayedCallsFireOnInactiveNodesButNeverInTheirOwnFrame) {
  Component& owner = *runner;
  owner.After(0, [&] {
    runner->Note("first");
    owner.After(-1, &Runner::Note, "chained");
  });
  owner.AfterFrames(3, &Runner::Note, "frames");
  owner.Every(0.1f, 0.1f, &Runner::Note, "tick").Named("tick");
  owner.After(0.1f, &Runner::Note, "cancelled").Cancel();
  owner.After(0.3f, &Runner::Note, "destroyed");
  owner.SetActive(false);
  engine.StepFrames(13);
  owner.CancelCalls("tick");
  EXPECT_FALSE(owner.HasCall("tick"));
  EXPECT_TRUE(owner.HasCall());
  Destroy(runner);
  engine.StepFor(1);
  EXPECT_EQ(runner->trace, "first@1 chained@2 frames@3 tick@6 tick@12");
}

}  // namespace
