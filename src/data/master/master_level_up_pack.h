#pragma once

#include "data/master/master_data.h"
#include "data/master/master_iap_item.h"

struct GeneralReward;
struct MasterLvUPPackageReward;
struct ShopUIInfo;
struct UserInfo;

// A pack whose rewards unlock as the player grows.
struct MasterLevelUpPackShopItem : MasterIAPItem {
  int Step = 0;  // it owns the reward rows of this step
  std::string BackgroundType;
  std::string SoldOutMsg;
  std::string CharImg;
  float Value = 0;
  bool IsChapter = false;  // unlocks by cleared chapter instead of level
  List<Ref<GeneralReward>> ExtraReward;
  List<Ref<ShopUIInfo>> ShopUIInfos;

  List<Ref<MasterLvUPPackageReward>> GetPackageRewards() const;
  int GetRemainRewardCnt(const Ref<UserInfo>& user) const;
  int GetCanTakeRewardCnt(const Ref<UserInfo>& user) const;
  int GetTotalCash() const;
};

// One reward of a level-up pack, with a part for everyone and a part for buyers.
struct MasterLvUPPackageReward : MasterData {
  int Condition = 0;  // the level or chapter that unlocks it
  int Step = 0;
  List<Ref<GeneralReward>> Reward;
  List<Ref<GeneralReward>> FreeReward;

  bool CanTakeReward(const Ref<UserInfo>& user, const Ref<MasterLevelUpPackShopItem>& item, bool isFree) const;
  int RemainRewardCnt(const Ref<UserInfo>& user) const;  // parts not taken yet, unlocked or not
  int CanTakeRewardCnt(const Ref<UserInfo>& user, const Ref<MasterLevelUpPackShopItem>& item) const;
};
