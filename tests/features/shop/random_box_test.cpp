/*
 * Lists a box's contents in its info popup and checks their order, chance texts and frame colours.
 * The fixture adds its own rows to the shared master table, and the popup is opened on their box
 * id. The choice of colour is also tested by itself, with chances on both sides of each band's
 * edge.
 */
#include "features/shop/random_box.h"
#include "data/master/gacha_table.h"
#include "data/master/general_reward.h"
#include "data/master/master_table.h"
#include "platform/widgets/label.h"
#include "platform/widgets/widget.h"
#include "ui/screen_fixture.h"

namespace {

constexpr int kBox = 77;

// A box of four contents in the table's order 0.5, 0.01, 0.0075 and 0.001, for as long as a test runs.
class RandomBoxTest : public ScreenTest {
 protected:
  RandomBoxTest() {
    int id = 9000;
    for (const auto [type, chance] :
         {std::pair{"Gold", 0.5f}, {"Stamina", 0.01f}, {"Cash", 0.0075f}, {"FireGem", 0.001f}}) {
      const auto row = New<MasterRandomBox>();
      row->ID = id++;
      row->Enabled = true;
      row->BoxID = kBox;
      row->Chance = chance;
      row->Reward = New<GeneralReward>(type, 1000);
      MasterTable::Instance().MasterRandomBox.Add(row);
      rows.Add(row);
    }
  }
  ~RandomBoxTest() override {
    // The table is shared and outlives the test, so the rows kept in the list are taken out again.
    for (const auto& row : rows) MasterTable::Instance().MasterRandomBox.Remove(row);
  }

  List<Ref<MasterRandomBox>> rows;
};

TEST_F(RandomBoxTest, TheRarestContentsComeFirstInTheirFramesColours) {
  const auto popup = Open<RandomBoxInfoPopup>("RandomBoxInfoPopup", [](auto screen) { screen->Init(kBox); });
  const auto shown = popup->rewardList->GetAllItems<UIListItemRandomBox>();
  ASSERT_EQ(shown.Count(), 4);
  const auto first = shown.First();
  const Color normal = first->normalColor;
  // With equal colours the frame checks below could not tell the bands apart.
  ASSERT_NE(normal, first->lowChanceColor);
  // Ascending by chance, the reverse of the order added: 0.001 reads 0.1% and 0.0075 reads 0.75%.
  const List<std::pair<std::string, Color>> expected = {
      {"0.1%", first->lowerChanceColor}, {"0.75%", first->lowChanceColor}, {"1%", normal}, {"50%", normal}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(shown[i]->chanceLabel->GetText(), expected[i].first) << i;
    EXPECT_EQ(shown[i]->frame->GetColor(), expected[i].second) << i;
  }
  EXPECT_EQ(shown[0]->data->Reward->RewardType, "FireGem");
  EXPECT_EQ(popup->boxTitle->GetText(), "Mystery box") << "a box without a name of its own";
  Shot("random-box");
}

TEST(RandomBoxRows, AChanceOnTheEdgeOfALowerBandTakesTheBrighterColour) {
  const Color normal{1, 1, 1, 1}, low{0, 1, 1, 1}, lower{1, 1, 0, 1};
  for (const auto [chance, colour] : {std::pair{0.01f, normal}, {0.005f, low}, {0.0049f, lower}, {0.0099f, low}}) {
    EXPECT_EQ(UIListItemRandomBox::FrameColor(chance, normal, low, lower), colour) << chance;
  }
}

}  // namespace
