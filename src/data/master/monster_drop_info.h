#pragma once

#include "data/master/master_data.h"

// What one monster drops under a drop rule.
struct MDropInfo : Object {
  List<int> MonIDs;
  double Chance = 0;
  std::string RewardType;
  std::string RewardValueType;
  int RewardValue = 0;
  int Extra = 0;

  MDropInfo() = default;
  MDropInfo(std::string rewardType, std::string rewardValueType, int rewardValue, int extra, double chance);
};

// A drop rule of a quest or an event dungeon. In its filters -1, an empty text and "None" mean any.
struct MaterMonsterDropInfo : Object {
  int MonsterID = -1;
  List<int> MonsterIDs;
  std::string EventType;  // a MonsterEvent name
  int ChapterNumber = -1;
  int MonsterDungeonID = -1;
  std::string GameMod;
  std::string ModID;
  double Chance = 1;
  std::string CardAtb;
  std::string MonsterAtb;
  std::string Debuff;
  std::string RewardType;
  std::string RewardValueType;  // "DungeonStamina" pays the battle's stamina price instead
  int RewardValue = 1;
  int Extra = 0;
  List<Ref<MDropInfo>> DropItems;  // exceptions for some monsters

  Ref<MDropInfo> GetDropInfo(int monID) const;
};

// A factor on the drops of monsters of one tier and element.
struct MonsterDropRewards : MasterData {
  int MonsterTier = 0;
  std::string MonsterAtb;
  std::string RewardType;
  float RewardValueDelta = 0;
};

// What can happen to an item that a monster holds.
enum class MonsterItemEvent { Added, Removed };

// An item that a monster can hold.
struct MasterMonsterItem : MasterData {
  using MonsterItemEvent = ::MonsterItemEvent;

  std::string GUID;
  std::string TemplateName;
  List<Value> Skills;  // MonsterSkill objects
};
