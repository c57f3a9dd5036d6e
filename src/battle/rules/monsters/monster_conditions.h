#pragma once

#include "battle/rules/monsters/monster_debuff.h"
#include "battle/rules/monsters/monster_skill.h"

// The conditions of monster skills. Class and field names are what master data writes.

// Compares the monster's "RegenCount" or the player's "CurrentSwapChance" with a number.
struct MSC_CheckCount : MonsterSkillCondition {
  std::string CheckType;
  std::string CheckSign;
  int Value = 0;

  // "L", "LE", "E", "GE" or "G" between the two; any other sign fails.
  static bool CheckInequality(std::string_view sign, int leftParam, int rightParam);

  bool Check(const Ref<BattleSnapShot>& battleStatus, const Ref<MonsterInfo>& mi,
             const SkillEvent& checkValue) const override;
};

// The monster carries, or lacks, an item.
struct MSC_Item : MonsterSkillCondition {
  std::string ItemGUID;
  bool Has = false;

  bool Check(const Ref<BattleSnapShot>& battleStatus, const Ref<MonsterInfo>& mi,
             const SkillEvent& checkValue) const override;
};

// A monster event is being raised, and the monster is in a state to react.
struct MSC_MonsterEvent : MonsterSkillCondition {
  MonsterEvent Event = MonsterEvent::None;
  bool IgnoreStun = false;
  bool IgnoreFreeze = false;
  bool IgnoreDie = false;
  bool IgnoreSleep = false;

  bool Check(const Ref<BattleSnapShot>& battleStatus, const Ref<MonsterInfo>& mi,
             const SkillEvent& checkValue) const override;
};

// A player-side event is being raised.
struct MSC_UserEvent : MonsterSkillCondition {
  std::string Event;

  bool Check(const Ref<BattleSnapShot>& battleStatus, const Ref<MonsterInfo>& mi,
             const SkillEvent& checkValue) const override;
};

// The monster is, or is no longer, in play.
struct MSC_Live : MonsterSkillCondition {
  bool Live = false;

  bool Check(const Ref<BattleSnapShot>& battleStatus, const Ref<MonsterInfo>& mi,
             const SkillEvent& checkValue) const override;
};

// The skill's item is being attached or removed.
struct MSC_MonsterItemEvent : MonsterSkillCondition {
  MonsterItemEvent Event = MonsterItemEvent::Added;
  bool Has = false;

  bool Check(const Ref<BattleSnapShot>& battleStatus, const Ref<MonsterInfo>& mi,
             const SkillEvent& checkValue) const override;
};

// Despite the name, some monster in play LACKS the skill type. Master data is written against that.
struct MSC_MonsterSkillExist : MonsterSkillCondition {
  ::SkillType SkillType = ::SkillType::None;

  bool Check(const Ref<BattleSnapShot>& battleStatus, const Ref<MonsterInfo>& mi,
             const SkillEvent& checkValue) const override;
};

// The monster is under a debuff.
struct MSC_MonsterDebuffExist : MonsterSkillCondition {
  ::DebuffType DebuffType = ::DebuffType::NONE;

  bool Check(const Ref<BattleSnapShot>& battleStatus, const Ref<MonsterInfo>& mi,
             const SkillEvent& checkValue) const override;
};

// Counts the monsters in play. The first bound that is not -1 decides alone.
struct MSC_MonsterCount : MonsterSkillCondition {
  int TargetMonsterMID = -1;  // below 0: monsters of every kind
  int LT = -1;
  int LTE = -1;
  int GT = -1;
  int GTE = -1;
  int E = -1;

  bool Check(const Ref<BattleSnapShot>& battleStatus, const Ref<MonsterInfo>& mi,
             const SkillEvent& checkValue) const override;
};

// A monster of one kind is, or is not, in play.
struct MSC_ExistMonster : MonsterSkillCondition {
  int MonsterMID = 0;
  bool NonExist = false;

  bool Check(const Ref<BattleSnapShot>& battleStatus, const Ref<MonsterInfo>& mi,
             const SkillEvent& checkValue) const override;
};

// The battle is of one mode and dungeon.
struct MSC_CheckMod : MonsterSkillCondition {
  std::string Mod;
  int ModID = 0;

  bool Check(const Ref<BattleSnapShot>& battleStatus, const Ref<MonsterInfo>& mi,
             const SkillEvent& checkValue) const override;
};

// Compares the monster's hit points with a share of `RemainHP`, or of its maximum when that is not given.
struct MSC_CheckRemainHP : MonsterSkillCondition {
  static constexpr int NOT_GIVEN = std::numeric_limits<int>::min();

  int RemainHP = NOT_GIVEN;
  double Ratio = std::numeric_limits<double>::quiet_NaN();
  std::string Sign = "E";

  bool Check(const Ref<BattleSnapShot>& battleStatus, const Ref<MonsterInfo>& mi,
             const SkillEvent& checkValue) const override;
};
