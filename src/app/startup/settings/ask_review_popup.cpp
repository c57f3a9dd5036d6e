#include "app/startup/settings/ask_review_popup.h"

#include "app/startup/settings/staff_roll.h"
#include "data/client/outside/user_action_analyzer.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "platform/device/desktop.h"
#include "ui/framework/characters/character_views.h"

// Over the hub its closing is the hub's back button's; over a battle's result, where that button cannot stand, its own
// close stands in for the back key.
void AskReviewPopup::OnCreate() {
  customClose = CreditPopup::NoHubBackButton();
  if (const Handle<Node> close = GetNode()->FindDeep("close")) close->SetActive(customClose);
}

void AskReviewPopup::Init(const Ref<UserInfo>& player, const std::string& charName) {
  user = player;
  character->ChangeChar(charName, false);
  character->Init();
  UserActionAnalyzer::Instance().OnCustomEvent("AskReview");
}

void AskReviewPopup::OpenMarketPage() {
  Links::Open(MasterTable::Instance().GetMarketUrl());
  if (!user->EasterEggRewardHistory.Contains("MarketReview")) {
    user->CallCloudFunction("ClaimEasterEggReward", {{"EasterEggRewardType", "MarketReview"}});
  }
  UserActionAnalyzer::Instance().OnCustomEvent("AskReview_OpenMarketPage");
  Close();
}
