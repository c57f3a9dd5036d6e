#pragma once

#include "data/player/user_info.h"

struct CardInfoBase;

// The short form of another player's state. The fields mean what they mean in UserInfo.
struct MiniUserInfo : UserBase {
  int PlayingLabID = 0;
  int RedDragonID = 0;
  List<Ref<CardInfoBase>> allCards;
  List<Ref<RuneInfo>> allRunes;
  List<Ref<EquipmentInfo>> allEquipItems;
  List<int> GuildSkillLevels;
  List<Ref<GeneralReward>> ReservedRewards;
  List<Ref<UserQuestInfo>> CurQuests;
  int64_t RedDragonHP = -1;
  List<Ref<struct BattleSetting>> BattleSetting;
  Ref<ModClearRecordList> ModClearRecord = New<ModClearRecordList>();
  Ref<ModStarRecordList> ModStarRecord = New<ModStarRecordList>();
  Ref<struct TrialTowerInfo> TrialTowerInfo;
  std::string CardCollection;
  std::string RuneCollection;
  List<int> CardGroupCollection;
};
