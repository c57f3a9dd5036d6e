#include "platform/driver/driver.h"

#include "platform/scene/scene_fixture.h"

namespace {

// Shows every FaceProbe as a square of 20 pixels at its world position, and notes the events it is sent.
class SquaresFrontEnd : public FrontEnd {
 public:
  List<std::string> events;
  int looks = 0;  // at the whole screen, by the driver

  Vec2 Size() const override { return {100, 100}; }
  List<SeenWidget> VisibleWidgets() override {
    ++looks;
    return Squares();
  }
  std::optional<Vec2> PointOf(const Node& node) override { return node.WorldPosition().XY(); }
  Handle<Node> HitTest(Vec2 point) override {
    return Squares().FindLast([&](const SeenWidget& each) { return each.place.Contains(point); }).node;
  }
  void InjectPointer(Vec2 point, bool down) override {
    if (std::exchange(down_, down) == down) return;
    events.Add(Format("{0} {1},{2}", down ? "down" : "up", point.x, point.y));
    if (const Handle<Node> hit = HitTest(point); hit && !down) hit->Get<FaceProbe>()->onClick();
  }
  void InjectText(const std::string& text) override { events.Add("text " + text); }
  void InjectBackKey() override { events.Add("back"); }
  void InjectEnterKey() override { events.Add("enter"); }
  void SaveScreenshot(const std::string& path) override { events.Add("shot " + path); }

 private:
  static List<SeenWidget> Squares() {
    return Scenes::FindAll<FaceProbe>().Select([](const Handle<FaceProbe>& face) {
      const Vec3 at = face->GetNode()->WorldPosition();
      return SeenWidget{face->GetNode(), face->Caption(), {at.x - 10, at.y - 10, 20, 20}};
    });
  }

  bool down_ = false;
};

// Stands for another process: it shows the late square once the wall's clock has reached a moment.
class ShownOutside : public EngineSystem {
 public:
  std::chrono::steady_clock::time_point at = std::chrono::steady_clock::time_point::max();
  void BeginFrame() override {
    if (std::chrono::steady_clock::now() >= at) Scenes::FindNode("menu")->Find("late")->SetActive(true);
  }
};

class DriverTest : public SceneTest {
 protected:
  DriverTest() {
    Load(
        R"(<Node name="menu"><FaceProbe name="row" caption="Buy 5 gems" pos="10 10"/><FaceProbe name="row" pos="10 40"/>
        <FaceProbe name="under" pos="50 50"/><FaceProbe name="away" pos="500 0"/><FaceProbe name="late" active="false" pos="80 20"/>
        </Node><FaceProbe name="cover" pos="55 55"/><BoxCollider name="prop" pos="90 90"/>)");
  }
  void Run(std::string_view script) {
    driver.RunScript(script, "script", [&](const std::string& text) { printed += text; });
  }

  SquaresFrontEnd front_end;
  Driver driver{engine, front_end};
  std::string printed;
};

TEST_F(DriverTest, RunsEveryCommand) {
  engine.Host().After(5, [] { At("menu")->Find("late")->SetActive(true); });
  Run(R"(# a comment
      tap "Buy 5 gems"
      drag menu/row#2 under
      grab menu/row#2
      move-to under 0.2
      let-go
      hold prop 0.5
      type two words
      back
      wait-for late
      expect menu 5 gems
      tree
      shot out.png)");
  EXPECT_EQ(Text::Join(front_end.events, "; "),
            "down 10,10; up 10,10; down 10,40; up 50,50; down 10,40; up 50,50; down 90,90; up 90,90; text two words; "
            "back; shot out.png");
  EXPECT_THAT(printed, testing::StartsWith("menu\n  row \"Buy 5 gems\" (0,0 20x20)\n  row (0,30 20x20)\n"));
}

TEST_F(DriverTest, AFailedLineSaysWhereAndWhy) {
  At("row")->Get<FaceProbe>()->onClick.Add([] { throw Error("boom"); });
  const std::pair<std::string, std::string> cases[] = {
      {"tap under", "under is covered by cover"},
      {"tap away", "away is not on the screen"},
      {"tap late", "late is not on the screen"},
      {"wait-for late", "in vain for late"},
      {"expect row Sell", "row shows \"Buy 5 gems\", not \"Sell\""},
      {"tap row", "an exception was logged: Error: boom\n  at "},  // and where it was thrown
      {"tap row again", "wrong number of arguments"},
      {"jump", "no command 'jump'"},
  };
  for (const auto& [line, reason] : cases) {
    EXPECT_THAT([&] { Run("wait 0.1\n" + line); }, testing::ThrowsMessage<DriveError>(testing::AllOf(
                                                       testing::StartsWith("script:2: "), testing::HasSubstr(reason))));
  }
  TakeErrors();
}

// A tap that waits for a cover over its target to go presses the target then; a cover that stays is named once the
// patience is spent. A plain tap fails at once.
TEST_F(DriverTest, ATapWhenFreeWaitsForACoverOverItsTargetToGo) {
  EXPECT_THAT([&] { driver.TapWhenFree("under"); },
              testing::ThrowsMessage<DriveError>(testing::HasSubstr("under is still covered by cover")));
  EXPECT_TRUE(front_end.events.Empty());
  engine.Host().After(1, [] { At("cover")->SetActive(false); });
  const double before = FrameClock::RealNow();
  driver.TapWhenFree("under");
  EXPECT_GE(FrameClock::RealNow() - before, 1 - FrameClock::kTolerance) << "the tap waited for the cover";
  EXPECT_EQ(Text::Join(front_end.events, "; "), "down 50,50; up 50,50");
}

// What another process does takes the wall's time, however fast the stepped clock runs: a wait for it counts the
// wall's seconds, and gives up after them.
TEST_F(DriverTest, AWaitForWhatIsDoneOutsideCountsTheWallsSeconds) {
  using Clock = std::chrono::steady_clock;
  ShownOutside& outside = engine.Install<ShownOutside>();
  outside.at = Clock::now() + std::chrono::hours(1);  // far beyond any machine's stepping of the wait
  // Its message says which clock it counted, and what the wall's clock made of it.
  EXPECT_THAT([&] { Run("wait-for late"); },
              testing::ThrowsMessage<DriveError>(testing::ContainsRegex(
                  "waited 30 seconds of the stepped clock \\([0-9]+\\.[0-9] s of the wall's\\) in vain for late")))
      << "the stepped clock's patience is spent long before";
  Clock::time_point started = Clock::now();
  EXPECT_THAT([&] { Run("wait-for-outside 0.2 late"); },
              testing::ThrowsMessage<DriveError>(
                  testing::HasSubstr("waited 0.2 seconds of the wall's clock in vain for late")));
  EXPECT_GE(Clock::now() - started, std::chrono::milliseconds(200));

  started = Clock::now();
  outside.at = started + std::chrono::milliseconds(300);
  Run("wait-for-outside 10 late");
  EXPECT_GE(Clock::now() - started, std::chrono::milliseconds(300));
  EXPECT_TRUE(driver.IsVisible("late"));
}

// A wait asks after several targets every frame: there the screen is looked at once a frame, and what its condition
// changes is seen in the next. Elsewhere a change shows at once.
TEST_F(DriverTest, AWaitLooksAtTheScreenOnceAFrame) {
  driver.Wait(0.1f);
  int looks = front_end.looks;
  int tries = 0;
  driver.WaitUntil(
      [&] {
        EXPECT_TRUE(driver.IsVisible("menu/row#2"));
        EXPECT_TRUE(driver.IsVisible("\"Buy 5 gems\""));
        EXPECT_FALSE(driver.IsVisible("late"));
        return ++tries == 3;
      },
      "three frames");
  EXPECT_EQ(front_end.looks - looks, 3);

  tries = 0;
  driver.WaitUntil(
      [&] {
        if (++tries > 1 || driver.IsVisible("late")) return driver.IsVisible("late");
        DestroyNow(At("under"));
        At("menu")->Find("late")->SetActive(true);
        EXPECT_TRUE(driver.IsVisible("menu/row#2")) << "a square that has gone meanwhile is passed over";
        return driver.IsVisible("late");
      },
      "the late square");
  EXPECT_EQ(tries, 2);

  At("menu")->Find("row")->SetActive(false);
  EXPECT_FALSE(driver.IsVisible("menu/row#2")) << "one row is left";
  At("menu")->Find("row")->SetActive(true);
  tries = 0;
  driver.WaitUntil([&] { return ++tries && driver.IsVisible("menu/row#2"); }, "the row back");
  EXPECT_EQ(tries, 1) << "a wait does not begin with what was seen before it";
}

}  // namespace
