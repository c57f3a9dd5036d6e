#include "features/meta/events/board_dice_popup.h"
#include "ui/framework/lists/scroll_grid_on_screen.h"
#include "ui/list_probes.h"
#include "ui/screen_fixture.h"

namespace {

using testing::ElementsAre;

constexpr const char* kRow = R"(<Widget component="NumberRow" id="boundWidget" size="100">
                                  <Plate id="activateRoot moveObj" style="card" size="90"/></Widget>)";

List<int> UpTo(int count) {
  List<int> numbers;
  for (int i = 0; i < count; ++i) numbers.Add(i);
  return numbers;
}

class ListTest : public ScreenTest {
 protected:
  Handle<UIList> ShowList() {
    return Show<UIList>(Format(R"(<Widget component="UIList"><Label id="empty" text="Nothing"/>
        <ScrollView size="100 300"><Column anchor="top">{0}</Column></ScrollView></Widget>)",
                               kRow));
  }
  template <class T>
  Handle<T> ShowCarousel(const char* settings) {
    return Show<T>(
        Format(R"(<Widget component="{0}" {1}><ScrollView id="scrollView" size="500 300" movement="Horizontal">
        <Grid><With class="CenterOnChild" id="centerOnChild"/>{2}</Grid></ScrollView></Widget>)",
               ClassOf<T>().name, settings, kRow));
  }
  // As the player sees them, from the top.
  static std::vector<int> Shown(const Handle<UIList>& list) {
    auto rows = list->GetAllItems<NumberRow>();
    rows.SortByDescending([](auto row) { return row->GetNode()->LocalPosition().y; });
    return rows.Select([](auto row) { return row->data; }).Items();
  }
};

TEST_F(ListTest, RowsAreReusedInsertedAndRemoved) {
  const auto list = ShowList();
  list->Apply(UpTo(5));
  list->Apply(List{7, 8, 9});
  EXPECT_THAT(Shown(list), ElementsAre(7, 8, 9));
  EXPECT_EQ(list->GetCreated().Count(), 5);

  list->Insert(6, 0);
  list->RemoveData(8);
  EXPECT_THAT(Shown(list), ElementsAre(6, 7, 9));
  list->Renew(List{1, 9, 6});
  EXPECT_THAT(Shown(list), ElementsAre(6, 9, 1));
  EXPECT_FALSE(list->empty->IsActive());

  list->RemoveAll([](auto) { return true; });
  EXPECT_EQ(list->GetDataListCount(), 0);
  EXPECT_TRUE(list->empty->IsActive());
  list->Add(4);
  EXPECT_FALSE(list->empty->IsActive());
  EXPECT_THROW(list->Apply(List<std::string>{"no number"}), CastError);
}

TEST_F(ListTest, AFactoryMayDeclineAnItem) {
  const auto list = ShowList();
  list->customInstantiateFunc = [list](const Value& item) {
    return item == 1 ? nullptr : Instantiate(list->itemTemplate);
  };
  list->Apply(UpTo(3));
  list->Apply(UpTo(3));
  EXPECT_THAT(Shown(list), ElementsAre(0, 2));
  EXPECT_EQ(list->GetCreated().Last()->idx, 1);
  EXPECT_EQ(list->GetDataListCount(), 3);
}

TEST_F(ListTest, AListSetsTheSideOfTheBoardRingAsItSetsAGridsLine) {
  const auto list = Show<UIList>(Format(
      R"(<Widget component="UIList"><ZuduZoredeGrid tileWidth="10" tileHeight="10">{0}</ZuduZoredeGrid></Widget>)",
      kRow));
  const auto columns = [&] {
    std::set<float> xs;
    for (const auto& row : list->GetAllItems()) xs.insert(row->GetNode()->LocalPosition().x);
    return xs.size();
  };
  list->Apply(UpTo(12));
  EXPECT_EQ(columns(), 4u);
  list->SetMaxPerLine(5);
  list->RePositionGrid();
  EXPECT_EQ(list->maxPerLine(), 5);
  EXPECT_EQ(columns(), 5u);
}

TEST_F(ListTest, OnlyRowsWithinACellOfTheViewAreActive) {
  const auto list = ShowList();
  const auto active = [&] {
    Settle();
    const auto rows = list->GetAllItems<NumberRow>().Where([](auto row) { return row->activateRoot->IsActive(); });
    return rows.Select([](auto row) { return row->data; }).Items();
  };
  list->Apply(UpTo(30));
  EXPECT_THAT(active(), ElementsAre(0, 1, 2, 3));
  list->GetInChildren<ScrollView>()->Reveal(list->GetCreated()[20], 0);
  EXPECT_THAT(active(), ElementsAre(18, 19, 20, 21, 22));
}

TEST_F(ListTest, TheMiddleOfACarouselIsSelectedLargeAndOnTop) {
  const auto list = ShowCarousel<UICenterOnList>(R"(CenterXGap="20" baseSortingOrder="5")");
  std::vector<int> reported;
  list->Apply(UpTo(5), 2, [&](auto, auto row) { reported.push_back(row->idx); });
  Settle();
  const auto rows = list->GetAllItems<NumberRow>();
  EXPECT_THAT(rows.Select([](auto row) { return row->order; }).Items(), ElementsAre(5, 55, 105, 55, 5));
  EXPECT_THAT(rows.Select([](auto row) { return row->GetNode()->LocalPosition().x; }).Items(),
              ElementsAre(-220, -120, 0, 120, 220));
  EXPECT_FLOAT_EQ(rows[2]->GetNode()->LocalScale().x, 1.6f);
  EXPECT_FLOAT_EQ(rows[0]->GetNode()->LocalScale().x, 1);

  list->SetCenter(rows[4]);
  driver->Wait(2);
  EXPECT_THAT(reported, ElementsAre(2, 3, 4));
  EXPECT_NEAR(rows[4]->GetNode()->WorldPosition().x, 0, 0.05f);
  EXPECT_THROW(list->Apply(UpTo(2), 2, {}), IndexError);
}

TEST_F(ListTest, RowsFlyOutOfTheButtonAndBackWithTheChosenOneOnTop) {
  const auto button = Show<Button>(R"(<Button style="round" pos="200 -400"/>)");
  const auto list = ShowCarousel<UIPopList>("");
  list->Apply(UpTo(7), 0, {}, {}, {}, button);
  EXPECT_EQ(list->grid.As<Grid>()->cellWidth, 70);
  driver->Wait(2);
  const auto rows = list->GetAllItems<NumberRow>();
  EXPECT_FALSE(list->IsOpening() || button->IsActive());
  EXPECT_TRUE(rows.All([](auto row) { return row->started && row->moveObj->LocalPosition().Length() < 1; }));
  EXPECT_NEAR(rows[0]->moveObj->LocalScale().x, 1, 1e-3f);

  int finished = 0;
  for (int i = 0; i < 2; ++i) list->Close(rows[3], [&] { ++finished; });
  driver->WaitUntil([&] { return finished > 0; }, "the closing");
  EXPECT_LT(Distance(rows[3]->moveObj->WorldPosition(), button->GetNode()->WorldPosition()), 0.01f);
  EXPECT_THAT(rows.Select([](auto row) { return row->order; }).Items(), ElementsAre(250, 200, 150, 300, 100, 50, 0));
  driver->Wait(1);
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(button->IsActive());
}

TEST_F(ListTest, TheVirtualGridAlwaysCoversItsViewWithASmallPool) {
  const auto grid = Show<ScrollGridOnScreen>(R"(<ScrollView size="400 390">
      <ScrollGridOnScreen anchor="top" pivotOnTile="Center"><Label id="objTemplate"/></ScrollGridOnScreen></ScrollView>)");
  const auto view = grid->GetInParents<ScrollView>();
  int binds = 0;
  grid->Init(100, [&](Handle<Node> object, int index) {
    object->Get<Label>()->SetText(ToText(index));
    ++binds;
  });
  const auto textAt = [&](Vec2 point) {
    const auto isThere = [&](auto node) {
      return Distance(view->GetNode()->ToLocal(node->WorldPosition()).XY(), point) < 1;
    };
    const Handle<Node> object = grid->AllObj().Find(isThere);
    return object ? object->Get<Label>()->GetText() : "none";
  };
  EXPECT_EQ(grid->AllObj().Count(), 20);

  for (int scrolled = 0; scrolled <= 2110; scrolled += 10) {
    view->SetScroll({0, -static_cast<float>(scrolled)});
    engine->Step();
    for (int line : {scrolled / 100, (scrolled + 389) / 100}) {
      ASSERT_EQ(textAt({150, 145.0f - 100 * line}), ToText(line * 4 + 3)) << "at " << scrolled;
    }
  }
  EXPECT_EQ(binds, 100);

  DestroyNow(grid->AllObj()[3]);
  engine->Step();
  EXPECT_EQ(grid->AllObj().Count(), 20);
  grid->UpdateLength(5);
  driver->Wait(2);
  EXPECT_EQ(grid->AllObj().Count(), 5);
  EXPECT_TRUE(driver->IsVisible("\"4\""));
}

TEST_F(ListTest, AVirtualGridWithoutAVisibleAreaStaysEmptyAndStandsItsGroundWhenItsBoundGoes) {
  const auto lost = Show<ScrollGridOnScreen>(R"(<ScrollGridOnScreen><Label id="objTemplate"/></ScrollGridOnScreen>)");
  int binds = 0;
  const auto count = [&](Handle<Node>, int) { ++binds; };
  lost->Init(10, count);
  lost->UpdateLength(12);
  engine->Step();
  EXPECT_EQ(lost->AllObj().Count(), 0);
  EXPECT_EQ(TakeErrors().Count(), 1);

  const auto bound = Show<ScrollGridOnScreen>(R"(<Widget><Widget id="area" size="400 390"/>
      <ScrollGridOnScreen gridBound="#area"><Label id="objTemplate"/></ScrollGridOnScreen></Widget>)");
  bound->Init(30, count);
  EXPECT_EQ(bound->AllObj().Count(), 20);
  DestroyNow(bound->gridBound->GetNode());
  bound->UpdateLength(40);
  engine->Step();
  EXPECT_EQ(bound->AllObj().Count(), 20);
  EXPECT_EQ(binds, 20);
}

}  // namespace
