/*
 * Builds a battle's Skill either from a master row or from a pre-applied effect, and resolves its
 * owner, caster and row by id afterwards. The row constructor copies the settings, picks the
 * parameters for the level, reads the steps, then takes an id and ties the skill to its card. A
 * row that names a child skill builds it last by the same constructor, so a chain of rows becomes
 * a chain of skills. A matching card skin puts an illustration step ahead of the row's own steps.
 */
#include "battle/model/battle_model.h"
#include "battle/model/card_skill_eff.h"
#include "battle/model/skill/nesting_guard.h"
#include "battle/rules/components/extra_component.h"
#include "core/json_binding.h"
#include "data/master/master_card_skin.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"

namespace {

// The settings that a skill takes over from its row under the same names. The texts and extra parameters are the
// row's pooled ones.
void CopySettings(const MasterSkill& row, Skill& skill) {
  // A setting added to both types must be copied here too, or the skill keeps its default. Param1
  // and Param2 are left to the constructor because they depend on the level.
  const MasterSkill::SkillTexts& texts = row.TextsForSkills();
  skill.CardMagic = texts.CardMagic;
  skill.MonMagic = texts.MonMagic;
  skill.UserMagic = texts.UserMagic;
  skill.DungeonMagic = texts.DungeonMagic;
  skill.ActivateTiming = texts.ActivateTiming;
  skill.MonTarget = texts.MonTarget;
  skill.CardTarget = texts.CardTarget;
  skill.Param1Mod = texts.Param1Mod;
  skill.Param2Mod = texts.Param2Mod;
  skill.Param1ModMax = row.Param1ModMax;
  skill.Param2ModMax = row.Param2ModMax;
  skill.NoAttack = row.NoAttack;
  skill.ReactivateInTurn = row.ReactivateInTurn;
  skill.NoHeal = row.NoHeal;
  skill.ReactivateOnActivated = row.ReactivateOnActivated;
  skill.ReActivateInTurnWithoutCaster = row.ReActivateInTurnWithoutCaster;
  skill.LeaderSkill = row.LeaderSkill;
  skill.FixedStat = row.FixedStat;
  skill.Param1IsLifeTime = row.Param1IsLifeTime;
  skill.ActivateOrder = row.ActivateOrder;
  skill.Particle = texts.Particle;
  skill.ParticlePivot = texts.ParticlePivot;
  skill.AttackParticle = texts.AttackParticle;
  skill.ExtraParticle = texts.ExtraParticle;
  skill.IconFullName = texts.IconFullName;
  skill.Desc = texts.Desc;
  skill.Name = texts.Name;
  skill.Motion = texts.Motion;
  skill.MotionStartDelay = row.MotionStartDelay;
  skill.WaitTime = row.WaitTime;
  skill.DelayAfterAttackParticle = row.DelayAfterAttackParticle;
  skill.ExtraParams = texts.ExtraParams;
}

// A level beyond the list gets the first value, not the last: data relies on it for skills with a single value.
double ParamAtLevel(const List<double>& byLevel, int level, double perBreakthrough, int btSkillLevel) {
  // Levels count from 1. With values 10 and 12, level 2 gives 12 and level 5 falls back to 10. A
  // step of 3 per breakthrough at breakthrough level 2 then adds 6, so level 2 ends at 18.
  const double value = byLevel.GetOr(level - 1, byLevel.GetOr(0));
  return perBreakthrough != 0 && btSkillLevel >= 1 ? value + perBreakthrough * btSkillLevel : value;
}

List<Ref<CardSkillEff>> ReadSteps(const List<Value>& steps) {
  return steps.Select([](const Value& step) { return Util::ToObject<CardSkillEff>(step); });
}

// The master card that a transformed card turns back into; -1 for any other card.
int UntransformedCardID(const CardInfoInBattle& card) {
  for (const auto& slot : card.SkillMetaDatas) {
    // A slot below level 1 is passed over, so its sub-skills cannot name a card.
    if (slot->Level < 1) continue;
    for (const int subSkillID : slot->GetMasterSkill()->SubSkillIDs) {
      const Ref<MasterSkill> subSkill = MasterTable::Instance().MasterSkill[subSkillID];
      if (subSkill->CardMagic != "Untransform" || !subSkill->ExtraParams.Contains("UntransformCardID")) continue;
      const int cardID = subSkill->ExtraParams["UntransformCardID"].To<int>();
      if (cardID != -1) return cardID;
      // Ends only the search of this slot's sub-skills; the next slot is still looked at.
      break;
    }
  }
  return -1;
}

}  // namespace

Skill::Skill(const Ref<BattleSnapShot>& battleStatus, const Ref<MasterSkill>& row, const Ref<CardInfoInBattle>& card,
             int level, bool copied, int btSkillLevel)
    : masterSkillID(row->ID), level(level), btSkillLevel(btSkillLevel), Copied(copied) {
  CopySettings(*row, *this);
  Param1 = ParamAtLevel(row->Param1, level, row->BTIncParam1, btSkillLevel);
  Param2 = ParamAtLevel(row->Param2, level, row->BTIncParam2, btSkillLevel);
  // Cloned so that the skill has a component of its own instead of sharing the row's with other
  // skills.
  if (row->ExtraComponent) ExtraComponent = ::Clone(row->ExtraComponent);
  PreEffs = ReadSteps(row->PreEffs);
  PostEffs = ReadSteps(row->PostEffs);
  // Taken before the child is built below, which takes its own id: moving this line would change
  // the order in which the two draw from the battle.
  ID = battleStatus->GetNextID();
  // Without a card the owner and caster ids stay 0 and no skin is looked at.
  if (card) {
    CasterCardMasterID = card->MasterCardID;
    OwnerCardID = CasterCardID = card->ID;
    // Needs CasterCardMasterID, which it compares with the skin's card, and must follow the
    // reading of PreEffs, since that assignment would wipe out the step inserted here.
    AddCardSkinPreEff(card);
  }
  if (row->ChildSkill > 0) {
    // Lives until the child is complete, so it stays in force while the child builds children of
    // its own.
    const SkillNestingGuard guard(masterSkillID);
    const Ref<MasterSkill> childRow = MasterTable::Instance().MasterSkill[row->ChildSkill];
    childSkill = New<Skill>(battleStatus, childRow, card, level, copied, btSkillLevel);
  }
}

// Belongs to no card, so all three card ids are EMPTY_ID, and masterSkillID stays 0. Param1 and
// Param2 are taken as stored, without what the effect's GetParam1 and GetParam2 would add.
// UserMagic is filled only when UserSkill is set.
Skill::Skill(const Ref<BattleSnapShot>& battleStatus, const Ref<PreApplySkill>& preApplySkill)
    : ID(battleStatus->GetNextID()),
      level(preApplySkill->level),
      OwnerCardID(EMPTY_ID),
      CasterCardID(EMPTY_ID),
      CasterCardMasterID(EMPTY_ID),
      UserMagic(preApplySkill->UserSkill ? preApplySkill->Magic : ""),
      ActivateTiming(preApplySkill->ActivateTiming),
      Param1Mod(preApplySkill->Param1Mod),
      Param2Mod(preApplySkill->Param2Mod),
      Param1(preApplySkill->Param1),
      Param2(preApplySkill->Param2),
      ActivateOrder(preApplySkill->ActivateOrder),
      IconFullName(preApplySkill->IconFullName),
      Name(preApplySkill->Name) {}

Ref<CardInfoInBattle> Skill::getCaster(const Ref<BattleSnapShot>& battleStatus) const {
  return battleStatus->GetBCB(CasterCardID);
}

Ref<CardInfoInBattle> Skill::getOwner(const Ref<BattleSnapShot>& battleStatus) const {
  return battleStatus->GetBCB(OwnerCardID);
}

Ref<MasterSkill> Skill::GetMasterSkill() const { return MasterTable::Instance().MasterSkill[masterSkillID]; }

int Skill::MakeUID(int masterSkillID, int casterCardID) {
  // Skill 7 cast by card 3 gives 300007. The product is made in 64 bits, so a large card id
  // overflows nothing before the wrap. Skill ids from 100000 up would run into the next card's
  // range.
  return WrapToInt32(masterSkillID + int64_t{casterCardID} * 100000);
}

bool Skill::IsMonTargetWideArea() const { return MonTarget == "All" || MonTarget == "TargetLeftRight"; }

void Skill::AddCardSkinPreEff(const Ref<CardInfoInBattle>& card) {
  const auto skin = card->GetMasterCardSkin(false);
  // A child skill is checked under its own id, so a skin may list a parent, its child or both.
  if (!skin || !skin->IllustrationSkills.Contains(masterSkillID)) return;
  // A transformed card has another master id than the card its skin belongs to, so the card it
  // turns back into is accepted as well.
  if (skin->CardID == CasterCardMasterID || skin->CardID == UntransformedCardID(*card)) {
    PreEffs.Insert(0, New<CSE_ShowIllustration>());
  }
}
