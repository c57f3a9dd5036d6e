#include "features/meta/events/board_dice_popup.h"
#include "platform/widgets/sprite.h"
#include "ui/screen_fixture.h"

namespace {

// A die lights the effect of the face it lands on, and only that one, until all are put out.
TEST_F(ScreenTest, ADieLightsTheEffectOfItsFaceAndNoOther) {
  const auto die = Show<DiceResultView>(R"(<Widget component="DiceResultView">
      <Sprite id="diceResult"/><Node id="diceResultEndEff"/>
      <Node id="diceResultEff"/><Node id="diceResultEff"/><Node id="diceResultEff"/>
      <Node id="diceResultEff"/><Node id="diceResultEff"/><Node id="diceResultEff"/></Widget>)");
  ASSERT_EQ(die->diceResultEff.Count(), 6);
  die->Init();
  for (int face : {1, 4, 6}) {
    die->OffAllEff();
    die->StartRoutine(die->Show(face, 0.25f));
    Settle();
    for (int index = 0; index < 6; ++index) EXPECT_EQ(die->diceResultEff[index]->IsActive(), index == face - 1) << face;
    EXPECT_TRUE(die->diceResult->IsActive()) << face;
    EXPECT_TRUE(die->diceResultEndEff->IsActive()) << face;
  }
  die->OffAllEff();
  EXPECT_FALSE(die->diceResultEff.Any([](const Handle<Node>& effect) { return effect->IsActive(); }));
  EXPECT_FALSE(die->diceResultEndEff->IsActive());
}

// Each value shows the picture the scene gives its face; a value with no face leaves the die blank.
TEST_F(ScreenTest, ADieShowsThePictureOfItsFaceAndNoneForAValueWithoutOne) {
  const auto die = Show<DiceResultView>(R"(<Widget component="DiceResultView" diceResultTexture="one two three">
      <Sprite id="diceResult"/></Widget>)");
  ASSERT_EQ(die->diceResultTexture, (List<std::string>{"one", "two", "three"}));
  die->ShowNoAnim(3);
  EXPECT_EQ(die->diceResult->SpriteName(), "three");
  EXPECT_TRUE(die->diceResult->IsActive());
  for (int value : {0, 4}) {
    die->Init();
    die->StartRoutine(die->Show(value, 0.25f));
    Settle();
    EXPECT_FALSE(die->diceResult->IsActive()) << value;
    die->ShowNoAnim(value);
    EXPECT_FALSE(die->diceResult->IsActive()) << value;
  }
}

}  // namespace
