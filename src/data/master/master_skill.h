#pragma once

#include <atomic>

#include "base/shared_dict.h"
#include "base/shared_text.h"
#include "data/master/master_data.h"

struct BattleSnapShot;
struct CardInfoInBattle;
struct ExtraComponent;

// A skill of a card, the player or a dungeon. The battle rules interpret its verbs, targets, timings and conditions.
struct MasterSkill : MasterData {
  std::string MonMagic;
  std::string MonTarget;
  std::string CardMagic;  // parameters follow a colon
  std::string CardTarget;
  std::string UserMagic;
  std::string DungeonMagic;
  Ref<struct ExtraComponent> ExtraComponent;
  double Param1ModMax = 0;  // cap of the quantity that Param1Mod names; 0 for none
  double Param2ModMax = 0;
  float WaitTime = 0;  // seconds, as are the two delays
  float MotionStartDelay = 0;
  float DelayAfterAttackParticle = 0;
  bool NoAttack = false;
  bool ReactivateInTurn = false;
  bool NoHeal = false;
  bool ReactivateOnActivated = false;
  bool FixedStat = false;  // Param2 is a stat value, so descriptions divide it by the comfort ratio
  bool Param1IsLifeTime = false;
  bool ReActivateInTurnWithoutCaster = false;
  int MaxLv = 0;
  int BTMaxLv = 0;
  std::string ActivateTiming;
  std::string ActivateCondition;       // terms joined by & or a bar, read left to right; ! negates
  List<List<double>> ConditionParams;  // one list per term
  List<int> SubSkillIDs;
  List<double> Param1;  // by level, from level 1
  List<double> Param2;
  List<Value> PreEffs;
  List<Value> PostEffs;
  Dict ExtraParams;
  int ChildSkill = 0;  // 0 or less for none
  bool LeaderSkill = false;
  int ActivateOrder = 0;
  std::string Particle;
  std::string ParticlePivot;
  std::string AttackParticle;
  std::string ExtraParticle;
  std::string Param1Mod;  // the battle quantity that multiplies Param1, or "None"
  std::string Param2Mod;
  std::string IconFullName;
  std::string Motion;
  bool Highlight = false;
  bool Unhighlight = false;
  double BTIncParam1 = 0;  // per breakthrough level
  double BTIncParam2 = 0;
  std::string BTDesc;

  double GetParam(int skillLv, const List<double>& paramOverride, int btAddSkillLv = 0, double btIncParam = 0) const;
  double GetParam1(int skillLv, int btAddSkillLv = 0) const;
  double GetParam2(int skillLv, int btAddSkillLv = 0) const;

  // The parameters of one condition term as the card's other skills raise them; nothing for a term without any.
  std::optional<List<double>> GetCndt(const Ref<BattleSnapShot>& battleStatus, const Ref<CardInfoInBattle>& cib,
                                      int idx) const;
  List<List<double>> GetCndts(const Ref<BattleSnapShot>& battleStatus, const Ref<CardInfoInBattle>& cib) const;

  bool IsTrueExtraParam(const std::string& key) const;
  List<Ref<MasterSkill>> GetSubSkills() const;
  bool IsJobWildSkill() const;
  bool IsAtbWildSkill() const;

  using MasterData::GetDesc;
  std::string GetDesc(int skillLv, const std::string& extraStr = "", double comfortRatio = 1, int btSkillLv = 0) const;
  std::string GetBTDesc(int btLv) const;

  // The texts and extra parameters that a skill made from this row takes over under the same names, pooled, so that
  // making a skill or cloning it copies none. They are taken on the first call: a row is read-only once a battle
  // reads it.
  struct SkillTexts {  // [no-reflect]
    SharedText CardMagic, MonMagic, UserMagic, DungeonMagic, ActivateTiming, MonTarget, CardTarget, Param1Mod,
        Param2Mod, Particle, ParticlePivot, AttackParticle, ExtraParticle, IconFullName, Desc, Name, Motion;
    SharedDict ExtraParams;
  };
  const SkillTexts& TextsForSkills() const;

 private:
  // Made once and kept with the row; a row copied, or copied over, takes its own again.
  class TextsHeld {
   public:
    TextsHeld() = default;
    TextsHeld(const TextsHeld&) {}
    TextsHeld& operator=(const TextsHeld&) {
      delete texts.exchange(nullptr, std::memory_order_relaxed);
      return *this;
    }
    ~TextsHeld() { delete texts.load(std::memory_order_relaxed); }
    std::atomic<const SkillTexts*> texts{nullptr};
  };
  mutable TextsHeld texts_;
};
