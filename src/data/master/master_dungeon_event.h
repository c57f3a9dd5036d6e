#pragma once

#include "core/server_date_time.h"
#include "data/master/master_data.h"
#include "data/master/master_iap_item.h"

struct DungeonEventInfo;
struct DungeonEventPopupInfo;
struct EventShopItemBase;
struct GeneralReward;
struct MasterMonster;
struct MaterMonsterDropInfo;
struct ShopUIInfo;
struct UserInfo;

// A timed event with its own dungeons, token and shop.
struct MasterDungeonEvent : MasterData {
  int ReqMinChapter = 0;  // below 1 for none
  ServerDateTime BeginDate;
  ServerDateTime EndDate;
  ServerDateTime ExtraShopDate;  // the shop stays open until then
  double ResultMulliganPriceRatio = 0;
  std::string DungeonDesc;
  List<int> Dungeons;
  List<Ref<EventShopItemBase>> Shop;
  Dict DungeonSettingParams;
  Dict EventParams;
  double TokenPerGachaCash = 0;
  double TokenPerStamina = 0;
  bool ShowPopupBtn = false;
  bool CanUseSkipTicket = false;
  Ref<DungeonEventPopupInfo> DungeonPopupInfo;
  List<Ref<ShopUIInfo>> UIInfos;

  Ref<DungeonEventInfo> GetEventInfo(const Ref<UserInfo>& user) const;  // nothing before the player has joined
  int RemainSellCnt(const Ref<DungeonEventInfo>& userEventInfo, const Ref<EventShopItemBase>& shopItem) const;
  bool IsLockedItem(const Ref<DungeonEventInfo>& userEventInfo, const Ref<EventShopItemBase>& shopItem) const;
  bool PageSoldOut(const Ref<DungeonEventInfo>& userEventInfo, int page) const;
  bool RemainBuyableItem(const Ref<UserInfo>& user) const;
  std::string GetTokenNameKey() const;
  std::string GetTokenTooltipKey() const;
  bool IsEnterable(const Ref<UserInfo>& user) const;
};

// A dungeon of an event.
struct MasterDungeonEventDungeon : MasterData {
  std::string Effect;
  std::string BGM;
  std::string EnterUsingType;  // the item spent to enter
  ServerDateTime OpenDate;
  int EventID = 0;
  int BossID = 0;
  int Stamina = 0;
  int RewardPieceMin = 0;
  int RewardPieceMax = 0;
  int EnterUsingValue = 0;
  List<int> Stages;  // MasterDungeonEventStage IDs
  List<int> RewardCardPiece;
  Ref<GeneralReward> FirstClearReward;
  List<Ref<MaterMonsterDropInfo>> DropInfos;
  Dict SettingParams;
  std::string ResultScene;

  Ref<MasterDungeonEvent> GetMasterEvent() const;
  List<Ref<MasterMonster>> GetMonsterList() const;
};

// A stage of an event dungeon. Its multipliers are a fixed part plus a share of the player's last cleared dungeon's.
struct MasterDungeonEventStage : MasterData {
  int DungeonID = 0;
  List<int> Monsters;
  List<bool> MonsterLookDirection;  // true faces right
  int AttackDeltaFixed = 0;
  int HealthDeltaFixed = 0;
  double AttackDeltaRatio = 0;
  double HealthDeltaRatio = 0;
};

// A product of an event's ticket station.
struct MasterEventDungeonTicketShop : MasterIAPItem {
  Ref<GeneralReward> Reward;
  std::string CurrencyType;
  int CurrencyValue = 0;
  int DungeonID = 0;           // the MasterDungeonEvent
  float CurrencyIncRatio = 0;  // per purchase of the day

  int GetPrice(int boughtToday) const;
};
