/*
 * Checks a scroll view through drags, throws, the wheel and calls from code, measuring how far its
 * rows have moved. A finger that rests before it lifts moves the content by the drag alone; lifted
 * at once it throws the content, which coasts to a stop or springs back from an end.
 */
#include "platform/widgets/scroll_view.h"

#include "platform/widgets/widget_fixture.h"

namespace {

class ScrollViewTest : public WidgetTest {
 protected:
  // Ten buttons of 100 in a window of 400, so it scrolls by 600.
  Handle<ScrollView> ShowList() {
    std::string rows;
    for (int row = 0; row < 10; ++row) rows += Format("<Button name='row{0}' height='100'/>", row);
    Show("<List name='list' size='400' gap='0' anchor='center'>" + rows + "</List>");
    return At<ScrollView>("list");
  }
  // The first row starts with its top at 200, half the window's height, so what is above that has
  // been scrolled.
  static float Scrolled() { return PlaceOf("row0").Top() - 200; }
};

}  // namespace

TEST_F(ScrollViewTest, DraggingARowScrollsInsteadOfClicking) {
  ShowList();
  int clicks = 0;
  At<Button>("row2")->onClick.Add([&clicks] { ++clicks; });
  // Row2 spans -100 to 0, so both drags begin on it; the sideways one must neither scroll nor
  // click.
  Drag({0, -50}, {150, -40});
  EXPECT_EQ(Scrolled(), 0);
  Drag({0, -50}, {0, 100});
  engine.StepFor(2);
  EXPECT_NEAR(Scrolled(), 150, 0.5f);
  EXPECT_NEAR(PlaceOf("list").Top(), 200, 0.01f);
  EXPECT_EQ(clicks, 0);
  // After 150 of scrolling row2 spans 50 to 150, so the tap falls in its middle.
  Tap({0, 100});
  EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollViewTest, AThrowCoastsAndTheEndsSpringBack) {
  const Handle<ScrollView> list = ShowList();
  int stops = 0;
  list->onStoppedMoving.Add([&stops] { ++stops; });
  Drag({0, 0}, {0, 80}, 0);
  engine.StepFor(3);
  EXPECT_THAT(Scrolled(), testing::AllOf(testing::Gt(160), testing::Lt(400)));
  EXPECT_EQ(stops, 1);

  Drag({0, -190}, {0, 400}, 0);
  EXPECT_GT(Scrolled(), 600);
  engine.StepFor(3);
  EXPECT_NEAR(Scrolled(), 600, 0.01f);
  EXPECT_NEAR(list->ScrollFraction().y, 1, 1e-4f);
}

TEST_F(ScrollViewTest, CodeAndTheWheelStayWithinTheContent) {
  const Handle<ScrollView> list = ShowList();
  list->Reveal(At<Widget>("row5"), 0);
  EXPECT_NEAR(PlaceOf("row5").Center().y, 0, 0.01f);
  // Puts the pointer over the list so that the wheel is meant for it.
  Point({}, false);
  Input::InjectWheel(-50);
  engine.StepFor(1);
  EXPECT_NEAR(Scrolled(), 600, 0.01f);

  // Eight rows are 800 high, which leaves 400 to scroll, so the view at 600 has to come back.
  for (const char* row : {"row8", "row9"}) At<Widget>(row)->SetActive(false);
  engine.StepFrames(2);
  EXPECT_NEAR(Scrolled(), 400, 0.01f);
  list->ResetPosition();
  EXPECT_NEAR(Scrolled(), 0, 0.01f);
}

TEST_F(ScrollViewTest, PagesComeToRestInTheMiddle) {
  Show(R"(<ScrollView movement="Horizontal" size="400 200"><Row name="pages" component="CenterOnChild">
            <Widget name="one" size="300 200"/><Widget name="two" size="300 200"/></Row></ScrollView>)");
  // A pull starts from the page the last one left: 20 is too short to turn, 60 is enough, and
  // pulling on past the last page comes back to it.
  for (auto [pull, page] : {std::pair{-20.0f, "one"}, {-60, "two"}, {-190, "two"}, {190, "one"}}) {
    Drag({}, {pull, 0});
    engine.StepFor(2);
    EXPECT_EQ(At<CenterOnChild>("pages")->Centered()->Name(), page) << pull;
    EXPECT_NEAR(PlaceOf(page).Center().x, 0, 0.01f) << pull;
  }
}

// A screen that changes size (a turned device, a resized window) may fit the whole content for a while, or reflow it:
// what the player had scrolled to comes back once the screen is as it was.
TEST_F(ScrollViewTest, AScrollOutlastsAScreenThatFitsTheContentForAWhile) {
  const ScopeExit restore([] { Screen::SetSize(540, 960); });
  std::string rows;
  for (int row = 0; row < 6; ++row) rows += Format("<Button name='row{0}' height='200'/>", row);
  Show("<ScrollView name='view' anchor='fill'><Column name='rows' anchor='top' gap='0'>" + rows +
       "</Column></ScrollView>");
  const auto scrolled = [] { return PlaceOf("row0").Top() - PlaceOf("view").Top(); };
  Drag({0, 100}, {0, 250});  // to the middle of the 240 that it scrolls by
  engine.StepFor(2);
  const float kept = scrolled();
  // At either end the last check could pass without the place being remembered.
  ASSERT_THAT(kept, testing::AllOf(testing::Gt(60), testing::Lt(180)));
  for (auto [width, height] : {std::pair{768, 1024}, {540, 2340}, {540, 960}}) {
    Screen::SetSize(width, height);
    engine.StepFrames(2);
    if (height == 2340) EXPECT_NEAR(scrolled(), 0, 0.01f) << "all of it fits, from its top";
  }
  EXPECT_NEAR(scrolled(), kept, 0.01f);
}
