#pragma once

#include "core/server_date_time.h"
#include "data/master/master_data.h"
#include "data/master/master_iap_item.h"

struct GeneralReward;
struct IllustrationInfo;
struct UserInfo;

// A skin for one card.
struct MasterCardSkin : MasterIAPItemEx {
  int CardID = 0;
  List<int> IllustrationSkills;  // skills whose effects the skin adds
  Ref<IllustrationInfo> Illustration;
  Ref<GeneralReward> SetPrice;
  ServerDateTime SetBeginDate;
  ServerDateTime SetEndDate;
  int ShopOrder = 0;

  // Whether the card's skin list shows it: owned, or for sale.
  bool IsSuitable(int masterCardID, const Ref<UserInfo>& user, const List<int>& userCardSkinList, DateTime now) const;
  std::string GetSetName() const;
  std::string GetSetDesc() const;
  // A set (the hero and this look) sells for `SetPrice` from `SetBeginDate` until `SetEndDate`; a skin without
  // both dates is no set.
  bool IsSetOnSale(DateTime now) const;
};

// Cards that give a bonus when collected together.
struct MasterCardGroup : MasterData {
  List<int> Cards;
  std::string Magic;
  int Sort = 0;
};
