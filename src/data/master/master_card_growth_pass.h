/*
 * Declares the table rows of a pass tied to one card, whose reward steps open as that card gains
 * grades. A pass holds its steps in PassRewards, and each step carries two rewards that are
 * claimed separately. What a player has claimed is not kept here but read from the UserInfo passed
 * in, so the same rows serve every player.
 */
#pragma once

#include "core/server_date_time.h"
#include "data/master/master_iap_item.h"

struct CardGrowthPassReward;
struct CardInfo;
struct GeneralReward;
struct MasterCard;
struct UserInfo;

// A pass that pays as one card evolves.
struct MasterCardGrowthPass : MasterIAPItem {
  int TargetCardID = 0;
  ServerDateTime BeginDate;  // excluded
  ServerDateTime EndDate;    // included
  List<Ref<CardGrowthPassReward>> PassRewards;
  std::string BackgroundColor;
  std::string BGBottomGradationColor;
  std::string RewardBGColor;
  std::string ShopImg;
  std::string UpgradeBGColor;
  float PopupIllustPosX = 0;
  float PopupIllustPosY = 0;
  float PopupIllustScale = 1;
  float RewardCharPosX = 0;
  float RewardCharTRPosX = 0;

  Ref<MasterCard> GetTargetCard() const;
  std::string GetTitle() const;
  bool IsUpgraded(const Ref<UserInfo>& user) const;
  // Rewards that the card's grade cannot reach yet still keep the pass visible.
  bool Showable(const Ref<UserInfo>& user) const;
  // 0 when the player does not own the target card.
  int GetRemainRewardCount(const Ref<UserInfo>& user) const;
};

// One step of a card growth pass.
struct CardGrowthPassReward : Object {
  // The player's lists of claimed rewards hold this number, so it must be unique within its pass.
  int Step = 0;
  int Grade = 0;
  bool IsTR = false;  // Grade is a transcendence grade
  Ref<GeneralReward> FreePassReward;
  Ref<GeneralReward> DiaPassReward;

  bool ClearCondition(const Ref<CardInfo>& card) const;
  int RemainRewardCnt(const Ref<UserInfo>& user, const Ref<MasterCardGrowthPass>& pass,
                      const Ref<CardInfo>& card) const;
};
