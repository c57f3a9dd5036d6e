#pragma once

#include "data/master/master_data.h"

struct MonsterInfo;

// What a table-driven monster skill does.
enum class SkillType {
  None,
  Taunt,
  Fury,
  Haste,
  Recover,
  StatUpDefense,
  HasteCur,
  CutLife,
  CutLifeOnly,
  PoisonImmune,
  Thorn,
  Reflect,
  DisturbRecover,
  DisturbStun,
  HealOthers,
  FuryRepeat,
  UserSilence,
  Binding,
  Weaken,
  Move,
  Attack,
  DispelAllCardMagic,
  Reshuffle,
  ReshuffleAll,
  ResetUserHP,
  KillClones,
  AbsorbSameElement,
  IgnoreSameElement,
  IgnoreElement,
  LimitMaxDamage,
  StunImmune,
  Summon,
  SummonCall,
  SummonCopy,
  MaxHP,
  StatUpAttack,
  StatUpHealth,
  CycleAtb,
  IncreaseDef,
  IncreaseSnowmanWeight,
  Regen,
  SummonForMine,
  StatUpForMine,
  Polymorph,
  AddExtraComponent,
  AddExtraComponentToStage,
  Retreat,
  RetreatToNextStage,
  RatioPoison,
  FixedPoison,
  DiscardField,
  DiscardHand,
  DiscardAll,
  Kill,
  UserBuff,
  Die,
  Damage,
  DamageTogether,
  Invincibility,
  FuryOthers,
  IncreaseDefOthers,
  SelfDamage,
  LostHPToScoreRenew,
  LostHPToScoreAccum,
  AddScore,
  DamageToScore,
  KillOthers,
  BackOff,
  DamageSelf,
  NoAttack,
  StartDamageGauge,
  SlowlyCur,
  RetreatAll,
  Discard,
  IncreaseDefRepeat,
  DirtyBlood,
  Undead,
  Inanimate,
  DamageRatio_JobCategory,
  DamageRatio_Job,
  Bide,
  CreateCardToDeckSetSkills,
  CreateCardSetSkills,
  Revenge,
  UserHandSilence,
  SealCard,
  UnsealCard,
  UnsealCardToDeck,
  UserFieldSilence,
  DiscardDeck,
  UnsealMonster,
  CreateCardOriginToDeck,
  CreateCardOrigin,
  FreezeImmune,
  SleepImmune,
  GiftTaker,
  SetArmorClass,
  ResetAtk,
  GiveSkill,
  IgnoreCriticalDamage,
  IgnoreExplosion,
  IgnoreNonEffectiveAtb,
  ChangeAtbRandom,
  HideAtb,
  ShowAtb,
  ClearDebuffType,
  KillBothSides,
  BlackHoleExplosion,
  KillLeft,
  AllDeckToTrash,
  DeckToTrash,
  ExplosionBlock,
  ChangeMaxRemainTime,
  PoisonToAttack,
  AbsorbPoison,
  BlackHoleExplosionAllNotMe,
  NonTauntInvincible,
  RemoveAllUserBuffs,
  RemoveAllUserExtraComponents,
  AbsorbDeadBodyMHP,
  AbsorbDeadBodyATK,
  Leech,
};

// What can happen to a monster; skills of both forms wait for these.
enum class MonsterEvent {
  None,
  Always,
  BeforeDamaged,
  Damaged,
  DamagedRightAfter,
  CriticalDamaged,
  TurnPassed,
  AllTurnPassed,
  BeforeAttack,
  OnAttack,
  AfterAttack,
  Contact,
  Appear,
  UserCardSwap,
  BeforeDie,
  Die,
  OneHitDie,
  UserCardShuffle,
  AfterUserSweep,
  Suicide,
  DamageGaugeEnd,
  OnDamagedDamageGaugeEnded,
  DieOthers,
  OnLeeched,
  RealDamaged,
  Healed,
  AfterUserHeal,
  OnUserMassAttack,
  CriticalHitDie,
  FixedDamaged,
  CriticalHitDetected,
  DieBothSide,
  LeftMonDamaged,
  RightMonDamaged,
  LeftMonDie,
  RightMonDie,
  AddItem,
  OnRetreat,
  AfterMSGroupChanged,
  EndInvincibleStun,
  EndFixHPAboveValue,
  DieByOtherMonster,
};

// The events that are raised on a monster that has no hit points left: skills that wait for them fire all the same.
bool IsRaisedOnTheDying(MonsterEvent event);

// A monster skill in the older, table-driven form. Newer ones are MonsterSkill objects held by the monster's row.
struct MasterMonsterSkill : MasterData {
  using SkillType = ::SkillType;
  using MonsterEvent = ::MonsterEvent;

  enum class TargetType { None, Me, All };

  std::string Type;       // a SkillType name
  std::string Condition;  // a MonsterEvent name
  std::string Particle;
  std::string Particle2;
  double Param1 = 0;  // when 0, the stage's skill ratio places it between the bounds
  double Param1Max = 0;
  double Param1Min = 0;
  double Param2 = 0;
  double Param2Max = 0;
  double Param2Min = 0;
  double ActivateChance = 0;
  double ExtraConditionParam = 0;
  float Delay = 0;  // seconds
  std::string Target;
  std::string ExtraCondition;
  std::string Icon;
  std::string Color;
  std::string StringParam;
  std::string Motion;
  List<double> ArrayParam;
  bool DisableAtStun = false;
  bool DisableWhenFreeze = false;
  bool DisableWhenSleep = false;
  bool ShowToast = false;
  bool ShowOnScoutInfo = false;
  bool ActiveOnlyOnce = false;
  bool UntilAtk = false;
  std::string ClearType;
  std::string ActionIcon;
  std::string Talk;
  std::string DescLocalization;  // text key of the description

  SkillType getSkillType() const;             // None for an unknown name
  MonsterEvent getConditionType() const;      // likewise
  bool IsRaisedBy(MonsterEvent event) const;  // getConditionType() == event, without reading the text as an event
  TargetType getSkillTarget() const;

  using MasterData::GetName;
  std::string GetName(const Ref<MonsterInfo>& mi) const;  // with the skill's value; `mi` may be empty
  std::string GetDesc() const override;
};
