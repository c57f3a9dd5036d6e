#include "platform/driver/driver.h"

#include "platform/scene/scene_fixture.h"

namespace {

// Shows every FaceProbe as a square of 20 pixels at its world position, and notes the events it is sent.
class SquaresFrontEnd : public FrontEnd {
 public:
  List<std::string> events;

  Vec2 Size() const override { return {100, 100}; }
  List<SeenWidget> VisibleWidgets() override {
    return Scenes::FindAll<FaceProbe>().Select([](const Handle<FaceProbe>& face) {
      const Vec3 at = face->GetNode()->WorldPosition();
      return SeenWidget{face->GetNode(), face->Caption(), {at.x - 10, at.y - 10, 20, 20}};
    });
  }
  std::optional<Vec2> PointOf(const Node& node) override { return node.WorldPosition().XY(); }
  Handle<Node> HitTest(Vec2 point) override {
    return VisibleWidgets().FindLast([&](const SeenWidget& each) { return each.place.Contains(point); }).node;
  }
  void InjectPointer(Vec2 point, bool down) override {
    if (std::exchange(down_, down) == down) return;
    events.Add(Format("{0} {1},{2}", down ? "down" : "up", point.x, point.y));
    if (const Handle<Node> hit = HitTest(point); hit && !down) hit->Get<FaceProbe>()->onClick();
  }
  void InjectText(const std::string& text) override { events.Add("text " + text); }
  void InjectBackKey() override { events.Add("back"); }
  void SaveScreenshot(const std::string& path) override { events.Add("shot " + path); }

 private:
  bool down_ = false;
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
      {"tap row", "an exception was logged"},
      {"tap row again", "wrong number of arguments"},
      {"jump", "no command 'jump'"},
  };
  for (const auto& [line, reason] : cases) {
    EXPECT_THAT([&] { Run("wait 0.1\n" + line); }, testing::ThrowsMessage<DriveError>(testing::AllOf(
                                                       testing::StartsWith("script:2: "), testing::HasSubstr(reason))));
  }
  TakeErrors();
}

}  // namespace
