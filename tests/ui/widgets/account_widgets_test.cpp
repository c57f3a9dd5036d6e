/*
 * Checks how the account summary turns a player's record into text and pictures, and when it
 * redraws. The record is filled first and UpdateInfo puts it on the widgets. Later changes are
 * announced through RadioStation::UserDataUpdated, with no further call on the widget itself. The
 * second half reuses the widget and the player of the first, so its steps depend on their order.
 */
#include "battle/model/card_info.h"
#include "core/radio_station.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/simple_account_info.h"

namespace {

using AccountWidgets = ScreenTest;

constexpr const char* kSummary = R"(
  <Column component="SimpleAccountInfo" userLevel="#lv" nickname="#nick" nicknameOnly="#only" fireGem="#fire"
          soulStone="#soul" repCard="#rep" repCardShadow="#shadow" repAttb="#attb" repCardTooltip="#tip">
    <Label id="lv"/><Label id="nick"/><Label id="only"/><Label id="fire"/><Label id="soul"/>
    <Picture id="rep" size="60 80"/><Picture id="shadow" size="60 80"/>
    <Sprite id="attb" size="24"/>
    <Sprite id="tip" size="24" component="TooltipBtn"/>
  </Column>)";

// The summary fills only the widgets it has: the level, the name with its tag in colour, the gems and soul stones,
// the representative hero's picture, element and tip. It follows the player's data while it is shown, and only then.
TEST_F(AccountWidgets, TheSummaryShowsThePlayerAndFollowsTheDataWhileShown) {
  user->Level = 37;
  // The name splits at the #: what stands before it stays plain, and the tag from the # on is
  // wrapped in [33BBFF] and [-].
  user->Nickname = "Bartholomew Featherstonehaugh#4821";
  user->FireGem = 1234567;
  user->SoulStone = 3;
  const Ref<CardInfo> hero = user->allCards[0];
  user->RepresentCardID = hero->ID;
  const Handle<SimpleAccountInfo> summary = Show<SimpleAccountInfo>(kSummary);
  summary->UpdateInfo(user);
  const std::string level = ClientUtil::GetLocalStr("CODE_LV", false, 37);
  EXPECT_EQ(summary->userLevel->GetText(), level);
  EXPECT_EQ(summary->nicknameOnly->GetText(), "Bartholomew Featherstonehaugh[33BBFF]#4821[-]");
  EXPECT_EQ(summary->nickname->GetText(), level + " " + summary->nicknameOnly->GetText());
  EXPECT_EQ(summary->fireGem->GetText(), "1234567");
  EXPECT_EQ(summary->soulStone->GetText(), Format("3 / {0}", MasterTable::Const()->MaxSoulStone));
  EXPECT_EQ(summary->repAttb->SpriteName(), "CardInner_" + hero->GetMasterCard()->Element);
  EXPECT_NE(summary->repCardTooltip->TOOLTIP_STRING.find(hero->GetMasterCard()->GetName()), std::string::npos);
  Shot("account-summary");

  user->FireGem = 5;
  RadioStation::UserDataUpdated(user);
  EXPECT_EQ(summary->fireGem->GetText(), "5");
  summary->GetNode()->SetActive(false);
  // The label still reads 5 from the broadcast before. A different amount is needed here, for a
  // summary that went on listening would now show 6.
  user->FireGem = 6;
  RadioStation::UserDataUpdated(user);
  EXPECT_EQ(summary->fireGem->GetText(), "5") << "hidden, it no longer listens";
}

}  // namespace
