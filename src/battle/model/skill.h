#pragma once

#include "base/shared_dict.h"
#include "base/shared_text.h"
#include "battle/model/cc_clonable.h"

struct BattleSnapShot;
struct CardInfoInBattle;
struct CardSkillEff;
struct ExtraComponent;
struct MasterSkill;
struct PreApplySkill;

// One instance of a skill inside a battle: made each time the skill is about to fire, and kept in a card's `skills`
// while its effect lasts. Making one takes an id from the battle. Its texts and extra parameters are its master row's
// pooled ones, so that making and cloning a skill copy neither.
struct Skill : CCClonable {
  using ClonedByCopy = Skill;  // every member is a public field

  int masterSkillID = 0;
  List<int> affectedCardIds;
  List<int> affectedMonsterIds;
  List<int> childrenCardMagics;  // skill ids that count as processed together with this one
  int ID = 0;
  int level = 0;
  int btSkillLevel = 0;
  int OwnerCardID = 0;  // the card that holds the skill
  int CasterCardID = 0;
  int CasterCardMasterID = 0;

  // How long the skill stays on its card.
  bool permanent = false;  // outlives the current action
  bool whileNextAppear = false;
  bool untilUsed = false;
  bool untilAttack = false;
  bool untilAttackFinish = false;
  bool untilNextTurn = false;

  SharedText CardMagic;
  SharedText MonMagic;
  SharedText UserMagic;
  SharedText DungeonMagic;
  SharedText ActivateTiming;
  SharedText MonTarget;
  SharedText CardTarget;
  SharedText Param1Mod;
  SharedText Param2Mod;
  double Param1 = 0;  // as stored for this level; the rules read GetParam1
  double Param2 = 0;
  double Param1ModMax = 0;  // 0: no cap
  double Param2ModMax = 0;
  bool NoAttack = false;
  bool ReactivateInTurn = false;
  bool NoHeal = false;
  bool ReactivateOnActivated = false;
  bool ReActivateInTurnWithoutCaster = false;
  bool LeaderSkill = false;
  bool FixedStat = false;  // Param2 is an absolute amount, scaled by the comfort ratio
  bool Param1IsLifeTime = false;
  int ActivateOrder = 0;

  SharedText Particle;
  SharedText ParticlePivot;
  SharedText AttackParticle;
  SharedText ExtraParticle;
  SharedText IconFullName;
  SharedText Desc;
  SharedText Name;
  SharedText Motion;
  float MotionStartDelay = 0;
  float WaitTime = 0;
  float DelayAfterAttackParticle = 0;

  Ref<struct ExtraComponent> ExtraComponent;
  List<Ref<CardSkillEff>> PreEffs;
  List<Ref<CardSkillEff>> PostEffs;
  SharedDict ExtraParams;
  Ref<Skill> childSkill;  // fires right after this one
  bool Copied = false;

  Skill() = default;
  Skill(const Ref<BattleSnapShot>& battleStatus, const Ref<MasterSkill>& row, const Ref<CardInfoInBattle>& card,
        int level, bool copied = false, int btSkillLevel = 0);
  Skill(const Ref<BattleSnapShot>& battleStatus, const Ref<PreApplySkill>& preApplySkill);

  Ref<CardInfoInBattle> getCaster(const Ref<BattleSnapShot>& battleStatus) const;
  Ref<CardInfoInBattle> getOwner(const Ref<BattleSnapShot>& battleStatus) const;
  Ref<MasterSkill> GetMasterSkill() const;

  // Names "this skill cast by this card" in the engine's records of what has fired. Large card ids wrap.
  static int MakeUID(int masterSkillID, int casterCardID);
  int GetUID() const { return MakeUID(masterSkillID, CasterCardID); }

  bool IsMonTargetWideArea() const;
  void AddCardSkinPreEff(const Ref<CardInfoInBattle>& card);

  // Parameters. For a description, modifiers that count something in the battle are left out.
  double GetParam1(const Ref<BattleSnapShot>& battleStatus, bool forDesc = false) const;
  double GetParam2(const Ref<BattleSnapShot>& battleStatus, bool forDesc = false) const;
  double GetParam1Base(const Ref<BattleSnapShot>& battleStatus) const;
  double GetParam2Base(const Ref<BattleSnapShot>& battleStatus) const;
  double GetParam(const Ref<BattleSnapShot>& battleStatus, double param, const std::string& mod, double maxCP,
                  bool forDesc) const;
  static bool IsComfortRatioMaxCP(std::string_view mod);
  // Whether a skill with these extra parameters names the master skill among those it raises.
  static bool RaisesParamsOf(const Dict& extraParams, int masterSkillID);

  // Extra parameters, as overridden by other skills of the owner.
  bool TryGetExtraParam(const Ref<BattleSnapShot>& battleStatus, std::string_view key, Value& data,
                        const Value& defaultData = {}) const;
  std::optional<Value> FindExtraParam(const Ref<BattleSnapShot>& battleStatus, std::string_view key) const;
  bool GetBooleanExtraParam(const Ref<BattleSnapShot>& battleStatus, std::string_view key) const;

  // Descriptions with live numbers. They work on a preview copy and leave the battle as it is.
  std::string GetDesc(const Ref<BattleSnapShot>& battleStatus) const;
  std::string GetExtraStr(const Ref<BattleSnapShot>& battleStatus) const;
  static std::string GetPersistValueText(const Ref<BattleSnapShot>& battleStatus, const Ref<CardInfoInBattle>& card,
                                         const List<int>& masterSkillIDs);
  // Cuts a value to the digits its placeholder shows, so that a description never promises more than the skill does.
  static double GetFloorValue(const std::string& skillDesc, double paramValue, int paramNum);
  static bool IsExtraInfoMod(std::string_view mod);
};
