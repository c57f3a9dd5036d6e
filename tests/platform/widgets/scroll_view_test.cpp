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
  static float Scrolled() { return PlaceOf("row0").Top() - 200; }
};

}  // namespace

TEST_F(ScrollViewTest, DraggingARowScrollsInsteadOfClicking) {
  ShowList();
  int clicks = 0;
  At<Button>("row2")->onClick.Add([&clicks] { ++clicks; });
  Drag({0, -50}, {150, -40});
  EXPECT_EQ(Scrolled(), 0);
  Drag({0, -50}, {0, 100});
  engine.StepFor(2);
  EXPECT_NEAR(Scrolled(), 150, 0.5f);
  EXPECT_NEAR(PlaceOf("list").Top(), 200, 0.01f);
  EXPECT_EQ(clicks, 0);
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
  Point({}, false);
  Input::InjectWheel(-50);
  engine.StepFor(1);
  EXPECT_NEAR(Scrolled(), 600, 0.01f);

  for (const char* row : {"row8", "row9"}) At<Widget>(row)->SetActive(false);
  engine.StepFrames(2);
  EXPECT_NEAR(Scrolled(), 400, 0.01f);
  list->ResetPosition();
  EXPECT_NEAR(Scrolled(), 0, 0.01f);
}

TEST_F(ScrollViewTest, PagesComeToRestInTheMiddle) {
  Show(R"(<ScrollView movement="Horizontal" size="400 200"><Row name="pages" component="CenterOnChild">
            <Widget name="one" size="300 200"/><Widget name="two" size="300 200"/></Row></ScrollView>)");
  for (auto [pull, page] : {std::pair{-20.0f, "one"}, {-60, "two"}, {-190, "two"}, {190, "one"}}) {
    Drag({}, {pull, 0});
    engine.StepFor(2);
    EXPECT_EQ(At<CenterOnChild>("pages")->Centered()->Name(), page) << pull;
    EXPECT_NEAR(PlaceOf(page).Center().x, 0, 0.01f) << pull;
  }
}
