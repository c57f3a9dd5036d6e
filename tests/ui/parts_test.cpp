/*
 * Builds small pieces of interface from markup with Show, acts on them by direct calls, injected
 * pointer movement or driver taps, lets frames run, and compares the resulting state and events.
 * Expectations mostly follow a Step, StepFrames or Settle, because the components answer over
 * frames rather than within the call. Two things are shared by all instances and would outlast a
 * test: the tags given to ContentBlocker and SwipeChecker::screenSize. The first is cleared by the
 * test class, the second by a scope guard in the test that changes it.
 */
#include "core/json_binding.h"
#include "core/radio_station.h"
#include "data/master/shop_ui_info.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/framework/parts/blur_control.h"
#include "ui/framework/parts/combo_box.h"
#include "ui/framework/parts/content_blocker.h"
#include "ui/framework/parts/grid_helpers.h"
#include "ui/framework/parts/screen_fit.h"
#include "ui/framework/parts/slide_panel.h"
#include "ui/framework/parts/swipe_checker.h"
#include "ui/framework/ui_infos.h"
#include "ui/restyle_probe.h"
#include "ui/screen_fixture.h"

namespace {

using testing::ElementsAre;

class PartTest : public ScreenTest {
 protected:
  // The tags are applied through a static call, not to one widget, so a list left behind would
  // block widgets of the next test. The destructor also runs when a test ends early.
  ~PartTest() override { ContentBlocker::Apply({}); }

  // Draws one stroke from a fixed point: press, move in equal parts, lie still for the rest, let
  // go. The rest makes a stroke slow without making it longer, which is how callers separate speed
  // from length. The number of frames is a divisor and has to be above zero.
  void DragBy(Vec2 way, int frames, float rest) {
    const Vec2 start{270, 480};
    for (int i = 0; i <= frames; ++i) {
      // The first pass, with i at 0, presses on the start itself; the last lands exactly on start
      // + way. A way of -60 in 8 frames moves 7.5 to the left in each.
      Input::InjectPointer(start + way * (static_cast<float>(i) / frames), true);
      engine->Step();
    }
    engine->StepFor(rest);
    // Released where the finger rested, so that letting go adds no movement of its own.
    Input::InjectPointer(start + way, false);
    engine->StepFrames(2);
  }
};

TEST_F(PartTest, BlockedFeaturesSwitchOffAndComeBack) {
  const auto shop = Show<Button>(R"(<Button component="ContentBlocker" UITag="Shop"><Node id="blocked"/></Button>)");
  const auto news = Show(R"(<Widget component="ContentBlocker" UITag="News" additionalCondition="CheckNotice"/>)");
  EXPECT_FALSE(news->IsActive());
  // The news widget starts hidden though nothing is blocked, because its extra condition is unmet.
  // With the condition met here, the tags alone decide in the table below.
  services.hasNotice = true;
  RadioStation::UserDataUpdated(user);

  struct Case {
    List<std::string> tags;
    bool shop, news;
  };
  // Each list replaces the one before: after AllContents has blocked both, the last row frees both
  // again. That row also shows that case matters, since "shop" does not match the tag "Shop".
  for (const Case& each :
       {Case{{}, true, true}, {{"Shop"}, false, true}, {{"AllContents"}, false, false}, {{"shop"}, true, true}}) {
    ContentBlocker::Apply(each.tags);
    EXPECT_EQ(shop->IsInteractable(), each.shop);
    // A block takes two forms: the button loses its interaction and shows its blocked node, while
    // the plain widget is switched off.
    EXPECT_EQ(shop->Get<ContentBlocker>()->blocked->IsActive(), !each.shop);
    EXPECT_EQ(news->IsActive(), each.news);
  }
}

TEST_F(PartTest, ADrawerFollowsTheFingerWithinItsWayAndGlidesBack) {
  const auto drawer =
      Show<SlidePanel>(R"(<SlidePanel openPos="0"><Node id="slide" pos="-200 0"/><Node id="panel"/></SlidePanel>)");
  std::string events;
  drawer->onShowPanel.Add([&] { events += "show "; });
  drawer->onOpen.Add([&] { events += "open "; });
  drawer->onClosed.Add([&] { events += "closed "; });

  // The way runs from -200, closed, to 0, open. A pull of 500 stops at 0 and leaves no surplus, so
  // the next -100 starts counting from there.
  drawer->Drag(500);
  EXPECT_EQ(drawer->slide->LocalPosition().x, 0);
  drawer->Drag(-100);
  // At -100 half of the 200 is left, so closing takes half of slideTime: the glide keeps one speed
  // wherever the finger lets go.
  EXPECT_FLOAT_EQ(drawer->GetTweenTime(false), drawer->slideTime / 2);
  drawer->DragEnd();
  Settle();
  EXPECT_FALSE(drawer->panel->IsActive());
  drawer->Open();
  // Opening again while the glide runs must not report anything twice.
  drawer->Open();
  Settle();
  EXPECT_EQ(drawer->slide->LocalPosition().x, 0);
  // The first "show" comes from the drag. Reaching the open end under the finger reported no
  // "open"; the first drag ends in "closed" alone.
  EXPECT_EQ(events, "show closed show open ");
}

TEST_F(PartTest, ADropDownReportsChoicesAndClosesOnATapElsewhere) {
  const auto box = Show<ComboBox>(R"(<Plate name="elsewhere" style="backdrop"/>
      <DropDown allText="All" pos="0 300"><Option text="Fire"/><Option text="Water"/></DropDown>)");
  std::vector<int> chosen;
  box->onValueChanged.Add([&](int index) { chosen.push_back(index); });
  // Water is the second option, index 1. The entry made from allText stands outside the numbering
  // and is reported as -1.
  for (const std::string option : {"Water", "All"}) {
    driver->Tap("header");
    Settle();
    Shot("drop-down");
    driver->Tap('"' + option + '"');
    driver->Expect("selected", option);
  }
  // A choice made in code changes the header but is not reported, so no 0 appears among the
  // chosen.
  box->Init(0);
  driver->Expect("selected", "Fire");
  EXPECT_THAT(chosen, ElementsAre(1, -1));

  driver->Tap("header");
  Settle();
  driver->Tap("elsewhere");
  EXPECT_FALSE(box->IsOpen());
}

TEST_F(PartTest, ASwipeIsFastOrLongAndLeavesTheOtherAxisToTheScrollView) {
  const auto swipe = Show<SwipeChecker>(R"(<ScrollView name="view" anchor="fill">
      <Widget component="SwipeChecker" scrollViews="#view" size="540 3000" anchor="top"/></ScrollView>)");
  std::string events;
  swipe->onLeft.Add([&] { events += "left"; });
  swipe->onRight.Add([&] { events += "right"; });
  swipe->onDragEnd.Add([&] { events += "end"; });
  // In turn: 60 is short but fast; 201 is slow but longer than 200; 150 after a rest is neither;
  // 200 downwards or upwards is fast but on the wrong axis. A stroke that counts as a swipe
  // reports its side and no "end".
  const std::tuple<Vec2, float, const char*> cases[] = {
      {{-60, 0}, 0, "left"}, {{201, 0}, 1, "right"}, {{150, 0}, 1, "end"}, {{4, 200}, 0, "end"}};
  for (const auto& [way, rest, expected] : cases) {
    DragBy(way, 8, rest);
    EXPECT_EQ(std::exchange(events, ""), expected);
  }
  // The last stroke still scrolled the view, so the checker did not swallow it.
  EXPECT_LT(swipe->scrollViews[0]->Scroll().y, -100);
}

TEST_F(PartTest, ASwipeCountsPixelsUntilAHelperHasMeasuredTheScreen) {
  // With an empty size the checker measures in pixels, so the test has to begin there whatever was
  // measured before.
  SwipeChecker::screenSize = {};
  const ScopeExit forget([] { SwipeChecker::screenSize = {}; });  // every checker shares it
  // Two pixels to a design unit.
  Screen::SetSize(1080, 1920);
  const auto swipe = Show<SwipeChecker>(R"(<Widget component="SwipeChecker" anchor="fill"/>)");
  std::string events;
  swipe->onRight.Add([&] { events += "right"; });
  swipe->onDragEnd.Add([&] { events += "end"; });
  DragBy({300, 0}, 8, 1);
  EXPECT_EQ(std::exchange(events, ""), "right") << "300 pixels, beyond 200";

  Show(R"(<Widget component="SwipeCheckerHelper" anchor="fill" fullScreenWidget="#whole">
      <Widget id="whole" anchor="fill"/></Widget>)");
  Settle();
  // 1080 by 1920 pixels at two to a unit.
  EXPECT_EQ(SwipeChecker::screenSize, (Vec2{540, 960}));
  DragBy({300, 0}, 8, 1);
  EXPECT_EQ(events, "end") << "150 design units";
}

TEST_F(PartTest, ALongScreenPushesCamerasBackAndEdgesIn) {
  const auto top = Show(R"(<Widget component="AdjustTopAnchor" anchor="fill"/>)");
  const auto safe = Show(R"(<Widget component="SafeScreenArea" anchor="fill"/>)");
  const auto camera = Show<AdjustCameraZ>(R"(<AdjustCameraZ pos="0 0 -46"/>)");
  EXPECT_EQ(top->Height(), 960);
  // The widgets are shown first and the screen changes afterwards, so this covers their answer to
  // a change. The new screen is 1170 units high, and the safe area leaves out 80 pixels, which are
  // 40 units.
  Screen::SetSize(1080, 2340);
  Screen::SetSafeArea({0, 0, 1080, 2260});
  Settle();
  EXPECT_EQ(top->anchors.top.absolute, -32);
  EXPECT_NEAR(safe->Height(), 1170 - 40 - 50, 1);
  EXPECT_FLOAT_EQ(camera->GetNode()->LocalPosition().z, -56);
}

TEST_F(PartTest, BrightnessJumpsWhenTheBlurHasNoWayToGo) {
  const auto control = Show<BlurControl>(R"(<Camera component="BlurControl" enabled="false"/>)");
  control->SetIsOn(true, 0.6f);
  engine->StepFrames(5);
  // After five frames the brightness is halfway from 1 to 0.6.
  EXPECT_NEAR(control->blur->brightness, 0.8f, 0.03f);
  // The blur has to arrive first; otherwise the second call would still find a way to go and
  // glide.
  Settle();
  control->SetIsOn(true, 0.2f);
  engine->Step();
  EXPECT_FLOAT_EQ(control->blur->brightness, 0.2f);
}

TEST_F(PartTest, TokensStandEvenlyAlongACurveAndABackdropWrapsItsGrid) {
  const auto curve = Show<BezierGrid>(R"(<Node name="a"/><Node name="b" pos="0 100"/><Node name="c" pos="100 100 7"/>
      <Node name="d" pos="100 0"/><BezierGrid curveType="Cubic" pointList="#a #b #c #d"><Node/><Node/><Node/></BezierGrid>)");
  curve->Init();
  curve->RePosition();
  // Halfway along the cubic, x is (3 * 100 + 100) / 8 = 50 and y is (3 * 100 + 3 * 100) / 8 = 75.
  // The depth of 7 on the third point would add 2.6 to z, so the tolerance also proves that depth
  // is left out.
  EXPECT_LT(Distance(curve->GetChildList()[1]->LocalPosition(), {50, 75, 0}), 0.3f);
  EXPECT_LT(Distance(curve->GetChildList()[2]->LocalPosition(), {100, 0, 0}), 1);

  const auto back = Show(R"(<Widget component="AutoResizeWithGrid" grid="#cells" padding="10 5"/>
      <Grid name="cells" pos="30 40"><Widget size="80"/><Widget size="80"/></Grid>)");
  back->GetNode()->Parent()->GetInChildren<Grid>()->Reposition();  // the backdrop follows the grid's next layout
  // The cells span 180 by 80; padding on both sides adds 20 and 10.
  EXPECT_NEAR(Distance(back->Size(), {200, 90}), 0, 0.01f);
  EXPECT_NEAR(Distance(back->GetNode()->LocalPosition(), {30, 40, 0}), 0, 0.01f);
}

TEST_F(PartTest, MasterDataRestylesFieldsByName) {
  const auto box = Open<YesNoPopupBox>("YesNoPopupBox");
  // One record for each field. The second hides its label and asks for a scale as well; the last
  // two carry a name and no setting, and must not disturb the others.
  const auto infos = List<std::string>{R"({"FieldName": "desc", "Color": "FF0000", "GradationTop": "nonsense",
                                           "FontSize": 0, "Width": 300, "LabelText": "CODE_OK", "Scale": 2})",
                                       R"({"FieldName": "noBtnText", "Hide": true, "Scale": 2})",
                                       R"({"FieldName": "minDepth"})", R"({"FieldName": "unknown"})"};
  ClientUtil::ApplyUIInfos(box, infos.Select([](auto json) { return Util::DeserializeJson<ShopUIInfo>(json); }));
  EXPECT_EQ(box->desc->color, Color::Rgb(0xFF0000));
  EXPECT_FALSE(box->desc->applyGradient);
  // A font size of zero counts as not given.
  EXPECT_EQ(box->desc->fontSize, 20);
  EXPECT_EQ(box->desc->Width(), 300);
  EXPECT_EQ(box->desc->GetText(), "OK");
  EXPECT_EQ(box->desc->GetNode()->LocalScale().x, 2);
  EXPECT_FALSE(box->noBtnText->IsActive());
  // Hiding ends the matter: the scale of 2 in the same record is not applied.
  EXPECT_EQ(box->noBtnText->GetNode()->LocalScale().x, 1);
}

// The class that a field declares decides which settings it takes: a label held in a field declared as a plain widget
// is sized and placed but keeps its colour and text.
TEST_F(PartTest, AFieldTakesTheSettingsOfItsDeclaredClass) {
  const auto row = Show<RestyledRow>(R"(<Widget component="RestyledRow">
      <Label id="plain" text="a" size="50 20"/><Label id="caption" text="b" size="50 20"/></Widget>)");
  // Both records ask for the same things, so any difference in the result comes from the declared
  // class.
  const auto infos =
      List<std::string>{R"({"FieldName": "plain", "Color": "FF0000", "LabelText": "CODE_OK", "Width": 80})",
                        R"({"FieldName": "caption", "Color": "FF0000", "LabelText": "CODE_OK", "Width": 80})"};
  // Taken before the restyle turns the caption red. Both labels start with the same look, so it
  // serves as the reference for the plain one.
  const Color before = row->caption->color;
  ClientUtil::ApplyUIInfos(row, infos.Select([](auto json) { return Util::DeserializeJson<ShopUIInfo>(json); }));
  const auto plain = row->plain.As<Label>();
  EXPECT_EQ(plain->Width(), 80);
  EXPECT_EQ(plain->color, before);
  EXPECT_EQ(plain->GetText(), "a");
  EXPECT_EQ(row->caption->Width(), 80);
  EXPECT_EQ(row->caption->color, Color::Rgb(0xFF0000));
  EXPECT_EQ(row->caption->GetText(), "OK");
}

}  // namespace
