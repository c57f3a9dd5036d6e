/*
 * Checks the list widgets: the plain list that reuses its rows, the carousel and the pop-out list
 * with a centred row, and the grid that keeps a tile for each cell but moves a small pool of
 * objects among them. ListTest builds lists from markup with NumberRow as the template, so that
 * what a list did can be read back from its rows. VirtualGridTest notes each binding in `bound`
 * and compares the number on an object with the tile it hangs from. Layout and scrolling take
 * effect over frames, so checks of them often follow a Settle, Wait or Step.
 */
#include "features/meta/events/board_dice_popup.h"
#include "platform/widgets/drag_scroll_view.h"
#include "ui/framework/lists/scroll_grid_on_screen.h"
#include "ui/list_probes.h"
#include "ui/screen_fixture.h"

namespace {

using testing::ElementsAre;

// The plate is both activateRoot and moveObj, so a list can switch off or move what is seen while
// the row itself keeps its place in the layout.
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
    // The registered name of T goes into the markup, so the component that is made is of the type
    // that Show is asked for.
    return Show<T>(
        Format(R"(<Widget component="{0}" {1}><ScrollView id="scrollView" size="500 300" movement="Horizontal">
        <Grid><With class="CenterOnChild" id="centerOnChild"/>{2}</Grid></ScrollView></Widget>)",
               ClassOf<T>().name, settings, kRow));
  }
  // As the player sees them, from the top.
  static std::vector<int> Shown(const Handle<UIList>& list) {
    // Sorted by height, so the result tells where the layout put the rows and not in which order
    // the list holds them.
    auto rows = list->GetAllItems<NumberRow>();
    rows.SortByDescending([](auto row) { return row->GetNode()->LocalPosition().y; });
    return rows.Select([](auto row) { return row->data; }).Items();
  }
};

TEST_F(ListTest, RowsAreReusedInsertedAndRemoved) {
  const auto list = ShowList();
  list->Apply(UpTo(5));
  // Three items after five: the count of created rows stays 5, so two are kept as spares and do
  // not appear among the items.
  list->Apply(List{7, 8, 9});
  EXPECT_THAT(Shown(list), ElementsAre(7, 8, 9));
  EXPECT_EQ(list->GetCreated().Count(), 5);

  list->Insert(6, 0);
  list->Remove(Value(8));
  EXPECT_THAT(Shown(list), ElementsAre(6, 7, 9));
  // Renew keeps the rows whose items are still wanted where they are: 6 and 9 stay in their order,
  // 7 goes, and 1 is added at the end, although the new list puts it first.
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
  // The second call goes over rows that exist already: item 1 must again be left without a row and
  // not borrow one. The row for item 2 then has idx 1, because idx counts rows, while the data
  // count still includes the declined item.
  list->Apply(UpTo(3));
  EXPECT_THAT(Shown(list), ElementsAre(0, 2));
  EXPECT_EQ(list->GetCreated().Last()->idx, 1);
  EXPECT_EQ(list->GetDataListCount(), 3);
}

TEST_F(ListTest, AListSetsTheSideOfTheBoardRingAsItSetsAGridsLine) {
  const auto list = Show<UIList>(Format(
      R"(<Widget component="UIList"><ZuduZoredeGrid width="10" height="10">{0}</ZuduZoredeGrid></Widget>)", kRow));
  // Counts the different x positions, which is the length of the ring's side: twelve tiles just
  // close a ring of four by four, since 4 * 4 less the 2 * 2 inside is 12.
  const auto columns = [&] {
    std::set<float> xs;
    for (const auto& row : list->GetAllItems()) xs.insert(row->GetNode()->LocalPosition().x);
    return xs.size();
  };
  list->Apply(UpTo(12));
  EXPECT_EQ(columns(), 4u);
  const List<Handle<UIListItemBase>> rows = list->GetAllItems();
  EXPECT_FLOAT_EQ(rows[1]->GetNode()->LocalPosition().x - rows[0]->GetNode()->LocalPosition().x, 10)
      << "the ring's width is the distance between neighbouring tiles";
  list->SetMaxPerLine(5);
  list->RePositionGrid();
  EXPECT_EQ(list->maxPerLine(), 5);
  EXPECT_EQ(columns(), 5u);
}

TEST_F(ListTest, OnlyRowsWithinACellOfTheViewAreActive) {
  const auto list = ShowList();
  // Settle lets the list follow the scrolling first. The rows themselves remain; what is switched
  // off is their activateRoot.
  const auto active = [&] {
    Settle();
    const auto rows = list->GetAllItems<NumberRow>().Where([](auto row) { return row->activateRoot->IsActive(); });
    return rows.Select([](auto row) { return row->data; }).Items();
  };
  list->Apply(UpTo(30));
  // The view is 300 high and shows rows 0 to 2; one more cell beyond its edge makes 3. With row 20
  // in the middle, 19 to 21 are in view and 18 and 22 are the margin on either side.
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
  // From the base order 5 each step towards the middle adds 50, so the middle row lies on top at
  // 105. Its neighbours stand a cell of 100 plus the gap of 20 away, and the next ones a plain 100
  // further, at 220.
  EXPECT_THAT(rows.Select([](auto row) { return row->order; }).Items(), ElementsAre(5, 55, 105, 55, 5));
  EXPECT_THAT(rows.Select([](auto row) { return row->GetNode()->LocalPosition().x; }).Items(),
              ElementsAre(-220, -120, 0, 120, 220));
  EXPECT_FLOAT_EQ(rows[2]->GetNode()->LocalScale().x, 1.6f);
  EXPECT_FLOAT_EQ(rows[0]->GetNode()->LocalScale().x, 1);

  list->SetCenter(rows[4]);
  driver->Wait(2);
  // Moving from row 2 to row 4 passes row 3, and that is reported as well.
  EXPECT_THAT(reported, ElementsAre(2, 3, 4));
  EXPECT_NEAR(rows[4]->GetNode()->WorldPosition().x, 0, 0.05f);
  // Index 2 does not exist in a list of two items, and it is refused, not clamped.
  EXPECT_THROW(list->Apply(UpTo(2), 2, {}), IndexError);
}

TEST_F(ListTest, RowsFlyOutOfTheButtonAndBackWithTheChosenOneOnTop) {
  const auto button = Show<Button>(R"(<Button style="round" pos="200 -400"/>)");
  const auto list = ShowCarousel<UIPopList>("");
  list->Apply(UpTo(7), 0, {}, {}, {}, button);
  // At this width the seven cells take 490 of the view's 500.
  EXPECT_EQ(list->grid.As<Grid>()->cellWidth, 70);
  driver->Wait(2);
  const auto rows = list->GetAllItems<NumberRow>();
  // While the list is open, the button that it flew out of is hidden; it comes back after the
  // closing.
  EXPECT_FALSE(list->IsOpening() || button->IsActive());
  EXPECT_TRUE(rows.All([](auto row) { return row->started && row->moveObj->LocalPosition().Length() < 1; }));
  EXPECT_NEAR(rows[0]->moveObj->LocalScale().x, 1, 1e-3f);

  int finished = 0;
  // The second call comes while the first closing is under way and must be ignored, its callback
  // too: a second later `finished` is still 1.
  for (int i = 0; i < 2; ++i) list->Close(rows[3], [&] { ++finished; });
  driver->WaitUntil([&] { return finished > 0; }, "the closing");
  EXPECT_LT(Distance(rows[3]->moveObj->WorldPosition(), button->GetNode()->WorldPosition()), 0.01f);
  // The chosen row gets the highest order, 300, and the other six go down by 50 from 250 to 0 in
  // their own order.
  EXPECT_THAT(rows.Select([](auto row) { return row->order; }).Items(), ElementsAre(250, 200, 150, 300, 100, 50, 0));
  driver->Wait(1);
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(button->IsActive());
}

// A scroll view of 400 x 390 holds three lines of four cells of 100. The objects hang from their tiles' tops, as the
// tiles do.
class VirtualGridTest : public ListTest {
 protected:
  // Cells of 100 units unless the settings give their size.
  Handle<ScrollGridOnScreen> ShowGrid(std::string settings = "", const std::string& size = "400 390") {
    // Looks for the width alone, so settings that give cellWidth must give cellHeight as well.
    if (!Text::Contains(settings, "cellWidth")) settings += R"( cellWidth="100" cellHeight="100")";
    grid = Show<ScrollGridOnScreen>(Format(R"(<ScrollView id="view" size="{0}">
        <ScrollGridOnScreen gridBound="#view" pos="0 195" {1}><Label id="objTemplate" pivot="Top"/></ScrollGridOnScreen>
        </ScrollView>)",
                                           size, settings));
    view = grid->GetInParents<ScrollView>();
    return grid;
  }
  void Init(int tiles) {
    // The label's number is what Placed reads back, while `bound` keeps how often and in which
    // order the grid asked.
    grid->Init(tiles, [this](Handle<Node> object, int index) {
      object->Get<Label>()->SetText(ToText(index));
      bound.push_back(index);
    });
  }
  // The index of the tile that each object stands on, as it says, checked against the tile itself.
  std::vector<int> Placed() {
    std::vector<int> indices;
    for (const Handle<Node>& object : grid->AllObj()) {
      const int index = Text::ParseInt(object->Get<Label>()->GetText());
      EXPECT_EQ(object->Parent().Get(), grid->Tiles()[index]->GetNode().Get()) << index;
      indices.push_back(index);
    }
    // The pool's order changes as objects move, and the binary search in
    // ExpectEveryCellInViewFilled needs a sorted list.
    std::ranges::sort(indices);
    return indices;
  }
  void ExpectEveryCellInViewFilled() {
    const Handle<Node> root = grid->GetNode()->Root();
    const Rect window = view->BoundsIn(root);
    const std::vector<int> placed = Placed();
    for (int index = 0; index < grid->Tiles().Count(); ++index) {
      const Rect cell = grid->Tiles()[index]->BoundsIn(root);
      // A cell that merely touches the edge of the view does not count as seen. Both rectangles
      // are measured in the root's space, so they can be compared.
      if (cell.Top() <= window.Bottom() || cell.Bottom() >= window.Top()) continue;
      ASSERT_TRUE(std::ranges::binary_search(placed, index)) << index;
    }
  }
  static std::vector<int> Run(int from, int to) {
    std::vector<int> run;
    for (int i = from; i < to; ++i) run.push_back(i);
    return run;
  }

  Handle<ScrollGridOnScreen> grid;
  Handle<ScrollView> view;
  std::vector<int> bound;
};

TEST_F(VirtualGridTest, KeepsATileForEachCellAndAPoolOfTheLinesInViewPlusTwo) {
  ShowGrid();
  Init(100);
  EXPECT_EQ(grid->State(), ScrollGridOnScreen::EState::Start);
  EXPECT_EQ(grid->Tiles().Count(), 100);
  EXPECT_EQ(grid->Tiles()[7]->GetNode()->Name(), "Tile7");
  EXPECT_EQ(Placed(), Run(0, 20));
  for (const Handle<Node>& object : grid->AllObj()) {
    EXPECT_EQ(object->Get<UIDragScrollView>()->scrollView.Get(), view.Get());
  }
  // Each tile covers its cell, in lines of four from the grid's upper left corner.
  const Rect all = grid->GetNode()->Get<Widget>()->LocalRect();
  for (auto [index, column, line] : {std::tuple{0, 0, 0}, {3, 3, 0}, {4, 0, 1}, {99, 3, 24}}) {
    const Rect cell{all.Left() + 100.0f * column, all.Top() - 100.0f * (line + 1), 100, 100};
    EXPECT_EQ(grid->Tiles()[index]->BoundsIn(grid), cell) << index;
  }

  // A frame later it follows the view, binding every object once more.
  engine->Step();
  EXPECT_EQ(grid->State(), ScrollGridOnScreen::EState::Update);
  EXPECT_EQ(bound.size(), 40u);
  // A grid this long gets no fillers, although twelve tiles, whole lines as well, get four in the
  // padding test.
  EXPECT_TRUE(grid->Fillers().Empty());

  // Two lines down, the first line's four objects go to the two lines below the last: no other is bound again.
  bound.clear();
  // A negative y scrolls down. The line just above the view keeps its objects, so the pool covers
  // tiles 4 to 23 and not 8 to 27.
  view->SetScroll({0, -200});
  engine->Step();
  EXPECT_EQ(bound, Run(20, 24));
  EXPECT_EQ(Placed(), Run(4, 24));
}

TEST_F(VirtualGridTest, EveryCellInViewHasItsObjectAllTheWayDown) {
  ShowGrid();
  Init(100);
  engine->Step();
  // 100 tiles make 25 lines, 2500 high; less the view's 390 that leaves 2110 to scroll. Steps of a
  // tenth of a cell pass every line's edge closely.
  for (int scrolled = 0; scrolled <= 2110; scrolled += 10) {
    view->SetScroll({0, -static_cast<float>(scrolled)});
    engine->Step();
    ASSERT_NO_FATAL_FAILURE(ExpectEveryCellInViewFilled()) << scrolled;
  }
}

// The view coasts at the end of each frame: a cell that it brings into sight is filled in the frame that shows it.
TEST_F(VirtualGridTest, EveryCellInViewHasItsObjectWhileTheViewCoasts) {
  ShowGrid();
  Init(100);
  engine->StepFrames(2);
  view->OnDragStart();
  for (int i = 0; i < 4; ++i) {
    view->OnDrag({0, 40});
    engine->Step();
  }
  view->OnDragEnd();
  int coasting = 0;
  // The limit of 600 frames keeps the test from hanging if the view should never come to rest.
  for (; coasting < 600 && view->Momentum().Length() > 0; ++coasting) {
    engine->Step();
    ASSERT_NO_FATAL_FAILURE(ExpectEveryCellInViewFilled()) << "frame " << coasting;
  }
  // These two guard against an empty success: the view must coast for more than ten frames and get
  // well beyond the 160 units that it was dragged.
  EXPECT_GT(coasting, 10);
  EXPECT_LT(view->Scroll().y, -600);
}

TEST_F(VirtualGridTest, SizesItsPoolFromTheVisibleArea) {
  struct Case {
    const char* settings;
    const char* size;
    int tiles, pool;
  };
  // The pool is the whole lines that fit the view plus two, times the cells in view across: 390 /
  // 100 gives 3 + 2 = 5 lines of four, so 20. Cells of 200 by 50 give 7 + 2 = 9 lines of two, so
  // 18. Six to a line still gives 20, as four fit the width, and there are never more objects than
  // tiles.
  for (const auto& [settings, size, tiles, pool] : {
           Case{"", "400 390", 100, 20},
           Case{"maxPerLine=\"3\"", "400 390", 100, 15},
           Case{"maxPerLine=\"6\"", "400 390", 100, 20},
           Case{"cellWidth=\"200\" cellHeight=\"50\"", "400 390", 100, 18},
           Case{"arrangement=\"Horizontal\"", "390 400", 100, 20},  // lines run down the view
           Case{"", "400 390", 7, 7},
       }) {
    ShowGrid(settings, size);
    Init(tiles);
    EXPECT_EQ(grid->AllObj().Count(), pool) << settings;
    EXPECT_EQ(grid->Tiles().Count(), tiles) << settings;
  }
}

TEST_F(VirtualGridTest, PadsAShortGridToWholeLinesAFrameAfterEachRebuild) {
  ShowGrid();
  Init(10);
  EXPECT_TRUE(grid->Fillers().Empty());
  // The fillers are 4 less the remainder of tiles / 4: ten tiles get 2 and eleven get 1, while
  // twelve, already whole lines, get another line of 4.
  for (auto [tiles, fillers] : {std::pair{10, 2}, {12, 4}, {11, 1}, {2, 2}}) {
    grid->UpdateLength(tiles);
    engine->Step();
    EXPECT_EQ(Placed(), Run(0, tiles));
    EXPECT_EQ(grid->Fillers().Count(), fillers) << tiles;
    // They come after the tiles and fill the last line.
    const auto children = grid->GetNode()->ChildView();
    // The inactive template is a child of the grid too, so only active children are counted.
    const int active = static_cast<int>(std::ranges::count_if(children, [](auto& child) { return child->IsActive(); }));
    EXPECT_EQ(active, tiles + fillers);
    EXPECT_EQ(children.back()->Name(), "Temp");
    EXPECT_EQ(grid->GetNode()->Get<Widget>()->Width(), 400);
  }
}

TEST_F(VirtualGridTest, ShrinkingDestroysTheSurplusOrMovesItToTheFirstFreeTiles) {
  ShowGrid();
  Init(30);
  engine->Step();
  grid->UpdateLength(5);
  EXPECT_EQ(grid->Tiles().Count(), 5);
  EXPECT_EQ(Placed(), Run(0, 5));
  engine->StepFrames(2);
  EXPECT_EQ(grid->GetNode()->ChildView().size(), 5u + 1 + 3);  // the template, the tiles and a line's fillers

  // At the end of a longer grid the objects stand on tiles 10 to 29. Five fewer tiles than that leaves too few objects
  // to lose any: those on 25 to 29 go to the first five tiles, from the last.
  grid->UpdateLength(30);
  engine->Step();
  view->SetScroll({0, -view->ContentBounds().height});
  engine->Step();
  ASSERT_EQ(Placed(), Run(10, 30));
  bound.clear();
  grid->UpdateLength(25);
  // No frame is stepped in between: the five objects are moved and bound within UpdateLength
  // itself, and the fifteen on tiles 10 to 24 are not bound again.
  EXPECT_EQ(bound, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(grid->AllObj().Count(), 20);
  std::vector<int> expected = Run(0, 5);
  for (int i : Run(10, 25)) expected.push_back(i);
  EXPECT_EQ(Placed(), expected);
}

TEST_F(VirtualGridTest, RebuildsWhenAnObjectVanishesAndWaitsInStartWhileHidden) {
  ShowGrid();
  Init(100);
  engine->Step();
  // An object is taken away behind the grid's back. The next frame notices, fills the pool up to
  // 20 and falls back to Start; the frame after that returns to Update.
  DestroyNow(grid->AllObj()[3]);
  engine->Step();
  EXPECT_EQ(grid->AllObj().Count(), 20);
  EXPECT_EQ(grid->State(), ScrollGridOnScreen::EState::Start);
  engine->Step();
  EXPECT_EQ(grid->State(), ScrollGridOnScreen::EState::Update);
  EXPECT_EQ(Placed(), Run(0, 20));

  view->SetScroll({0, -500});
  engine->Step();
  // Hiding resets the grid at once, and showing it again does not set it going: three frames later
  // it is still in Start.
  grid->GetNode()->SetActive(false);
  EXPECT_EQ(grid->State(), ScrollGridOnScreen::EState::Start);
  grid->GetNode()->SetActive(true);
  engine->StepFrames(3);
  EXPECT_EQ(grid->State(), ScrollGridOnScreen::EState::Start);
  EXPECT_EQ(view->Scroll().y, 0);  // back at its start, but not rebuilt

  // Disabled while it settles, it stays in Start.
  grid->UpdateLength(50);
  grid->SetEnabled(false);
  engine->StepFrames(2);
  EXPECT_EQ(grid->State(), ScrollGridOnScreen::EState::Start);
  grid->SetEnabled(true);
  // Enabling is followed by a new UpdateLength, after which a single frame brings the grid back to
  // Update.
  grid->UpdateLength(50);
  engine->Step();
  EXPECT_EQ(grid->State(), ScrollGridOnScreen::EState::Update);
}

TEST_F(VirtualGridTest, RefusesWithoutABinderABoundOrAnInit) {
  ShowGrid();
  // Without an Init there is no binder, and an Init with a null one counts for nothing, so both
  // calls of UpdateLength leave the grid in None without tiles.
  grid->UpdateLength(10);
  grid->Init(10, nullptr);
  grid->UpdateLength(10);
  engine->Step();
  EXPECT_EQ(grid->State(), ScrollGridOnScreen::EState::None);
  EXPECT_TRUE(grid->Tiles().Empty());

  grid->gridBound = {};
  Init(10);
  engine->Step();
  EXPECT_EQ(grid->State(), ScrollGridOnScreen::EState::None);
  EXPECT_EQ(grid->AllObj().Count(), 0);
  // The errors are taken once, at the end, so of all the calls refused above exactly one is
  // logged.
  EXPECT_EQ(TakeErrors().Count(), 1);
}

}  // namespace
