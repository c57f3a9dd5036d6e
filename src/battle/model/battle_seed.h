#pragma once

#include "base/base.h"

struct BattleSetting;
struct BattleSnapShot;
struct CardInfoBase;
struct CardSkinInfo;
struct GeneralReward;
struct MiniUserInfo;
struct UserInfo;

// What the server hands out when a battle starts. All of these are filled by name: the fields are the server's keys.

// What every seed has: which battle it is and its random seeds.
struct ParameterBase : Object {
  DateTime createdAt;
  std::string objectId;
  int seed = 0;
  int DungeonSeed = -1;  // negative: the dungeon draws from the battle's own sequence
  std::string Mod;
  std::string ModID;
  std::string SubID;
  int EventID = 0;
  int ResumeFromBeginning = 0;  // how often the battle has been started over

  int GetIntModID() const;  // -1 when the text is not a number
  int GetIntSubID() const;
};

// A skill that a mode gives to some or all of the player's cards.
struct AdditionalSkillInfo : Object {
  int MasterSkillID = -1;
  List<int> TargetCards;  // master card ids
  bool ToAll = false;
};

// A battle played with the player's own deck, and the mode's changes to it.
struct BattleSeedBase : ParameterBase {
  Ref<BattleSetting> battleSetting;
  Ref<BattleSnapShot> battleInfo;  // the template of the starting state
  List<Ref<CardInfoBase>> AdditionalCards;
  int64_t AdditionalUserHP = 0;
  std::optional<List<int>> BannedCardList;  // none when the seed brings no list
  List<Ref<AdditionalSkillInfo>> AdditionalSkillInfos;
  double IncreaseCardStatRatio = 0;
  bool NoRune = false;
  bool UseStandardStat = false;  // every card fights at level 99 and grade 5, not transcended
  bool UseReviseStat = false;    // the same, but transcendence counts
  bool UseOverCostRatio = true;
  bool UseTeamBonus = true;
  bool UseAllGuildSkills = false;
};

// A seed as lists show it, with the short form of the player.
struct BattleSeedMinify : BattleSeedBase {
  Ref<MiniUserInfo> userInfo;
};

// A seed that a battle can be generated from.
struct BattleSeed : BattleSeedBase {
  Ref<UserInfo> userInfo;
  List<int> GuildBattleArtifacts;
  Dict OverrideBattleUser;  // written into the finished BattleUser by field name
  Dict ExtraParams;
};

// The seed of a fight on a guild battle tile.
struct TileBattleSeed : BattleSeed {
  int FoundArtifact = -1;
};

// The seed of an arena run, where the deck is drafted during the battle.
struct BattleSeedArena : ParameterBase {
  List<Ref<GeneralReward>> rewards;  // one for each stage
  int GradeID = -1;
  double ComfortRatio = 1.0;
  List<Ref<CardSkinInfo>> CardSkinInfos;
};

// The seeds of a live match, one for each player.
struct PvPInfoPacket : Object {
  List<Ref<BattleSeed>> BattleSeeds;
  std::string GMVersion;
  std::string MasterTableStamp;
  std::string GameMod;
};
