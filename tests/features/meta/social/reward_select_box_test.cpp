/*
 * Checks the reward choice box at two levels: one tile alone, built from a small layout, and the
 * whole pop-up opened on a mail that holds a choice box. The tile is handed an entry or a null one
 * and then tapped through its own handler, so its state decides whether the callback runs. In the
 * pop-up, taps on rows build up the choice and a claim sends it to the offline server, whose
 * answer the test gives by hand.
 */
#include "features/meta/social/mail/reward_select_box.h"

#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/master/master_token_shop.h"
#include "data/master/tier_color.h"
#include "data/player/player_fixture.h"
#include "data/player/user_info.h"
#include "data/player/user_mail.h"
#include "platform/render/screen.h"
#include "platform/scene/seen_places.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/screen_fixture.h"

namespace {

// The ids match the fields that the test reads from the component, and the button names the
// handler that the test calls directly, so a renamed field or handler has to be changed here too.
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
  // Set before the first Apply, so that a count still at 0 after the first tap is owed to the
  // empty place and not to a missing callback.
  box->onClickAction = [&](Handle<UIListItemRewardSelectBox>) { ++taps; };
  box->Apply(Ref<BoxItemData>());
  EXPECT_TRUE(box->noneRoot->IsActive());
  EXPECT_FALSE(box->notNoneRoot->IsActive());
  box->OnClickItem();
  EXPECT_EQ(taps, 0) << "an empty place";

  const Ref<MasterCard> hero = MasterTable::Instance().MasterCard[1];
  const auto entry = New<BoxItemData>();
  // The last argument is the id of what is given, here the same 1 that picked the card above. The
  // title must therefore take its colour from that hero's tier.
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

  // The entry stays in place and only the state changes, so the tap count holding at 1 is the work
  // of the cover alone.
  box->SetBoxState(UIListItemRewardSelectBox::BoxState::Disable);
  EXPECT_TRUE(box->disableBlocker->IsActive());
  box->OnClickItem();
  EXPECT_EQ(taps, 1) << "covered";
}

// The count of a gift chosen more than once stands inside its tile, clear of the tile's frame and of its neighbour,
// with a large count too, at each size.
TEST_F(ScreenTest, AChosenGiftsCountStandsInsideItsTile) {
  const Ref<MasterRewardSelectBox> master = MasterTable::Instance().MasterRewardSelectBox.First();
  const auto mail = New<UserMail>();
  mail->objectId = "box-1";
  mail->Type = "RewardSelectBox";
  // The reward carries the id of the master row, which ties this mail to the choice whose
  // RewardSelectCount is used below.
  mail->Rewards = {New<GeneralReward>("RewardSelectBox", 1, master->ID)};
  user->mails = {mail};
  const Handle<RewardSelectBoxPopup> popup = Open<RewardSelectBoxPopup>(
      "RewardSelectBoxPopup", [&](Handle<RewardSelectBoxPopup> box) { box->Init(user, mail); });
  ASSERT_TRUE(popup);
  const auto rows = popup->allItemUIList->GetAllItems<UIListItemRewardSelectBox>();
  ASSERT_GE(rows.Count(), 2);
  // Every pick goes to the same row, so a master that allows three picks would bring that one tile
  // to three.
  for (int i = 0; i < master->RewardSelectCount; ++i) popup->OnClickBoxItem(rows[1]);
  Settle();
  ASSERT_TRUE(rows[1]->selectCountLabel->IsActiveInScene());
  Shot("travellers-choice-count");
  for (const std::string& count : {"x2", "x99"}) {
    // Written straight into the label, so that a wide count such as x99 can be measured without a
    // master that allows 99 picks.
    rows[1]->selectCountLabel->SetText(count);
    for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}}) {
      Screen::SetSize(width, height);
      // The places are read only after some frames at the new size, not straight after the size is
      // set.
      engine->StepFrames(3);
      const std::string where = count + " at " + std::to_string(width) + "x" + std::to_string(height);
      const Rect label = SeenPlace(*frontEnd, rows[1]->selectCountLabel->GetNode());
      const Rect tile = SeenPlace(*frontEnd, rows[1]->itembox->GetNode());
      ASSERT_FALSE(label.IsEmpty()) << where;
      const Rect within = tile.Grown(-2, -2);  // inside the frame
      // Two opposite corners are enough: both are upright rectangles, so a tile that holds the
      // lower left and the upper right corner holds the whole label.
      EXPECT_TRUE(within.Contains({label.Left(), label.Bottom()}) && within.Contains({label.Right(), label.Top()}))
          << where;
      EXPECT_FALSE(label.Overlaps(SeenPlace(*frontEnd, rows[2]->GetNode()))) << where;
    }
  }
  // The loop ends at 540x1260, so the usual size is put back.
  Screen::SetSize(540, 960);
  user->mails.Clear();
}

// A claim that the server refuses shows its message as it came, and the choice stays for another try.
TEST_F(ScreenTest, ARefusedClaimOfAChoiceBoxShowsItsMessageAsItCameAndTheChoiceStays) {
  const Ref<MasterRewardSelectBox> master = MasterTable::Instance().MasterRewardSelectBox.First();
  const auto mail = New<UserMail>();
  mail->objectId = "box-1";
  mail->Type = "RewardSelectBox";
  mail->Rewards = {New<GeneralReward>("RewardSelectBox", 1, master->ID)};
  user->mails = {mail};
  const Handle<RewardSelectBoxPopup> popup = Open<RewardSelectBoxPopup>(
      "RewardSelectBoxPopup", [&](Handle<RewardSelectBoxPopup> box) { box->Init(user, mail); });
  ASSERT_TRUE(popup);
  const auto rows = popup->allItemUIList->GetAllItems<UIListItemRewardSelectBox>();
  // Unlike the test above, each pick goes to a different row, from the first on, until the allowed
  // number is reached.
  for (int i = 0; i < master->RewardSelectCount; ++i) popup->OnClickBoxItem(rows[i]);
  popup->ClaimSelectRewards();
  // Looked up by name, as the list may hold other calls too. An index below 0 means that the claim
  // was never sent, and the assertion stops the test before that index is used.
  const int call = offline->calls.FindIndex([](const auto& each) { return each.function == "ClaimRewardSelectBox"; });
  ASSERT_GE(call, 0);
  offline->calls[call].finish({.failed = true, .error = "UNABLE_TO_CONNECT_CHECK_NETWORK"});
  Settle();
  ASSERT_FALSE(hub->toasts.Empty());
  EXPECT_EQ(hub->toasts.Last(), "UNABLE_TO_CONNECT_CHECK_NETWORK");
  // Another try needs both: the pop-up still open and the mail not marked as claimed.
  EXPECT_FALSE(popup->sceneClosed);
  EXPECT_FALSE(mail->Claimed);
  user->mails.Clear();
}

}  // namespace
