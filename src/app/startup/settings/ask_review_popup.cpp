#include "app/startup/settings/ask_review_popup.h"

#include "app/startup/settings/option_panel.h"
#include "data/client/outside/user_action_analyzer.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "ui/framework/characters/character_views.h"

void AskReviewPopup::Init(const Ref<UserInfo>& player, const std::string& charName) {
  user = player;
  character->ChangeChar(charName, false);
  character->Init();
  UserActionAnalyzer::Instance().OnCustomEvent("AskReview");
}

// A server that names no store page has none to visit: the player is told so, and no visit is paid for.
void AskReviewPopup::OpenMarketPage() {
  if (OptionPanel::OpenPage(MasterTable::Instance().GetMarketUrl()) &&
      !user->EasterEggRewardHistory.Contains("MarketReview")) {
    user->CallCloudFunction("ClaimEasterEggReward", {{"EasterEggRewardType", "MarketReview"}});
  }
  UserActionAnalyzer::Instance().OnCustomEvent("AskReview_OpenMarketPage");
  Close();
}
