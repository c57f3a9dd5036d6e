// The pages that the guide pop-up shows a newcomer on a mode's first visit.

#include "platform/render/frame_renderer.h"
#include "platform/render/renderers.h"
#include "platform/render/screen.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/guide_popup.h"

namespace {

class GuidePageTest : public ScreenTest {
 protected:
  Handle<GuidePopup> OpenGuide(const std::string& type) {
    return Open<GuidePopup>("GuidePopup", [&](Handle<GuidePopup> guide) { guide->Init(type, user, nullptr); });
  }
};

// The campaign's page, and those of the modes whose menus open theirs on the first visit.
TEST_F(GuidePageTest, EachModesPageStandsWholeOnTheScreenAtEverySize) {
  for (const std::string mode : {"Outpost", "CorridorDungeon", "Invasion", "AbyssCrack"}) {
    const Handle<GuidePopup> guide = OpenGuide("Guide" + mode);
    ASSERT_TRUE(guide) << mode << " has a page";
    const Handle<Node> root = guide->GetNode();
    const Widget* page = Widget::On(*guide->guideRoot->Children().First());
    EXPECT_TRUE(guide->guideRoot->GetInChildren<Sprite>()) << mode << " has a picture";
    for (const auto& [width, height] : {std::pair{768, 1024}, {540, 1260}, {540, 960}}) {
      Screen::SetSize(width, height);
      engine->StepFrames(3);
      const std::string where = Format("{0} at {1}x{2}", mode, width, height);
      const Rect screen = Widget::On(*root)->BoundsIn(root);
      const Rect placed = page->BoundsIn(root);
      EXPECT_EQ(placed.Intersection(screen), placed) << where << ": the page is on the screen";
      for (const Handle<Label>& label : guide->guideRoot->GetAllInChildren<Label>()) {
        EXPECT_FALSE(label->IsTruncated()) << where << ": " << label->GetText();
        EXPECT_FALSE(label->GetText().empty() || label->GetText().starts_with("GUIDE_")) << where;
      }
    }
    Shot("guide-" + mode);
    engine->StepFor(0.4f);
    driver->Tap("GuidePopup/close");
    Settle();
    EXPECT_FALSE(guide) << mode << " closes on a tap";
  }
}

// A menu's figures sort a hundred orders apart above its panels, as the abyss crack's and the invasion's do.
TEST_F(GuidePageTest, ThePageHidesTheFiguresOfTheScreenUnderIt) {
  const Handle<SpriteRenderer> figure = Show<SpriteRenderer>(
      R"(<SpriteRenderer sprite="AbyssCrackIcon" pixelsPerUnit="1" scale="3" sortingOrder="301"/>)");
  ASSERT_TRUE(OpenGuide("GuideOutpost"));
  const auto middle = [&] {
    engine->Step();
    const Image picture = engine->Use<FrameRenderer>().Screenshot();
    std::vector<uint8_t> block;
    for (int y = picture.height / 2 - 40; y < picture.height / 2 + 40; ++y) {
      const uint8_t* row = picture.At(picture.width / 2 - 40, y);
      block.insert(block.end(), row, row + 80 * 4);
    }
    return block;
  };
  const std::vector<uint8_t> over = middle();
  figure->SetActive(false);
  EXPECT_TRUE(over == middle()) << "the figure shows through the page";
}

TEST_F(GuidePageTest, APageThatWasNeverMadeClosesAtOnce) {
  bool closed = false;
  const Handle<GuidePopup> guide = Open<GuidePopup>("GuidePopup", [&](Handle<GuidePopup> popup) {
    popup->onClose = [&closed] { closed = true; };
    popup->Init("GuideNoSuchMode", user, nullptr);
  });
  EXPECT_FALSE(guide);
  EXPECT_TRUE(closed) << "the opener hears of the close";
}

}  // namespace

namespace {

// A combination on a page opened away from a battle is named, and only its multiplier, which needs the battle's side,
// stays blank.
TEST_F(GuidePageTest, ACombinationOnAPageWithoutABattleIsNamedOnly) {
  const Handle<GuideAtbCombination> item = Show<GuideAtbCombination>(
      R"(<Widget component="GuideAtbCombination" combi="Fire" combiName="#name" multiplier="#times" atbs="#a #b #c">
           <Label id="name"/><Label id="times"/><Sprite id="a"/><Sprite id="b"/><Sprite id="c"/>
         </Widget>)");
  ASSERT_TRUE(item);
  item->Init(user, nullptr);
  EXPECT_EQ(item->combiName->GetText(), ClientUtil::GetLocalStr("CombinationFire"));
  EXPECT_EQ(item->multiplier->GetText(), "");
}

}  // namespace
