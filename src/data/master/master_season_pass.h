#pragma once

#include "data/master/master_iap_item.h"

struct GeneralReward;
struct SceneCharInfo;
struct ShopUIInfo;
struct UserInfo;

// A paid upgrade of a season pass.
struct MasterSeasonPassPremium : MasterIAPItem {
  std::string Type;
  List<Ref<GeneralReward>> OnBuyRewards;
};

// What one step of a season pass pays.
struct SeasonPassReward : Object {
  int Step = 0;
  Ref<GeneralReward> FreePassReward;
  Ref<GeneralReward> DiaPassReward;

  bool RemainReward(const Ref<UserInfo>& user) const;
};

// The upgrades that belong to a season.
struct SeasonPassPremiumInfo : Object {
  int MasterPremiumID = -1;
  int MasterUpgradePremiumID = -1;

  Ref<MasterSeasonPassPremium> GetMasterPremium(const std::string& type) const;  // "Premium" or "UpgradePremium"
};

// A season of the pass.
struct MasterSeasonPass : MasterIAPItem {
  int SeasonNum = 0;
  List<int> SeasonPassQuestIDs;
  List<Ref<SeasonPassReward>> SeasonPassRewards;
  List<Ref<ShopUIInfo>> HighlightRewardUIInfos;
  std::string BackgroundImg;
  std::string ViewerBGImg;
  std::string UpgradeBGColor;
  std::string TooltipBtnColor;
  std::string QusetBGColor;
  std::string RewardBGColor;
  List<Ref<SceneCharInfo>> CharInfos;
  List<Ref<SceneCharInfo>> UpgradePopCharInfos;
  int StepUpPrice = 0;  // in cash
  int MainCharID = 0;
  int TargetNPCTokenID = -1;
  int Duration = 0;
  int OnBuySeasonPassPoint = 0;
  int PointLimitInWeek = 0;  // -1 for no limit
  Dict NotiData;
  Ref<SeasonPassPremiumInfo> PremiumInfo;
  int MaxStep = 0;
  bool LimitStep = false;  // steps stop at MaxStep
  List<int> HighlightRewardSteps;

  std::string GetSubTitle() const;
};
