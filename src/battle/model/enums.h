#pragma once

// The vocabulary of cards and buffs. Names and numbers are both data: master tables and the server use them.

// A card's or a monster's element. Data can push it outside the named values, so never index by it.
enum class CardAttribute { Fire, Water, Earth, Wild, None };

// Knight to Priest are the class jobs, three to a category; Sword, Magic and Faith stand for any job of that category.
enum class Job {
  Knight,
  Warrior,
  Thief,
  Shaman,
  Sorcerer,
  Summoner,
  Monk,
  Paladin,
  Priest,
  Sword,
  Magic,
  Faith,
  Wolf,
  Wild,
  None,
};

enum class JobCategory { Sword, Magic, Faith, Beast, Wild, None };

enum class StatType { Atk, Rcv, Hth, AtkCnt, RcvCnt, CriticalChance, CriticalDamage, Leech };

// Which monster draws the player's attacks: the highest order in play wins.
enum class TargetOrder { BackOff, Normal, Taunt };

// Where a pre-applied skill comes from.
enum class ESkillFrom { Normal, Rune, Equipment, GuildSkill, Collection };

// The kinds of lasting effect on the player's side.
enum class BuffType {
  NONE,
  Shield,
  FireRatioShield,
  WaterRatioShield,
  EarthRatioShield,
  RatioShield,
  RecoverDisturbed,
  Silence,
  Binding,
  Weaken,
  FarSee,
  ReflectAll,
  ReflectFire,
  ReflectWater,
  ReflectEarth,
  AbsorbPoison,
  PoisonBoost,
  OdinBless,
  IncreaseAttack,
  IncreaseRecover,
  IncreaseHealth,
  BaseMultiplier,
  ExtraMultiplier,
  IncreaseMultiplier,
  Trick,
  ChangeFireTo,
  ChangeWaterTo,
  ChangeEarthTo,
  IncreaseAttackSword,
  IncreaseAttackFire,
  IncreaseAttackWater,
  IncreaseAttackEarth,
  IncreaseAttackFireRatio,
  IncreaseAttackWaterRatio,
  IncreaseAttackEarthRatio,
  IncreaseAttackByTier,
  IncreaseAttackByType,
  ExtraHealth,
  RatioPoisoned,
  FixedPoisoned,
  Regeneration,
  DelayedPain,
  Immortal,
  CursedImmortal,
  IncreaseCriticalChance,
  Heal,
  DeathCurse,
  IncreaseAttackKappasFriendRatio,
  IncreaseTotalHealth,
  DivineShield,
  IncreaseAttackSwordRatio,
  IncreaseAttackMagicRatio,
  IncreaseAttackFaithRatio,
  HandSilence,
  FireFixedShield,
  WaterFixedShield,
  EarthFixedShield,
  IncreaseAttackRecover,
  Dodge,
  IncreaseCriticalDamage,
  IncreaseLeech,
  StackShield,
  IncreaseHealthByTotalAttack,
  IncreaseHealthByTotalRecover,
  FixedShield,
  Bleeding,
  IncreaseCardSkillTurnRatio,
  IncreaseAtkPersistFixed,
  IncreaseAtkPersistRatio,
};
