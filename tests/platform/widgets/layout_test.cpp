/*
 * Checks where layouts put widgets, in design units from the middle of the screen, and how panels
 * clip, fade and sort what they hold. Automatic placement follows at the next step, so tests step
 * before they measure; Reposition and KeepInside act at once.
 */
#include "platform/render/frame_renderer.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/widget_fixture.h"

namespace {

MATCHER_P4(HasEdges, left, bottom, right, top, "") {
  *result_listener << Format("{0} {1} {2} {3}", arg.Left(), arg.Bottom(), arg.Right(), arg.Top());
  // The four errors are added up, so together they must stay under 0.05.
  return std::abs(arg.Left() - left) + std::abs(arg.Bottom() - bottom) + std::abs(arg.Right() - right) +
             std::abs(arg.Top() - top) <
         0.05f;
}

using LayoutTest = WidgetTest;

}  // namespace

TEST_F(LayoutTest, AnchorsFollowTheScreenButLetAWidgetBeMoved) {
  Show(R"(<Widget name="sheet" anchor="fill 10 20 30 40"/>
          <SafeArea><Widget name="corner" size="50" pivot="Left" anchor="top-right 5 6"/></SafeArea>)");
  // The margins are left, top, right, bottom: on a screen from -270 to 270 and -480 to 480 they
  // give -260, 460, 240 and -440.
  EXPECT_THAT(PlaceOf("sheet"), HasEdges(-260, -440, 240, 460));
  At<Widget>("corner")->GetNode()->SetLocalPosition({});
  engine.Step();
  EXPECT_THAT(PlaceOf("corner"), HasEdges(0, -25, 50, 25));

  // The design height stays 960, so the width becomes 720. The safe area's 1820 of 1920 pixels end
  // at 430, and the corner returns to its anchor, 5 and 6 inside.
  Screen::SetSize(1440, 1920);
  Screen::SetSafeArea({0, 0, 1440, 1820});
  engine.Step();
  EXPECT_THAT(PlaceOf("sheet"), HasEdges(-350, -440, 330, 460));
  EXPECT_THAT(PlaceOf("corner"), HasEdges(305, 374, 355, 424));
}

TEST_F(LayoutTest, ContainersShareOutRoomAndSkipWhatIsHidden) {
  Show(R"(<Row width="400" gap="10"><Widget name="fixed" size="90 20"/><Widget name="wide" size="10 20" grow="1"/></Row>
          <Grid name="grid" cell="100 50" maxPerLine="2" automatic="false">
            <Widget name="first" size="20"/><Widget size="20"/><Widget name="third" size="20"/></Grid>)");
  // The fixed 90 and the gap of 10 leave 300 of the 400 to the widget that grows.
  EXPECT_THAT(PlaceOf("wide"), HasEdges(-100, -10, 200, 10));
  EXPECT_THAT(PlaceOf("third"), HasEdges(-60, -35, -40, -15));

  At<Widget>("fixed")->SetActive(false);
  At<Widget>("first")->SetActive(false);
  engine.Step();
  EXPECT_THAT(PlaceOf("wide"), HasEdges(-200, -10, 200, 10));
  EXPECT_THAT(PlaceOf("third"), HasEdges(-60, -35, -40, -15));
  // With automatic='false' the grid keeps its old places until asked; then the second and third
  // widgets share its one line.
  At<Grid>("grid")->Reposition();
  EXPECT_THAT(PlaceOf("third"), HasEdges(40, -10, 60, 10));
}

TEST_F(LayoutTest, NestedPanelsClipAndFadeWhatTheyHold) {
  Show(R"(<Plate fill="black" anchor="fill"/>
          <Panel clip="true" size="200" alpha="0.5"><Panel clip="true" size="200 400" pos="100 0" softness="0 200">
            <Plate fill="white" size="900"/></Panel></Panel>)");
  const Image picture = engine.Use<FrameRenderer>().Screenshot();
  // The two clips overlap from 0 to 100 across and -100 to 100 up. White at half alpha is 128; at
  // y = 90 the inner edge is 110 away, with a softness of 200, so 0.55 * 128 = 70.
  for (auto [point, red] :
       {std::pair<Vec2, int>{{50, 0}, 128}, {{50, 90}, 70}, {{-50, 0}, 0}, {{150, 0}, 0}, {{50, 110}, 0}}) {
    EXPECT_NEAR(picture.At(ToInt32(270 + point.x), ToInt32(480 - point.y))[0], red, 3) << point.x << " " << point.y;
  }
}

TEST_F(LayoutTest, APanelPushesWhatSticksOutBackInside) {
  Show("<Panel name='area' size='200' pos='50 0'><Widget name='tip' size='60 40' pos='120 -10'/></Panel>");
  const Handle<Node> tip = Scenes::FindNode("tip");
  EXPECT_TRUE(At<Panel>("area")->KeepInside(tip, 5));
  // The right edge may reach 100 - 5 = 95, and half the width is 30.
  EXPECT_NEAR(tip->LocalPosition().x, 65, 0.01f);
  EXPECT_NEAR(tip->LocalPosition().y, -10, 0.01f);
  EXPECT_FALSE(At<Panel>("area")->KeepInside(tip, 5));
}

TEST_F(LayoutTest, APanelTellsTheSortingItIsDrawnAtWhichFollowsTheScreenItIsAPartOf) {
  Show("<Panel name='part'/><Panel name='own' sortingOrder='7'/>");
  const Handle<Panel> root = At<Panel>("root");
  using Sorting = std::pair<std::string, int>;
  for (const int order : {0, 3}) {
    root->sortingLayer = "Top";  // a screen lifted over others
    root->sortingOrder = order;
    At<Panel>("part")->sortingLayer = "Default";  // as the scene had it
    // Without an order of its own the part takes the root's layer and order; the 5 set on it below
    // breaks that tie.
    EXPECT_EQ(At<Panel>("part")->DrawnSorting(), (Sorting{"Top", order}));
    EXPECT_EQ(At<Panel>("own")->DrawnSorting(), (Sorting{"Default", 7}));
  }
  At<Panel>("part")->sortingOrder = 5;  // moved on its own
  EXPECT_EQ(At<Panel>("part")->DrawnSorting(), (Sorting{"Default", 5}));
}
