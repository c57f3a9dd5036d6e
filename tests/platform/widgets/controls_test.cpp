/*
 * Drives controls as a player would: a scene is built from markup, taps, drags and keys are
 * injected, frames are stepped, and state and callbacks are read back. Points count from the
 * middle of the screen, so Tap({}) lands on a control placed there. Show steps a frame itself, so
 * a test that wants a control's first report loads with Scenes::LoadText and adds its listeners
 * before it steps.
 */
#include "platform/widgets/widget_fixture.h"

using ControlsTest = WidgetTest;

TEST_F(ControlsTest, AButtonReturnsToItsSizeAndIsSilentWhenNotInteractable) {
  Show("<Button name='original' style='plain' text='Go' scale='2' active='false'/>");
  const Handle<Button> button = Instantiate(Scenes::Find<Button>(Search::WithInactive), Scenes::FindNode("root"));
  button->SetActive(true);
  int clicks = 0;
  button->onClick.Add([&clicks] { ++clicks; });
  // The taps follow one another frame by frame, so a press can begin while the last one's scaling
  // still runs; the size to return to is the markup's 2, not one caught on the way.
  for (int tap = 0; tap < 5; ++tap) Tap({});
  engine.StepFor(0.5f);
  EXPECT_EQ(button->GetNode()->LocalScale().x, 2);
  EXPECT_EQ(button->caption->GetText(), "Go");

  button->SetInteractable(false);
  Tap({});
  EXPECT_EQ(clicks, 5);
}

TEST_F(ControlsTest, OneTabOfAGroupIsOn) {
  Scenes::LoadText(
      "<Scene><UIRoot><Tabs width='400'><Tab name='a' text='A' value='true'/><Tab name='b' "
      "text='B'/></Tabs></UIRoot></Scene>");
  std::string changes;
  for (const std::string name : {"a", "b"}) {
    At<Toggle>(name)->onChange.Add([&changes, name](bool on) { changes += name + (on ? "+" : "-"); });
  }
  engine.Step();
  // Both toggles report their starting value in the first step; taking the text out leaves the log
  // empty for the taps.
  EXPECT_EQ(std::exchange(changes, ""), "a+b-");
  // Two tabs share 400, so x = 100 is the middle of b. The second tap finds b already on and
  // reports nothing.
  Tap({100, 0});
  Tap({100, 0});
  EXPECT_EQ(changes, "a-b+");
  EXPECT_TRUE(At<Toggle>("b")->whenOn[0]->IsActive());
  EXPECT_FALSE(At<Toggle>("a")->whenOn[0]->IsActive());
}

TEST_F(ControlsTest, ASliderReportsOnceAtTheStartAndSnapsToItsSteps) {
  Scenes::LoadText("<Scene><UIRoot><SliderBar name='slider' width='404' numberOfSteps='5'/></UIRoot></Scene>");
  const Handle<Slider> slider = At<Slider>("slider");
  std::vector<float> values;
  slider->onChange.Add([&values](float value) { values.push_back(value); });
  slider->SetValue(0.3f);
  engine.Step();
  // The thumb travels 400, from -200 to 200. The press at -90 gives 110 / 400 = 0.275, which snaps
  // to the 0.25 already reported, and past 200 the value stays at 1.
  Drag({-90, 0}, {260, 80});
  EXPECT_THAT(values, testing::ElementsAre(0.25f, 0.5f, 0.75f, 1));
  EXPECT_FLOAT_EQ(slider->thumb->LocalPosition().x, 200);
}

TEST_F(ControlsTest, ATextFieldFiltersLimitsAndGivesTheBackKeyUpWhenLeft) {
  Show("<TextField name='field' characterLimit='4' password='true'/>");
  const Handle<TextInput> field = At<TextInput>("field");
  Input::InjectText("unheard");
  Tap({});
  // Text and keys go in before one step and are taken in order. The first Back is used up by
  // leaving the field, so the game sees just the second.
  Input::InjectText("a\t불😀z");
  Input::InjectKey(Key::Backspace);
  Input::InjectKey(Key::Back);
  engine.Step();
  EXPECT_EQ(field->GetText(), "a불");
  EXPECT_EQ(field->display->GetText(), "••");
  EXPECT_FALSE(field->IsFocused() || Input::BackPressed());
  Input::InjectKey(Key::Back);
  engine.Step();
  EXPECT_TRUE(Input::BackPressed());

  field->SetText("abcdef");  // a full field takes nothing more
  EXPECT_EQ(field->GetText(), "abcd");

  field->filter = TextFilter::Integer;
  std::string submitted;
  field->onSubmit.Add([&submitted](std::string text) { submitted = text; });
  // The filter works before the limit of 4: the second minus and the x are dropped, leaving -12,
  // where cutting first would leave -1-x and so -1.
  field->SetText("-1-x2");
  field->SetFocused(true);
  Input::InjectKey(Key::Enter);
  engine.Step();
  EXPECT_EQ(submitted, "-12");
}

TEST_F(ControlsTest, ALabelFollowsTheLanguageUntilItIsGivenAText) {
  // The language is shared with the tests that run after this one, so it is put back however this
  // one ends.
  const ScopeExit forget([] {
    Localization::Clear();
    Localization::SetLanguage("English");
  });
  Localization::LoadCsv("KEY,English,Korean\nHELLO,Hi,안녕하세요", Localization::Load::Replace);
  Show("<Label name='label' text='@HELLO' anchor='right'/>");
  const float narrow = PlaceOf("label").width;
  Localization::SetLanguage("Korean");
  engine.Step();
  EXPECT_GT(PlaceOf("label").width, narrow * 3);
  EXPECT_FLOAT_EQ(PlaceOf("label").Right(), 270);

  At<Label>("label")->SetText("Bye");
  Localization::SetLanguage("English");
  EXPECT_EQ(At<Label>("label")->GetText(), "Bye");
}

// A label that shrinks to fit stops at the game's least text size, whatever its own least size says, and is then cut;
// one set smaller on purpose keeps its size.
TEST_F(ControlsTest, ALabelShrinksNoSmallerThanFourteen) {
  Show(
      "<Node><Label name='shrinks' fontSize='20' minFontSize='10' maxWidth='60' maxLines='1'/>"
      "<Label name='fits' fontSize='20' minFontSize='10' maxWidth='200' maxLines='1'/></Node>");
  const Handle<Label> shrinks = At<Label>("shrinks");
  const Handle<Label> fits = At<Label>("fits");
  for (const Handle<Label>& label : {shrinks, fits}) label->SetText("Embers of the Ninth Vale");
  EXPECT_FLOAT_EQ(shrinks->PrintedFontSize(), 14);
  EXPECT_TRUE(shrinks->IsTruncated());
  EXPECT_LE(shrinks->PrintedSize().x, 60.5f);
  EXPECT_GT(fits->PrintedFontSize(), 14);
  EXPECT_LT(fits->PrintedFontSize(), 20);
  EXPECT_FALSE(fits->IsTruncated());
}

TEST_F(ControlsTest, ATypewriterCountsCharactersAndFinishesOnce) {
  Show("<Label name='talk' component='Typewriter' charsPerSecond='10'/>");
  const Handle<Typewriter> typewriter = At<Typewriter>("talk");
  int finished = 0;
  typewriter->onFinished.Add([&finished] { ++finished; });
  // Colour tags are not counted: eight characters remain, so at 10 a second 0.55 s shows 5 and 0.8
  // s shows the whole text.
  At<Label>("talk")->SetText("[ff0000]불꽃[-] burns");
  EXPECT_TRUE(typewriter->IsTyping());
  engine.StepFor(0.55f);
  EXPECT_EQ(At<Label>("talk")->visibleCharacters, 5);
  engine.StepFor(0.3f);
  EXPECT_FALSE(typewriter->IsTyping());
  typewriter->Finish();
  EXPECT_EQ(finished, 1);
}

TEST_F(ControlsTest, AButtonTappedWhilePoppingInStillReachesItsSize) {
  Show("<Button name='ok' style='plain' scale='0.5'/>");
  // The tap falls while the scale is between 0.5 and 1, and that passing value must not become the
  // button's resting size.
  Tween::Scale(At<Button>("ok"), 1, 0.5f);
  Tap({0, 0});
  engine.StepFor(1);
  EXPECT_EQ(Scenes::FindNode("ok")->LocalScale().x, 1);
}

TEST_F(ControlsTest, AButtonPutAwayByItsOwnTapComesBackAtItsSize) {
  // As the hub's home button, which hides while the home that it opens is in view.
  Show("<Button name='home' style='plain'/>");
  const Handle<Button> button = At<Button>("home");
  button->onClick.Add([button] { button->SetActive(false); });
  // A second visit shows whether the first, cut short by the hiding, left a wrong size behind.
  for (int visit = 0; visit < 2; ++visit) {
    Tap({0, 0});
    engine.StepFor(0.5f);
    button->SetActive(true);
    engine.StepFor(0.5f);
    EXPECT_EQ(button->GetNode()->LocalScale().x, 1) << "visit " << visit + 1;
  }
}
