/*
 * Carries out the skill effects that touch the battle as a whole: it passes turns, adds rule
 * components and changes the score. Each score word maps to a small function that returns a gain
 * or nothing, and MSScore applies the gain in one place. The same table supplies the words that
 * MonsterVocabulary reports, so a new word needs one entry.
 */
#include "battle/rules/monsters/extensions/rule_extensions.h"

#include "battle/model/battle_model.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/rules/monsters/monster_vocabulary.h"
#include "battle/rules/monsters/skill_cast.h"
#include "battle/rules/rule_steps.h"

namespace {

// What a score word adds to the score, or nothing when it does not apply.
using ScoreGain = std::optional<int64_t> (*)(const SkillCast& cast, int64_t flatScore);

int64_t LostHP(const SkillCast& cast) { return cast.caster->health - cast.caster->CurrentHP; }

std::optional<int64_t> IfPositive(int64_t gain) { return gain > 0 ? std::optional(gain) : std::nullopt; }

// A missing message gives nothing, while a message with an amount of 0 gives a gain of 0, which
// still sends a score update.
std::optional<int64_t> AmountOf(const Ref<GameMessage>& message, RuleValue key) {
  return message ? std::optional(message->Get(key)) : std::nullopt;
}

const Map<std::string, ScoreGain>& ScoreGains() {
  // The Renew word lifts the score up to the lost hit points: with 1000 health, 400 left and a
  // score of 450, it adds 150. The plain word adds the full 600 on each cast.
  static const Map<std::string, ScoreGain> gains = {
      {"LostHPToScoreRenew",
       [](const SkillCast& cast, int64_t) { return IfPositive(LostHP(cast) - cast.Battle()->Score); }},
      {"LostHPToScore", [](const SkillCast& cast, int64_t) { return IfPositive(LostHP(cast)); }},
      {"DamageToScore",
       [](const SkillCast& cast, int64_t) {
         return AmountOf(GameMaster::GetDamageMsg(cast.context, cast.caster->ID), RuleValue::Damage);
       }},
      {"AddScore", [](const SkillCast&, int64_t flatScore) { return std::optional(flatScore); }},
      {"RecoverHPToScore",
       [](const SkillCast& cast, int64_t) {
         return AmountOf(GameMaster::GetMonsterRecoverHPMsg(cast.context, cast.caster->ID), RuleValue::RealRecover);
       }},
  };
  return gains;
}

}  // namespace

void MSFastForward::Do(const SkillCast& cast) {
  for (int i = 0; i < Turn; ++i) {
    // Asked before each turn, since the player may die in one of the turns passed.
    if (!cast.User()->Dead) cast.Append(cast.master.ProceedTurn(true));
  }
}

void MSAddExtraComponent::Do(const SkillCast& cast) {
  const Ref<DungeonInfo> dungeon = cast.Battle()->DungeonInfo;
  const Ref<StageInfo> stage = cast.Stage();
  // "Stage" without a current stage adds nothing; it does not fall back to the dungeon.
  const bool toStage = AddTo == "Stage" && stage;
  if (!toStage && AddTo != "Dungeon") return;

  List<Ref<ExtraComponent>>& rules = toStage ? stage->ExtraComponents : dungeon->ExtraComponents;
  // Looks at the chosen list alone, so a type held by the dungeon can still be added to the stage.
  if (HasComponent(rules, EcType)) return;
  const auto component = ExtraComponent::CreateExtraComponent(cast.Battle(), EcType, param1, param2, LifeTime);
  // The component starts before it joins the list, so nothing that OnStart sets off finds it there
  // yet.
  cast.Append(component->OnStart(cast.master));
  rules.Add(component);
}

void MSScore::Do(const SkillCast& cast) {
  const ScoreGain* gainOf = ScoreGains().Find(ScoreType);
  const std::optional<int64_t> gain = gainOf ? (*gainOf)(cast, Score) : std::nullopt;
  if (!gain) return;
  cast.Battle()->Score += *gain;
  // Sends the new total, not the gain.
  cast.Emit(MessageType::ScoreUpdate)->Set("Score", cast.Battle()->Score);
}

List<std::string> MonsterVocabulary::ScoreWords() { return ScoreGains().Keys(); }
