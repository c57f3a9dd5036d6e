#include "app/tutorial/tutorial_system.h"
#include "battle/view/game_view_fixture.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/card_place.h"
#include "battle/view/widgets/card_viewer.h"
#include "data/master/master_records.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "platform/render/camera.h"
#include "platform/render/draw_queue.h"
#include "platform/render/renderers.h"
#include "platform/render/screen.h"
#include "platform/widgets/label.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/cards/menu_card_viewer.h"

namespace {

constexpr const char* kRunner = R"(<Scene name="Tutorial"><Use template="Tutorial/Runner"/></Scene>)";

TutorialSystem& Runner() { return *TutorialSystem::Instance; }

// A lesson of one step that shows its words, lifts `path` and waits for a touch.
void LiftWithWords(const std::string& path) {
  MasterTable::Instance().TutorialStep.Clear();
  const auto step = New<TutorialStep>();
  step->Enabled = true;
  step->GroupID = 1;
  step->Tag = "Lift";
  step->Text = "TUTORIAL_INTRO_WELCOME";
  step->TextPosY = 330;
  step->HighlightObjects = {path};
  step->Func = "WaitTouch";
  MasterTable::Instance().TutorialStep.Add(step);
}

// A node's place in the drawing order by what decides it: sorting layer, sorting order and depth. The sheet, which
// parts two panels that tie in all three by the order of the scene, is left out: a lift must never rest on it.
using Rank = std::tuple<int, int, int>;

List<Rank> RanksOf(const Node& node) {
  DrawQueue queue;
  queue.Collect();
  List<Rank> ranks;
  for (const DrawQueue::Item& item : queue.Items()) {
    if (item.node == &node) ranks.Add({item.scope.order.layer, item.scope.order.order, item.scope.order.panelDepth});
  }
  return ranks;
}

Rank RankOf(const Handle<Node>& node) {
  const List<Rank> ranks = RanksOf(*node);
  if (ranks.Empty()) ADD_FAILURE() << node->Path() << " is not drawn";
  return ranks.Empty() ? Rank{} : ranks[0];
}

// Above the overlay and below the lesson's words, tied with neither.
void ExpectBetweenOverlayAndWords(const Rank& rank, const std::string& what) {
  EXPECT_LT(RankOf(Runner().black->GetNode()), rank) << what << " stands above the overlay";
  EXPECT_LT(rank, RankOf(Runner().text->GetNode())) << what << " stands below the words";
}

struct PanelSorting {
  std::string layer;
  int order;
  int depth;
  int nodeLayer;

  static PanelSorting Of(const Panel& panel) {
    return {panel.sortingLayer, panel.sortingOrder, panel.depth, panel.GetNode()->Layer()};
  }
  bool operator==(const PanelSorting&) const = default;
};

class TutorialLiftTest : public ScreenTest {
 protected:
  TutorialLiftTest() {
    Scenes::LoadText(kRunner);
    engine->Step();
  }
  ~TutorialLiftTest() override { MasterTable::Instance().TutorialStep.Clear(); }
};

// The panels of a lifted object keep the order they were drawn in among themselves, all of them above the overlay and
// below the words, and the stop gives each its sorting and layer back.
TEST_F(TutorialLiftTest, LiftedPanelsKeepTheirOrderBetweenTheOverlayAndTheWords) {
  Scenes::LoadText(R"(<Scene name="Board"><UIRoot>
        <Widget name="Lifted" size="300 100">
          <Panel name="Face" sortingLayer="Card" sortingOrder="2" depth="3"><Plate name="FacePlate" size="40 40"/></Panel>
          <Panel name="Back" sortingOrder="5"><Plate name="BackPlate" size="40 40"/></Panel>
          <Panel name="Under" sortingOrder="5" depth="-1"><Plate name="UnderPlate" size="40 40"/></Panel>
          <Panel name="Top" sortingLayer="Top" sortingOrder="900"><Plate name="TopPlate" size="40 40"/></Panel>
        </Widget>
      </UIRoot></Scene>)");
  engine->Step();
  const List<std::string> names{"Under", "Back", "Face", "Top"};  // back to front
  List<Handle<Panel>> panels;
  for (const std::string& name : names) panels.Add(Scenes::FindNode(name)->Get<Panel>());
  panels[1]->GetNode()->SetLayerWithChildren(Layers::Find("Effect"));
  List<PanelSorting> before;
  for (const Handle<Panel>& panel : panels) before.Add(PanelSorting::Of(*panel));

  LiftWithWords("Lifted");
  Runner().StartTutorial("Lift");
  engine->StepFor(3);
  ASSERT_TRUE(Runner().text->IsActiveInScene());
  ASSERT_NE(Scenes::FindNode("Lifted")->Parent()->Parent(), Scenes::FindNode("Board")) << "lifted";
  List<Rank> ranks;
  for (const std::string& name : names) ranks.Add(RankOf(Scenes::FindNode(name + "Plate")));
  for (int i = 0; i < ranks.Count(); ++i) {
    ExpectBetweenOverlayAndWords(ranks[i], names[i]);
    if (i > 0) EXPECT_LT(ranks[i - 1], ranks[i]) << names[i - 1] << " stays behind " << names[i];
    EXPECT_EQ(panels[i]->GetNode()->Layer(), Layers::Find("UI")) << "drawn by the interface's camera";
  }

  Runner().StopTutorial();
  engine->Step();
  for (int i = 0; i < panels.Count(); ++i) EXPECT_EQ(PanelSorting::Of(*panels[i]), before[i]) << names[i];
  EXPECT_EQ(Scenes::FindNode("FacePlate")->Layer(), before[2].nodeLayer);
  EXPECT_EQ(Scenes::FindNode("BackPlate")->Layer(), Layers::Find("Effect")) << "children too";
}

// A lifted panel goes to "Top", its order and its depth each raised by its former layer's offset and 11000; the
// release gives back all four.
TEST_F(TutorialLiftTest, APanelIsLiftedByItsLayersOffset) {
  Scenes::LoadText(R"(<Scene name="Board"><UIRoot><Panel name="Face"/></UIRoot></Scene>)");
  engine->Step();
  const Handle<Panel> panel = Scenes::FindNode("Face")->Get<Panel>();
  const struct {
    std::string layer;
    int order, depth, liftedOrder, liftedDepth;
  } cases[] = {{"Default", 5, -1, 11005, 10999},
               {"Card", 2, 3, 14002, 14003},
               {"Effect", 0, 0, 17000, 17000},
               {"Top", 200, 4, 20200, 20004},
               {"Background", 7, 0, 11007, 11000}};
  for (const auto& each : cases) {
    panel->sortingLayer = each.layer;
    panel->sortingOrder = each.order;
    panel->depth = each.depth;
    const PanelSorting before = PanelSorting::Of(*panel);
    const TutorialSystem::PanelHelper lift(panel, Layers::Find("UI"));
    EXPECT_EQ(PanelSorting::Of(*panel), (PanelSorting{"Top", each.liftedOrder, each.liftedDepth, Layers::Find("UI")}))
        << each.layer;
    lift.Release();
    EXPECT_EQ(PanelSorting::Of(*panel), before) << each.layer;
  }
}

// A card of a card screen is lifted through its view: its panel and its figure, which follows the panel, stand above
// the overlay and below the words, the figure in front of the card; the stop gives back both.
TEST_F(TutorialLiftTest, AMenuCardIsLiftedWithItsFigure) {
  Show(R"(<Use template="Cards/MenuCard" name="CardMenuCard0"/>)");
  engine->Step();
  const Handle<MenuCardViewer> card = Scenes::FindNode("CardMenuCard0")->GetInChildren<MenuCardViewer>();
  ASSERT_TRUE(card);
  card->Apply(user->allCards[0]);
  engine->StepFor(0.5f);
  ASSERT_TRUE(card->charAni && !card->charAni->parts.Empty());
  const PanelSorting panelBefore = PanelSorting::Of(*card->panel);
  const int figureOrder = card->charAni->minSortOrder;
  const std::string figureLayer = card->charAni->sortingLayerName;

  LiftWithWords("CardMenuCard0");
  Runner().StartTutorial("Lift");
  engine->StepFor(3);
  const Rank face = RankOf(card->frontSide->GetInChildren<Sprite>()->GetNode());
  ExpectBetweenOverlayAndWords(face, "the card");
  Shot("lesson-lift-menu-card");
  for (const Handle<SpriteRenderer>& part : card->charAni->parts) {
    for (const Rank& rank : RanksOf(*part->GetNode())) {
      ExpectBetweenOverlayAndWords(rank, "its figure");
      EXPECT_LT(face, rank) << "the figure stands on the card";
    }
  }

  Runner().StopTutorial();
  engine->StepFor(0.1f);
  EXPECT_EQ(PanelSorting::Of(*card->panel), panelBefore);
  EXPECT_EQ(card->charAni->minSortOrder, figureOrder);
  EXPECT_EQ(card->charAni->sortingLayerName, figureLayer);
}

class TutorialBattleLiftTest : public GameViewTest {
 protected:
  TutorialBattleLiftTest() {
    Scenes::LoadText(kRunner);
    engine->Step();
  }
  ~TutorialBattleLiftTest() override { MasterTable::Instance().TutorialStep.Clear(); }
};

// A field slot lifts the card that stands on it and the copy that follows the finger, with their figures; the copy is
// drawn by the runner's camera meanwhile. The deck lifts its card backs. The stop gives back every sorting and layer.
TEST_F(TutorialBattleLiftTest, AFieldSlotAndTheDeckLiftTheirCardsAndTheirBacks) {
  ASSERT_TRUE(PlayOut());
  const Handle<FieldCardPlace> place = view->fieldPlaces[1];
  const Handle<CardViewer> card = place->realCard;
  ASSERT_TRUE(card && card->frontSidePanel && card->charAni && place->cursorCard);
  const PanelSorting faceBefore = PanelSorting::Of(*card->frontSidePanel);
  const int cursorLayer = place->cursorCard->GetNode()->Layer();
  // A card back lying on the pile.
  const Handle<Node> deck = Scenes::FindNode("deck");
  const Handle<Node> backNode = Node::Create("back", deck);
  const Handle<SpriteRenderer> back = backNode->Add<SpriteRenderer>();
  back->sortingLayer = "Card";
  back->sortingOrder = 7;
  backNode->SetLayer(Layers::Find("Effect"));

  LiftWithWords("field1");
  MasterTable::Instance().TutorialStep[0]->HighlightObjects = {"field1", "deck"};
  Runner().StartTutorial("Lift", view);
  engine->StepFor(3);
  ASSERT_TRUE(Runner().text->IsActiveInScene());
  const Rank face = RankOf(card->face->GetNode());
  ExpectBetweenOverlayAndWords(face, "the slot's card");
  Shot("lesson-lift-field-and-deck");
  for (const Handle<SpriteRenderer>& part : card->charAni->parts) {
    for (const Rank& rank : RanksOf(*part->GetNode())) {
      ExpectBetweenOverlayAndWords(rank, "its figure");
      EXPECT_LT(face, rank) << "the figure stands on its card";
    }
  }
  EXPECT_EQ(place->cursorCard->GetNode()->Layer(), Runner().GetNode()->Layer());
  EXPECT_EQ(back->sortingLayer, Runner().highlightRoot->sortingLayer);
  ExpectBetweenOverlayAndWords(RankOf(backNode), "the card back");
  EXPECT_EQ(backNode->Layer(), Runner().GetNode()->Layer());

  Runner().StopTutorial();
  engine->Step();
  EXPECT_EQ(PanelSorting::Of(*card->frontSidePanel), faceBefore);
  EXPECT_EQ(card->charAni->minSortOrder, faceBefore.order) << "the figure takes its card front's order";
  EXPECT_EQ(card->charAni->sortingLayerName, faceBefore.layer);
  EXPECT_EQ(place->cursorCard->GetNode()->Layer(), cursorLayer);
  Shot("lesson-lift-field-released");
  EXPECT_EQ(back->sortingLayer, "Card");
  EXPECT_EQ(back->sortingOrder, 7);
  EXPECT_EQ(backNode->Layer(), Layers::Find("Effect"));
  EXPECT_EQ(deck->Parent(), view->fieldPlaces[0]->GetNode()->Parent()) << "back in the board";
  Destroy(backNode);
}

}  // namespace

// A clone is drawn with the lesson, above its overlay and below its words, its panels in the order they held; and a
// clone of what another camera shows stands where that camera shows it on the screen.
TEST_F(TutorialLiftTest, AClonesPanelsShowAboveTheOverlayWhereTheOriginalShows) {
  Scenes::LoadText(R"(<Scene name="Board"><UIRoot>
        <Widget name="Sign" pos="-100 200" size="120 60">
          <Panel name="Behind" sortingOrder="3"><Plate name="BehindPlate" size="40 40"/></Panel>
          <Panel name="Front" sortingOrder="4"><Plate name="FrontPlate" size="40 40"/></Panel>
        </Widget>
      </UIRoot></Scene>)");
  Scenes::LoadText(R"(<Scene name="Field">
        <Camera orthographic="true" orthographicSize="4" depth="-5" layers="WorldMap"/>
        <SpriteRenderer name="Tower" sprite="white" pos="1.5 -1 0" layer="WorldMap"/>
      </Scene>)");
  engine->Step();
  const Handle<Node> tower = Scenes::FindNode("Tower");
  MasterTable::Instance().TutorialStep.Clear();
  for (const char* func : {"HighlightClone", "WaitTouch"}) {
    const auto step = New<TutorialStep>();
    step->Enabled = true;
    step->GroupID = 1;
    step->Tag = std::string(func) == "WaitTouch" ? "" : "Clone";
    step->Text = std::string(func) == "WaitTouch" ? "TUTORIAL_INTRO_WELCOME" : "";
    step->Func = func;
    step->FuncParam = std::string(func) == "WaitTouch" ? "" : "Sign, Tower";
    MasterTable::Instance().TutorialStep.Add(step);
  }
  Runner().StartTutorial("Clone");
  engine->StepFor(3);
  ASSERT_TRUE(Runner().text->IsActiveInScene());
  const List<Handle<Node>> holders = Runner().highlightRoot->GetNode()->Children();
  ASSERT_EQ(holders.Count(), 2);

  const Rank behind = RankOf(holders[0]->FindDeep("BehindPlate"));
  const Rank front = RankOf(holders[0]->FindDeep("FrontPlate"));
  ExpectBetweenOverlayAndWords(behind, "the clone's back panel");
  ExpectBetweenOverlayAndWords(front, "the clone's front panel");
  EXPECT_LT(behind, front);

  const Handle<Camera> world = Camera::ForLayer(tower->Layer());
  const Handle<Camera> lesson = Camera::ForLayer(Runner().highlightRoot->GetNode()->Layer());
  ASSERT_TRUE(world && lesson && world != lesson);
  const Vec2 seen = world->WorldToScreen(tower->WorldPosition()).XY();
  const Vec2 shown = lesson->WorldToScreen(holders[1]->WorldPosition()).XY();
  EXPECT_NEAR(shown.x, seen.x, 0.5f);
  EXPECT_NEAR(shown.y, seen.y, 0.5f);
  EXPECT_EQ(holders[1]->Child(0)->Layer(), Runner().highlightRoot->GetNode()->Layer()) << "drawn with the lesson";
  Runner().StopTutorial();
}

// A button lifted out of a row keeps its room there: the row's other buttons stay where they stood, clear of it, the
// lifted one, with the finger on it, keeps its size and follows its room when the screen changes its size, and the stop
// puts it back in its place among them.
TEST_F(TutorialLiftTest, AButtonLiftedOutOfARowLeavesTheOthersWhereTheyStood) {
  Scenes::LoadText(R"(<Scene name="Board"><UIRoot>
        <Row name="Buttons" anchor="bottom 20" gap="10">
          <Button name="First" style="plain" width="130" text="One"/>
          <Button name="Second" style="plain" width="130" text="Two"/>
          <Button name="Lifted" style="primary" width="150" text="Three"/>
        </Row>
      </UIRoot></Scene>)");
  engine->StepFrames(3);
  const auto placeOf = [&](const std::string& name) {
    return frontEnd->VisibleWidgets()
        .Find([&](const SeenWidget& one) { return one.node && one.node->Name() == name; })
        .place;
  };
  const List<std::string> names{"First", "Second", "Lifted"};
  const auto places = [&] { return names.Select(placeOf); };
  const Vec2 size = Screen::Size();
  Screen::SetSize(540, 1260);
  engine->StepFrames(3);
  const List<Rect> taller = places();
  Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
  engine->StepFrames(3);
  const List<Rect> before = places();

  LiftWithWords("Lifted");
  const auto pointer = New<TutorialStepGuide>();
  pointer->Type = "TouchGuide";
  pointer->Target = "Lifted";
  MasterTable::Instance().TutorialStep[0]->Guide = pointer;
  Runner().StartTutorial("Lift");
  engine->StepFor(3);
  ASSERT_NE(Scenes::FindNode("Lifted")->Parent(), Scenes::FindNode("Buttons")) << "lifted";
  for (int i = 0; i < names.Count(); ++i) EXPECT_EQ(placeOf(names[i]), before[i]) << names[i] << " while lifted";
  const Handle<Node> finger = Runner().guideRoot->Find("TouchGuide");
  ASSERT_TRUE(finger->IsActiveInScene());
  EXPECT_LT((finger->WorldPosition() - Scenes::FindNode("Lifted")->WorldPosition()).Length(), 0.001f)
      << "the finger on it";
  EXPECT_FALSE(placeOf("Second").Overlaps(placeOf("Lifted")));
  Screen::SetSize(540, 1260);
  engine->StepFrames(3);
  EXPECT_EQ(places(), taller) << "laid out for the taller screen, the lifted one too";
  Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
  engine->StepFrames(3);

  Runner().StopTutorial();
  engine->StepFrames(3);
  EXPECT_EQ(Scenes::FindNode("Lifted")->Parent(), Scenes::FindNode("Buttons"));
  EXPECT_EQ(Scenes::FindNode("Buttons")->Children().Count(), 3) << "the room is gone";
  for (int i = 0; i < names.Count(); ++i) EXPECT_EQ(placeOf(names[i]), before[i]) << names[i] << " after the lesson";
}

namespace {

// A title sized by its words, as the battle's combination is, is lifted while it reads a short word; put back, it takes
// a longer one in the same letters instead of squeezing it into the short one's width.
TEST_F(TutorialLiftTest, ALabelSizedByItsTextFollowsItsTextAgainOnceItIsPutBack) {
  Scenes::LoadText(R"(<Scene name="Board"><UIRoot>
        <Label name="Lifted" fontSize="23" height="26" maxWidth="460" text="Pair"/>
      </UIRoot></Scene>)");
  engine->StepFrames(3);
  const Handle<Label> title = Scenes::FindNode("Lifted")->Get<Label>();
  LiftWithWords("Lifted");
  Runner().StartTutorial("Lift");
  engine->StepFor(3);
  ASSERT_TRUE(title->GetNode()->IsInside(Runner().highlightRoot->GetNode())) << "lifted";
  Runner().StopTutorial();
  engine->StepFrames(3);

  for (const std::string& word : {"Straight", "Flush"}) {
    title->SetText(word);
    engine->StepFrames(3);
    EXPECT_EQ(title->PrintedFontSize(), 23) << word;
    EXPECT_FALSE(title->IsTruncated()) << word;
  }
  EXPECT_EQ(title->Height(), 26) << "a side the scene set stays set";
}

}  // namespace
