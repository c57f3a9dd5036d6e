#include "data/master/master_records.h"
#include "platform/render/screen.h"
#include "ui/framework/display/rank_reward_row.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/screen_fixture.h"

namespace {

using RewardTest = ScreenTest;

std::string Caption(const Handle<ItemBox>& box) {
  return (box->itemLabel->IsActive() ? box->itemLabel : box->gemNum)->ShownText();
}

TEST_F(RewardTest, EachKindShowsAPictureAndItsCaption) {
  const MasterTable& tables = MasterTable::Instance();
  const struct {
    std::string type;
    int value, extra;
    std::string caption;  // a part of it
  } rewards[] = {{"Gold", 2000000000, -1, "2000000000"},
                 {"Cash", 50, -1, "50"},
                 {"Stamina", 5, -1, "5"},
                 {"CardExp2", 3, -1, "3"},
                 {"Card", 0, 3, " x3"},
                 {"Card", 55, 1, ""},
                 {"CardPiece", 12, 30, "x12"},
                 {"HeroPiece", 4, 40, "x4"},
                 {"CardBack", 0, -1, "Card back"},
                 {"RandomCard", 2, 2, "x2"},
                 {"SelectMythCard", 1, -1, "Myth"},
                 {"SelectionGacha", 7, -1, "7"},
                 {"Rune", 1, 1, "Rune"},
                 {"Rune", 2, 5, "5"},
                 {"RandomRuneByRange", 2, -1, "Lv"},
                 {"Equipment", tables.MasterEquipment[0]->ID, -1, "Staff"},
                 {"UISkin", 4, -1, "Lantern"},
                 {"PvPArenaBox", 2, 1, "2"},
                 {"DungeonEventTicket", 9, 2, "9"},
                 {"EventToken", 30, -1, "30"},
                 {"GoldMembership", 30, -1, "+"},
                 {"CustomEvent", 33, 48, "2"},
                 {"TrPiece", 8, 1, "8"},
                 {"FriendPoint", 10, -1, "10"}};
  std::string boxes;
  for (size_t i = 0; i < std::size(rewards); ++i) boxes += "<RewardIcon/>";
  const auto grid = Show(R"(<Grid cell="124 140" maxPerLine="4">)" + boxes + "</Grid>");
  for (int i = 0; const auto& reward : rewards) {
    const Handle<ItemBox> box = grid->GetAllInChildren<ItemBox>()[i++];
    box->SetBox(reward.type, reward.value, reward.extra);
    EXPECT_TRUE(Text::Contains(Caption(box), reward.caption)) << reward.type << ": " << Caption(box);
    EXPECT_TRUE(box->gemImg->IsActive() ? box->gemImg->GetTexture() : box->tex1->GetTexture()) << reward.type;
  }
  Shot("rewards");
}

TEST_F(RewardTest, AReusedBoxKeepsNothingOfTheLastReward) {
  const auto box = Show<ItemBox>(R"(<RewardIcon goldUseKFormat="true"/>)");
  const auto look = [&] {
    return ToJson(List<Value>{box->gemImg->Width(), box->tex1->Width(), box->tex2->Height(), box->gemNum->color.ToHex(),
                              box->gemImg->IsActiveInScene(), box->cardFrame->IsActive(), Caption(box),
                              box->tooltip->TOOLTIP_STRING, box->tooltip->descTextOverride, box->tooltip->IsEnabled()});
  };
  box->SetBox("Gold", 12999, -1);
  EXPECT_EQ(Caption(box), "12K");
  const std::string fresh = look();
  for (std::string type :
       {"Card", "RandomCard", "SelectMythCard", "CardPiece", "HeroPiece", "Rune", "CardBack", "None"}) {
    box->SetBox(type, type == "CardBack" ? 0 : 1, 30);
    box->SetBox("Gold", 12999, -1);
    EXPECT_EQ(look(), fresh) << type;
  }
  box->SetBox("GoldMembership", 30, -1);
  EXPECT_EQ(box->tooltip->TOOLTIP_STRING, "");
}

TEST_F(RewardTest, ATooltipShowsBesideItsWidgetWhileHeldAndStaysOnScreen) {
  const auto root = Show(R"(<Widget><RewardIcon name="middle"/>
      <ScrollView size="200 200" pos="170 380"><RewardIcon name="corner" scale="0.7"/></ScrollView></Widget>)");
  for (Handle<ItemBox> box : root->GetAllInChildren<ItemBox>()) {
    const bool middle = box->GetNode()->Name() == "middle";
    box->SetBox(middle ? "Gold" : "Card", 54, 1);
    box->tooltip->OnPress(true);
    box->tooltip->OnPress(true);
    engine->StepFrames(3);
    const auto shown = root->GetAllInChildren<UserTooltip>();
    ASSERT_EQ(shown.Count(), 1);
    const Rect place = shown[0]->bound->BoundsIn(root);
    if (middle) EXPECT_NEAR(place.Bottom(), 42 + 8, 0.1f);
    EXPECT_NEAR(place.Intersection(Screen::DesignRect()).width, place.width, 0.1f);
    EXPECT_LT(place.Top(), Screen::DesignRect().Top());
    Shot("tooltip-" + box->GetNode()->Name());
    middle ? box->tooltip->OnPress(false) : box->SetActive(false);
    engine->Step();
    EXPECT_FALSE(root->GetInChildren<UserTooltip>(Search::WithInactive));
  }
}

TEST_F(RewardTest, RankBandsNameTheirRangeAndMarkThePlayers) {
  const auto table = New<MasterRank>();
  for (int rank : {1, 2, 4, 11}) {
    table->RewardInfo.Add(New<RankReward>());
    table->RewardInfo.Last()->Rank = rank;
    table->RewardInfo.Last()->Reward = {New<GeneralReward>("Cash", 1000 / rank)};
  }
  const auto list = Show<UIList>(R"(<Column component="UIList"><RankRewardRow/></Column>)");
  list->Apply(table->RewardInfo);
  List<std::string> rows;
  for (auto row : list->GetAllItems<ListItemRankReward>()) {
    row->UpdateRankInfo(table, 7, ERankViewState::Start);
    rows.Add(row->rank->GetText() + (row->background->IsActive() ? " striped" : ""));
  }
  EXPECT_EQ(Text::Join(rows, "|"), "Rank 1 striped|Rank 2 ~ 3|[8CD045]Rank 4 ~ 10 striped|Rank 11 ~");
}

}  // namespace
