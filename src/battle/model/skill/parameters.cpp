/*
 * Works out a skill's two parameters and looks up its extra parameters. GetParam1 and GetParam2
 * take the base value, which the caster's other skills have raised and the comfort ratio may have
 * scaled down, and pass it through the modifier word. Raising skills are evaluated by the same
 * methods, so the calls recurse, and SkillNestingGuard bounds the depth. Extra parameters may be
 * replaced by skills on the owner's card.
 */
#include "battle/model/battle_model.h"
#include "battle/model/skill/nesting_guard.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"

namespace {

// A parameter whose modifier has this word was worked out when the skill was given, and is final.
constexpr std::string_view kAlreadyEvaluated = "Done";

using ParamQuery = double (Skill::*)(const Ref<BattleSnapShot>&, bool) const;

// The caster's other skills first scale the value, then add to it.
double RaisedByCaster(const Skill& skill, double value, ParamQuery param, const Ref<BattleSnapShot>& state) {
  const auto caster = skill.getCaster(state);
  if (!caster) return value;
  for (const auto& raiser : caster->GetIncreaseParamSkills("IncreaseParamRatio", skill.masterSkillID)) {
    // Evaluates the raiser in full, so it can be raised in turn. With value 100, ratios 1.2 and
    // 1.5 and an addition of 10, the result is 190.
    value *= ((*raiser).*param)(state, false);
  }
  for (const auto& raiser : caster->GetIncreaseParamSkills("IncreaseParamFixed", skill.masterSkillID)) {
    value += ((*raiser).*param)(state, false);
  }
  return value;
}

}  // namespace

double Skill::GetParam1(const Ref<BattleSnapShot>& battleStatus, bool forDesc) const {
  // Returns before the guard, since a final value cannot recurse.
  if (Param1Mod == kAlreadyEvaluated) return Param1;
  const SkillNestingGuard guard(masterSkillID);
  const double value = GetParam(battleStatus, GetParam1Base(battleStatus), Param1Mod, Param1ModMax, forDesc);
  const double turnRatio = Param1IsLifeTime ? battleStatus->GetCardSkillTurnRatio() : 1.0;
  // A shortened life time never drops below 1: 3 * 0.25 = 0.75 becomes 1. At a ratio of exactly 1
  // no minimum applies, so a 0 stays 0.
  return turnRatio == 1.0 ? value : std::max(value * turnRatio, 1.0);
}

double Skill::GetParam2(const Ref<BattleSnapShot>& battleStatus, bool forDesc) const {
  if (Param2Mod == kAlreadyEvaluated) return Param2;
  const SkillNestingGuard guard(masterSkillID);
  return GetParam(battleStatus, GetParam2Base(battleStatus), Param2Mod, Param2ModMax, forDesc);
}

double Skill::GetParam1Base(const Ref<BattleSnapShot>& battleStatus) const {
  const double value = RaisedByCaster(*this, Param1, &Skill::GetParam1, battleStatus);
  // Divides after raising, so the caster's fixed additions are scaled down too.
  return GetBooleanExtraParam(battleStatus, "Param1IsFixedStat") ? value / battleStatus->ComfortRatio : value;
}

double Skill::GetParam2Base(const Ref<BattleSnapShot>& battleStatus) const {
  const double value = RaisedByCaster(*this, Param2, &Skill::GetParam2, battleStatus);
  return FixedStat ? value / battleStatus->ComfortRatio : value;
}

bool Skill::RaisesParamsOf(const Dict& extraParams, int masterSkillID) {
  const Value* raised = extraParams.Find("IncreaseParamSkillIDs");
  return raised && raised->AsList().Any([masterSkillID](const Value& id) { return id.As<int>() == masterSkillID; });
}

std::optional<Value> Skill::FindExtraParam(const Ref<BattleSnapShot>& battleStatus, std::string_view key) const {
  const Value* found = ExtraParams.Find(key);
  if (const auto owner = getOwner(battleStatus)) {
    const auto& table = MasterTable::Instance().MasterSkill;
    for (const Ref<SkillMetaData>& slot : owner->SkillMetaDatas.Items()) {
      const MasterSkill& row = *table[slot->MasterSkillID];
      // An overriding row must name this very skill as its target.
      if (row.CardMagic != "OverrideExtraParam" || row.ExtraParams["TargetSkillID"].To<int>() != masterSkillID)
        continue;
      // No early exit: among several overrides holding the key, the last slot wins, and one
      // without it leaves the earlier find in place.
      if (const Value* replacement = row.ExtraParams.Find(key)) found = replacement;
    }
  }
  return found ? std::optional(*found) : std::nullopt;
}

bool Skill::TryGetExtraParam(const Ref<BattleSnapShot>& battleStatus, std::string_view key, Value& data,
                             const Value& defaultData) const {
  const std::optional<Value> found = FindExtraParam(battleStatus, key);
  // Written even when nothing is found, so the caller's old content does not survive.
  data = found.value_or(defaultData);
  return found.has_value();
}

bool Skill::GetBooleanExtraParam(const Ref<BattleSnapShot>& battleStatus, std::string_view key) const {
  const std::optional<Value> found = FindExtraParam(battleStatus, key);
  // A missing key reads as false.
  return found && found->As<bool>();
}
