#include "features/meta/social/mail/reward_select_box.h"

#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/master/tier_color.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/screen_fixture.h"

namespace {

constexpr const char* kRow = R"(<Widget component="UIListItemRewardSelectBox" size="100 120">
    <Plate id="noneRoot" size="84"/>
    <Widget id="notNoneRoot" size="92 92"><Use template="RewardIcon" id="itembox"/></Widget>
    <Label id="itemTitle"/><Label id="selectCountLabel"/><Plate id="disableBlocker" size="88"/>
    <Button id="boxCollider" size="100 120" onClick="OnClickItem"/></Widget>)";

// An empty place and a covered box ignore taps; a box names hero pieces by the hero's tier, with the hero's name under
// the icon, and counts how often it was chosen.
TEST_F(ScreenTest, ARewardChoiceBoxAnswersTapsOnlyWhenClickableAndNamesHeroPiecesByTheirHero) {
  const Handle<UIListItemRewardSelectBox> box = Show<UIListItemRewardSelectBox>(kRow);
  int taps = 0;
  box->onClickAction = [&](Handle<UIListItemRewardSelectBox>) { ++taps; };
  box->Apply(Ref<BoxItemData>());
  EXPECT_TRUE(box->noneRoot->IsActive());
  EXPECT_FALSE(box->notNoneRoot->IsActive());
  box->OnClickItem();
  EXPECT_EQ(taps, 0) << "an empty place";

  const Ref<MasterCard> hero = MasterTable::Instance().MasterCard[1];
  const auto entry = New<BoxItemData>();
  entry->reward = New<GeneralReward>("HeroPiece", 30, 1);
  box->Apply(entry);
  EXPECT_EQ(box->boxState, UIListItemRewardSelectBox::BoxState::Clickable);
  EXPECT_TRUE(box->notNoneRoot->IsActive());
  EXPECT_EQ(box->itemTitle->GetText(),
            "[" + GetTierColorHTML(hero->Tier) + "]" + ClientUtil::GetLocalStr("HeroPiece") + "[-]");
  if (box->itembox->itemLabel) EXPECT_EQ(box->itembox->itemLabel->GetText(), hero->GetName());
  box->OnClickItem();
  EXPECT_EQ(taps, 1);
  box->SetSelectCount(2);
  EXPECT_EQ(box->selectCountLabel->GetText(), "x2");

  box->SetBoxState(UIListItemRewardSelectBox::BoxState::Disable);
  EXPECT_TRUE(box->disableBlocker->IsActive());
  box->OnClickItem();
  EXPECT_EQ(taps, 1) << "covered";
}

}  // namespace
