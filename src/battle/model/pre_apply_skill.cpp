/*
 * Turns a master skill or an ability into a passive effect whose numbers are settled in two
 * stages. The constructors apply weight or level once and store the result in Param1 and Param2.
 * GetParam1 and GetParam2 work from those fields at each call: the caster's other skills raise the
 * value, then a count of startingCards may multiply it, so Caster and startingCards must be filled
 * in before they are read. Do wraps the effect in a Skill and hands it to the game master.
 */
#include "battle/model/pre_apply_skill.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "core/text_util.h"
#include "data/master/extra_ability.h"
#include "data/master/master_card.h"
#include "data/master/master_rune_combination.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"

namespace {

// The weight counts only up to the cap: value 2, cap 5 and weight 8 give 10. The card is touched
// only under these two modifiers, so under others it plays no part.
double ScaledByWeight(double value, std::string_view mod, double cap, const Ref<ICardInfo>& card) {
  return mod == "Extra1" || mod == "Weight" ? value * std::min<double>(cap, card->SnowManWeight()) : value;
}

// A value of 3 at level 4 becomes 12 under the two level modifiers, but 4 under MOD_SET_VALUE,
// where the level replaces the value.
double ScaledByLevel(double value, std::string_view mod, double level) {
  if (mod == "MOD_USER_LEVEL" || mod == "MOD_ITEM_LEVEL") return value * level;
  return mod == "MOD_SET_VALUE" ? level : value;
}

void CopyAbility(const ExtraAbility& ability, PreApplySkill& skill) {
  skill.Target = ability.Target;
  // Decides later whether the Skill made from this effect carries Magic as its UserMagic.
  skill.UserSkill = ability.Target == "User";
  skill.Magic = ability.Magic;
  skill.ActivateTiming = ability.ActivateTiming;
  skill.ExtraParam = ability.ExtraParam;
  skill.Param1 = ability.Param1;
  skill.Param2 = ability.Param2;
  skill.Param1Mod = ability.Param1Mod;
  skill.Param2Mod = ability.Param2Mod;
  skill.ShowIcon = ability.ShowIcon;
}

// The caster's other skills first scale the value, then add to it.
double RaisedByCaster(const PreApplySkill& skill, double value, double (MasterSkill::*param)(int, int) const) {
  // GetIncreaseParamSkills reads through Caster, so an effect without one must leave here; an
  // ability has no master skill id that a raiser could name.
  if (!skill.Caster || skill.CausedMasterSkillID == -1) return value;
  const auto raisers = skill.GetIncreaseParamSkills();
  const auto amountOf = [&](const Ref<MasterSkill>& raiser) {
    return ((*raiser).*param)(skill.GetSkillLevel(raiser), skill.GetBTAddSkillLevel(raiser));
  };
  // Two passes keep the result independent of the order of the raisers: 10 with a ratio of 1.5 and
  // a fixed 3 gives 18, never 19.5.
  for (const auto& raiser : raisers) {
    if (raiser->CardMagic.starts_with("IncreaseParamRatio")) value *= amountOf(raiser);
  }
  for (const auto& raiser : raisers) {
    if (raiser->CardMagic.starts_with("IncreaseParamFixed")) value += amountOf(raiser);
  }
  return value;
}

}  // namespace

PreApplySkill::PreApplySkill(const Ref<MasterSkill>& msi, int level, const Ref<ICardInfo>& card, int btAddSkillLv)
    : CausedMasterSkillID(msi->ID),
      IconFullName(msi->IconFullName),
      level(level),
      Magic(msi->CardMagic),  // for a user skill too
      Param1(ScaledByWeight(msi->GetParam1(level, btAddSkillLv), msi->Param1Mod, msi->Param1ModMax, card)),
      Param2(ScaledByWeight(msi->GetParam2(level, btAddSkillLv), msi->Param2Mod, msi->Param2ModMax, card)),
      Param1Mod(msi->Param1Mod),
      Param2Mod(msi->Param2Mod),
      Caster(card),
      UserSkill(msi->UserMagic != "None") {}

PreApplySkill::PreApplySkill(const Ref<ExtraAbility>& abil, int level, const Ref<MasterRuneCombination>& combination)
    : Name(combination->Name),
      ActivateEff(combination->RuneBoardActParticle),
      Tier(combination->Tier),
      From(ESkillFrom::Rune) {
  CopyAbility(*abil, *this);
  // Only MOD_USER_LEVEL scales here; under another modifier the ability's number stays as copied.
  if (Param1Mod == "MOD_USER_LEVEL") Param1 *= level;
  if (Param2Mod == "MOD_USER_LEVEL") Param2 *= level;
}

PreApplySkill::PreApplySkill(const Ref<ExtraAbility>& abil, double level, std::string name, ESkillFrom from)
    : Name(std::move(name)), From(from) {
  // Must come first: it overwrites both parameters and their modifiers, which the next two lines
  // read.
  CopyAbility(*abil, *this);
  Param1 = ScaledByLevel(Param1, Param1Mod, level);
  Param2 = ScaledByLevel(Param2, Param2Mod, level);
}

double PreApplySkill::GetParam1() const {
  return GetParam(RaisedByCaster(*this, Param1, &MasterSkill::GetParam1), Param1Mod);
}

double PreApplySkill::GetParam2() const {
  return GetParam(RaisedByCaster(*this, Param2, &MasterSkill::GetParam2), Param2Mod);
}

// The card type follows the colon in the modifier. With value 2 and three starting cards of that
// type the result is 6; with none it is 0.
double PreApplySkill::GetParam(double value, const std::string& mod) const {
  if (!mod.starts_with("CARD_COUNT_TYPE")) return value;
  return value * startingCards.Count([&mod](const Ref<ICardInfo>& card) {
    // A card without a master row is not counted.
    const auto row = MasterTable::Instance().MasterCard.GetOr(card->GetMasterCardID());
    return row && row->Type == Text::Split(mod, ':')[1];
  });
}

// Reads the master row at CausedMasterSkillID, so it is of use only to an effect made from a
// master skill.
Value PreApplySkill::GetExtraParam(const std::string& name) const {
  return MasterTable::Instance().MasterSkill[CausedMasterSkillID]->ExtraParams[name];
}

// Gathers sub-skills as well as the caster's own skills, then keeps those whose extra parameters
// name this effect's master skill. Caster must be set.
List<Ref<MasterSkill>> PreApplySkill::GetIncreaseParamSkills() const {
  const auto own = Caster->MasterSkills();
  List<Ref<MasterSkill>> candidates;
  for (const auto& skill : own) candidates.AddRange(skill->GetSubSkills());
  candidates.AddRange(own);
  return candidates.Where(
      [this](const Ref<MasterSkill>& skill) { return Skill::RaisesParamsOf(skill->ExtraParams, CausedMasterSkillID); });
}

// A sub-skill has no slot of its own: it resolves to the first slot whose skill lists its id, and
// so takes that skill's levels.
int PreApplySkill::GetSkillIndex(const Ref<MasterSkill>& targetMS) const {
  return Caster->MasterSkills().FindIndex([&targetMS](const Ref<MasterSkill>& skill) {
    return skill == targetMS || skill->SubSkillIDs.Contains(targetMS->ID);
  });
}

int PreApplySkill::GetSkillLevel(const Ref<MasterSkill>& targetMS) const {
  const int slot = GetSkillIndex(targetMS);
  // A skill found in no slot counts as level 0.
  return slot < 0 ? 0 : Caster->GetSkillLevel(slot);
}

int PreApplySkill::GetBTAddSkillLevel(const Ref<MasterSkill>& targetMS) const {
  const int slot = GetSkillIndex(targetMS);
  return slot < 0 ? 0 : Caster->GetBTSkillLevel(slot);
}

Ref<GameMessage> PreApplySkill::Do(GameMaster& master) {
  const bool fromRune = From == ESkillFrom::Rune;
  auto message = New<GameMessage>(master, fromRune ? MessageType::RuneSkill : MessageType::General);
  message->Set("Effect", ActivateEff)->Set("SkillName", Name);
  // Leaves with the effect and name already on the message, but with no magic applied.
  if (Magic == "HardCode") return message;  // the engine itself carries these out

  // Adds its messages and marks the artifact bag as used, then goes on to ApplyUserMagic like
  // other effects.
  if (fromRune && Magic == "AddArtifact") {
    message->Add(master, MessageType::AddArtifactByRune)->Numbers(ToInt32(Param1));
    master.User()->UseArtifactBag = true;
    message->Add(master, MessageType::UseArtifactBag);
  }
  master.ApplyUserMagic(New<Skill>(master.battleStatus, Ref<PreApplySkill>(this)), message);
  return message;
}
