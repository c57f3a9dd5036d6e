/*
 * Checks who hears the pointer: widgets first, then colliders in the world, then the node that
 * takes what nothing else caught. Ear is added to a node and writes down its events in the order
 * they come; Take hands them over and empties the log, so a check covers what happened since the
 * one before.
 */
#include "platform/physics/physics.h"
#include "platform/widgets/widget_fixture.h"

namespace {

// Writes down the pointer events of its node.
struct Ear : Component, PointerListener {
  std::string heard;
  bool usesLongPress = false;

  void OnPress(bool down) override { heard += down ? "down " : "up "; }
  void OnClick() override { heard += "click "; }
  // The comma writes the event first and then returns usesLongPress; returning true keeps the
  // click from following.
  bool OnLongPress() override { return heard += "long ", usesLongPress; }
  void OnDragStart() override { heard += "start "; }
  void OnDragEnd() override { heard += "end "; }
  void OnDrop(const Handle<Node>& dragged) override { heard += "drop:" + dragged->Name() + " "; }
  std::string Take() { return std::exchange(heard, ""); }
};

using InputTest = WidgetTest;

}  // namespace

TEST_F(InputTest, APressIsAClickALongPressOrADrag) {
  Show("<Widget name='slot' size='100' pos='200 0'/><Widget name='card' size='100' component='DragObject'/>");
  const Handle<Ear> card = At<Widget>("card")->Add<Ear>();
  const Handle<Ear> slot = At<Widget>("slot")->Add<Ear>();

  Drag({0, 0}, {6, 0}, 0);
  EXPECT_EQ(card->Take(), "down up click ");
  Drag({0, 0}, {0, 0}, 1);
  EXPECT_EQ(card->Take(), "down long up click ");
  card->usesLongPress = true;
  Drag({0, 0}, {0, 0}, 1);
  EXPECT_EQ(card->Take(), "down long up ");

  // The card keeps the offset at which it was gripped: held at (10, 10) and let go at (210, 30),
  // its centre ends at (200, 20).
  Drag({10, 10}, {210, 30});
  EXPECT_EQ(card->Take(), "down start end up ");
  EXPECT_EQ(slot->Take(), "drop:card ");
  EXPECT_LT(Distance(PlaceOf("card").Center(), {200, 20}), 0.1f);

  Point({200, 0}, true);
  // Turning input off in mid-press ends the press with an up and no click. The card now lies over
  // the slot, so it is the one that hears it.
  Input::SetEnabled(false);
  Point({200, 0}, false);
  Tap({200, 0});
  EXPECT_EQ(card->Take(), "down up ");
}

TEST_F(InputTest, TheFrontmostTouchableWidgetCatchesThePointer) {
  // The first text is laid over button a, and the second names what the middle of the screen hits.
  // With touchMargin, 15 to 65 widens to reach -5; the clipping panel spans 75 to 125, so its 400
  // wide button is cut off at 0; and a lower sortingOrder outweighs depth 9.
  const std::pair<const char*, const char*> cases[] = {
      {"<Button name='b' size='50'/>", "b"},
      {"<Plate style='panel' size='50'/>", "a"},
      {"<Plate name='b' style='dim'/>", "b"},
      {"<Button name='b' size='50' depth='-1'/>", "a"},
      {"<Button name='b' size='50' interactable='false'/>", "b"},
      {"<Button name='b' size='50' pos='40 0' touchMargin='20'/>", "b"},
      {"<Widget alpha='0'><Button name='b' size='50'/></Widget>", "a"},
      {"<Panel clip='true' size='50' pos='100 0'><Button name='b' size='400'/></Panel>", "a"},
      {"<Panel sortingOrder='-1'><Button name='b' size='50' depth='9'/></Panel>", "a"},
  };
  for (auto [later, caught] : cases) {
    const Ref<Scene> scene = Show(std::string("<Button name='a' size='100'/>") + later);
    EXPECT_EQ(Input::HitTest(OnScreen({}))->Name(), caught) << later;
    Scenes::Unload(scene);
  }
}

TEST_F(InputTest, WhatMissesTheWidgetsGoesToTheWorldAndThenFallsThrough) {
  Scenes::LoadText(R"(<Scene><Camera orthographic="false" pos="0 0 -5" layers="WorldMap"/>
                             <BoxCollider name="token" layer="WorldMap" size="2"/></Scene>)");
  Show("<Button size='50'/>");
  const Handle<Ear> token = At<BoxCollider>("token")->Add<Ear>();
  const Handle<Ear> nowhere = Input::FallThrough()->Add<Ear>();
  // The three heights hit the button, the token and nothing, so both Ears hear exactly one click.
  for (float y : {0, 100, 450}) Tap({0, y});
  EXPECT_EQ(token->Take(), "down up click ");
  EXPECT_EQ(nowhere->Take(), "down up click ");
  EXPECT_EQ(Input::Selected(), Input::FallThrough());
}

// Two fingers report how far they moved apart in a frame, in the screen's pixels; the wheel spreads nothing.
TEST_F(InputTest, TwoFingersSpreadByTheChangeOfTheirDistance) {
  Show("");
  Point({-50, 0}, true);
  Input::InjectSecondFinger(OnScreen({50, 0}), true);
  // The finger lands and moves within one frame: the gap grows from 100 to 200 units, and the
  // later move to 0 closes it from 200 to 50.
  Input::InjectSecondFinger(OnScreen({150, 0}), true);
  engine.Step();
  EXPECT_FLOAT_EQ(Input::Spread(), OnScreen({150, 0}).x - OnScreen({50, 0}).x);
  EXPECT_GT(Input::Spread(), 0);
  EXPECT_EQ(Input::TouchCount(), 2);
  Input::InjectSecondFinger(OnScreen({0, 0}), true);
  engine.Step();
  EXPECT_FLOAT_EQ(Input::Spread(), OnScreen({-50, 0}).x - OnScreen({100, 0}).x) << "closing";
  Input::InjectWheel(-1);
  engine.Step();
  EXPECT_EQ(Input::Spread(), 0);
}

TEST_F(InputTest, AHandlerMayDestroyItsSceneAndNothingIsLeftBehind) {
  const auto open_and_close = [this] {
    Show(
        "<Dialog><Label anchor='top 14' text='Bye'/><Button name='ok' style='primary' text='OK'/><List anchor='top' "
        "size='90'/></Dialog>");
    At<Button>("ok")->onClick.Add([root = Scenes::FindNode("root")] {
      Scenes::Unload(root->GetScene());
      DestroyNow(root);
    });
    Tap({0, 0});
    engine.Step();
  };
  open_and_close();
  // Counted after one round, so what is made once and kept does not pass for a leak.
  const int64_t alive = Object::LiveCount();
  for (int round = 0; round < 200; ++round) open_and_close();
  EXPECT_FALSE(Scenes::FindNode("root"));
  EXPECT_EQ(Object::LiveCount(), alive);
}
