#pragma once

#include "core/server_date_time.h"
#include "data/master/general_reward.h"
#include "data/master/master_data.h"
#include "data/master/master_quest.h"

struct AbyssCrackInfo;
struct CardInfo;
struct EventShopItemBase;
struct MasterMonster;
struct MasterSkill;
struct SceneCharInfo;
struct UserInfo;

// A season of the abyss crack.
struct MasterAbyssCrack : MasterData {
  int BossID = 0;
  int EnterPerStamina = 0;  // stamina spent per entry earned
  int CalcRankDuration = 0;
  ServerDateTime BeginDate;
  ServerDateTime DungeonEndDate;
  ServerDateTime EndDate;
  List<int> TargetCards;  // cards that get the season's buff
  int TargetCardsAdditionalSkillID = -1;
  List<double> BuffByEvolveRatio;
  double BuffByPlusRatio = 0;
  double MaxBuffRatio = 0;  // of one card
  double MaxAdditionalTokenRatio = 0;
  List<int> QuestIDs;
  List<int> DungeonIDs;
  List<Ref<EventShopItemBase>> Shop;
  List<Ref<SceneCharInfo>> CharInfos;
  Dict SettingParams;

  double GetBuffValue(const Ref<CardInfo>& ci) const;
  double GetTotalBuffValue(const Ref<UserInfo>& user, int bsIdx) const;  // of the target cards in a deck
  double GetMaxBuffValue(const Ref<UserInfo>& user) const;               // of all owned target cards
  Ref<MasterSkill> GetAdditionalSkill() const;
  Ref<MasterMonster> GetBoss() const;

  Ref<AbyssCrackInfo> GetEventInfo(const Ref<UserInfo>& user) const;  // nothing unless the player is in this season
  int RemainSellCnt(const Ref<AbyssCrackInfo>& userEventInfo, const Ref<EventShopItemBase>& shopItem) const;
  bool IsLockedItem(const Ref<AbyssCrackInfo>& userEventInfo, const Ref<EventShopItemBase>& shopItem) const;
  bool PageSoldOut(const Ref<AbyssCrackInfo>& userEventInfo, int page) const;
  bool RemainBuyableItem(const Ref<UserInfo>& user) const;
};

// A level of the crack's boss.
struct MasterAbyssCrackBossLevel : MasterData {
  int Level = 0;
  double AttackDelta = 0;
  double HealthDelta = 0;
  Ref<GeneralReward> ClearReward = New<GeneralReward>();
  Ref<GeneralReward> FirstClearReward = New<GeneralReward>();
};

// A quest of a season.
struct MasterAbyssCrackQuest : MasterQuest {
  int StartDelay = 0;
  std::string Link;
};

// A dungeon of a season.
struct MasterAbyssCrackDungeon : MasterData {
  double AtkDelta = 0;
  double HthDelta = 0;
  List<Ref<GeneralReward>> ClearRewards;
  List<Ref<GeneralReward>> FirstClearRewards;
  std::string Image;
  std::string Effect;
  std::string BGM;
  std::string Element;  // "Original", "Random" (one per stage) or an element name
  StageList Stage;
  bool IsBoss = false;

  List<Ref<MasterMonster>> GetMonsterList() const;
};
