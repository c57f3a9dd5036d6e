// The breakthrough screen's level-up page: experience items raise the additional level up to the breakthrough level.

#include "features/cards/growth/card_bt_menu.h"

#include "battle/model/card_info.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/record_helpers.h"
#include "data/player/player_host.h"
#include "data/player/user_info.h"
#include "features/cards/growth/card_growth_calls.h"
#include "ui/framework/app_services.h"
#include "ui/framework/counters/count.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/optional_widgets.h"
using ClientUtil::GetLocalStr;

Handle<ScenePopupController> BTLevelUpMenu::Screen() const { return cardMenu; }
double BTLevelUpMenu::PriceRatio() const { return MasterTable::Const()->BTLevelUpPriceRatio; }
Handle<Label> BTLevelUpMenu::LevelLabel() const { return cardViewer ? cardViewer->btLevel : nullptr; }
// FeedExp raises the viewer's card level by level, so that card is read first and the menu's own
// only when the viewer has none.
int BTLevelUpMenu::ShownLevel() const {
  return cardViewer && cardViewer->ci ? cardViewer->ci->BTAddLevel : ci->BTAddLevel;
}

void BTLevelUpMenu::Apply(const Ref<CardInfo>& card, const Ref<UserInfo>& player,
                          const Handle<MenuCardViewer>& viewer) {
  // The room for experience stops one point short of the total for the breakthrough level: with a
  // total of 1000 and 400 already held, 599 can be fed. CardBTMenu::IsFull tests for the same last
  // point.
  Prepare(card, player, viewer, card->GetAccBTExp(card->BTLevel) - card->btExp() - 1, card->BTLevel);
}

int BTLevelUpMenu::ExpectedLevel(int total) const {
  // Experience beyond the breakthrough level's limit raises nothing, so the preview is capped
  // there too.
  return std::min(ci->GetBTAddLevelFromExp(ci->btExp() + total), ci->BTLevel);
}

void BTLevelUpMenu::ShowExpectedOnCard(int expected, bool none, const std::string& colour) {
  if (const auto label = LevelLabel()) label->SetText(expected < 1 ? std::string() : Format("+{0}", expected));
  // For a card with MaxUpgrade the gain is written into the main level and the separate plus text
  // is blanked: level 80 with 5 expected reads as 85.
  if (expected > 0 && ci->MaxUpgrade() && cardViewer) {
    if (const auto label = LevelLabel()) label->SetText("");
    WriteIfBound(cardViewer->level, GetLocalStr("CODE_LV", false, ci->level() + expected));
  }
  expectLevel->GetNode()->SetActive(!none);
  expectLevel->SetText("[" + colour + "]" + GetLocalStr("CODE_LV", false, expected) + "[-]");
}

void BTLevelUpMenu::ShowPreview(int expected) {
  newCi->BTAddLevel = expected;
  // The preview sets ci against newCi, so newCi is brought up to date with its new level before it
  // is shown.
  newCi->UpdateBasicInfo(cardViewer ? cardViewer->GetTrSkillIdx() : 0, false);
  enchantPreview->Show_BTAddLevel("LABEL_BRAKETHROUGH_STAT", ci, newCi);
}

// A shortage of gold is told over the screen: on the "Top" layer, ten above its highest order and depth.
void BTLevelUpMenu::Enchant() {
  constexpr int kAbove = 10;
  FeedChosen(cardMenu, CardGrowthCalls::FeedBreakthrough,
             {.listener = cardMenu.Lock(),
              .sortingLayer = "Top",
              .sortingOrder = cardMenu->maxSortOrder + kAbove,
              .depth = cardMenu->maxDepth + kAbove,
              .layer = GetNode()->Layer()});
}

Routine BTLevelUpMenu::FeedExp(Ref<CardInfo> oldCardInfo, Ref<CardInfo> newCardInfo, std::function<void()> onLevelUp) {
  // The feed's time is shared evenly: 4 levels in 2 seconds take 0.5 each. With no level gained
  // the loop is skipped, so the division by diff is not reached.
  const int diff = newCardInfo->BTAddLevel - oldCardInfo->BTAddLevel;
  const float totalTime = StartFeed(diff);
  for (int i = 0; i < diff; ++i) {
    co_await Seconds(totalTime / diff);
    // Checked again after each wait, because the viewer or its card may have gone meanwhile.
    if (cardViewer && cardViewer->ci) {
      cardViewer->ci->BTAddLevel = oldCardInfo->BTAddLevel + i + 1;
      cardViewer->UpdateCardLevelText(cardViewer->ci);
    }
    if (onLevelUp) onLevelUp();
  }
  if (cardViewer && cardViewer->ci) cardViewer->UpdateCardLevelText(cardViewer->ci);
  co_await Seconds(0.5f);
}
