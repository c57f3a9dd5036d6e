// The transcended look of the card screens' panels.

#include "battle/model/card_info.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/sprite.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/cards/tr_bg_selector.h"

namespace {

using TrLook = ScreenTest;

// Sets the two fields that the look is chosen by. A `trGrade` of -1 means no grade, while 0
// already counts as one.
Ref<CardInfo> CardAt(bool isTr, int trGrade) {
  const auto card = New<CardInfo>();
  card->IsTr = isTr;
  card->TrGrade = trGrade;
  return card;
}

}  // namespace

TEST_F(TrLook, ACardThatStandsAtATranscendenceGradeWearsTheLookEvenWithItsFormTurnedOff) {
  // The first record swaps the sprite's name on the frame, the second the colour of both glows.
  // The test reads `glow2`, the second name in the list, so a selector that stopped at the first
  // would fail.
  const auto selector = Show<TrBGSelector>(R"(
    <Node component="TrBGSelector">
      <Button name="frameButton" size="120 60"><Sprite id="frame" sprite="panel" anchor="fill"/></Button>
      <Sprite id="glow" sprite="glow" size="40"/>
      <Sprite id="glow2" sprite="glow" size="40"/>
      <Record field="spriteInfos" originalSpriteName="panel" changeSpriteName="panel_tr" sprite="#frame"/>
      <Record field="changeInfos" originalCol="white" changeCol="#d9b8ff" sprites="#glow #glow2"/>
    </Node>)");
  const auto frame = selector->GetNode()->FindDeep("frame")->Get<Sprite>();
  const auto glow2 = selector->GetNode()->FindDeep("glow2")->Get<Sprite>();
  struct Case {
    Ref<CardInfo> card;
    bool transcended;
  };
  // Either `IsTr` or a grade of 0 and up is enough. The last null follows a transcended card, so
  // applying no card must also put the original sprite and colour back.
  const List<Case> cases = {
      {nullptr, false},         {CardAt(false, -1), false}, {CardAt(true, -1), true},
      {CardAt(false, 0), true}, {CardAt(true, 2), true},    {nullptr, false},
  };
  for (const Case& each : cases) {
    selector->Apply(each.card);
    EXPECT_EQ(frame->SpriteName(), each.transcended ? "panel_tr" : "panel");
    EXPECT_EQ(glow2->GetColor(), each.transcended ? Color::Rgb(0xd9b8ff) : Color::Rgb(0xffffff));
  }
  // The button draws the sprite it holds, so a press and its release leave the new look.
  selector->Apply(CardAt(false, 1));
  driver->Tap("frameButton");
  engine->StepFor(0.3f);
  EXPECT_EQ(frame->SpriteName(), "panel_tr");
}
