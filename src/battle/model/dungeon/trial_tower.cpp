/*
 * Builds a trial tower battle from master data: one stage for each floor row of the tower's type,
 * made harder by a debuff row that the tower's debuff type and the player's debuff level select
 * together. That one row scales the monsters, may give them stun resistance, cuts the player's
 * hand and swaps and adds nightmare cards. The work changes both the dungeon and the battle state.
 * Its order matters, since the cards draw from the battle's random numbers and use up its card
 * indices.
 */
#include "battle/model/dungeon/generation.h"
#include "battle/rules/monsters/extensions/stat_extensions.h"
#include "battle/rules/monsters/monster_conditions.h"
#include "core/enum_util.h"
#include "data/master/master_trial_tower.h"
#include "data/player/user_info.h"

using namespace DungeonGeneration;

namespace {

constexpr int kNightmareCard = 556;

// Pairs a condition with an effect: when the monster appears, the stun resistance is applied with
// the given value.
Ref<MonsterSkill> MakeStunResistance(double resistance) {
  auto onAppear = New<MSC_MonsterEvent>();
  onAppear->Event = MonsterEvent::Appear;
  auto resist = New<MSDisturbStun>();
  resist->Value = resistance;
  auto skill = New<MonsterSkill>();
  skill->Name = "MON_SKILL_NAME_STUN_RESIST";
  skill->Desc = "MON_SKILL_DESC_STUN_RESIST";
  skill->Cndt = onAppear;
  skill->Do = resist;
  return skill;
}

void AddFloors(DungeonInfo& dungeon, const Ref<BattleSnapShot>& battleStatus, const MasterTrialTower& tower,
               double deltaRatio) {
  const auto floors = RowsWhere(MasterTable::Instance().MasterTrialTowerStage,
                                [&](const MasterTrialTowerStage& row) { return row.Type == tower.Type; });
  int monstersSoFar = 0;
  for (int i = 0; i < floors.Count(); ++i) {
    // The floor's growth is added to 1 before it multiplies, so the first floor (i = 0) has none.
    // With a delta of 2, a StageIncDelta of 0.1 and a deltaRatio of 1.5, the third floor gets 2 *
    // 1.2 * 1.5 = 3.6.
    const auto scaled = [&](double delta) {
      return RoundHalfAway(delta * (1 + tower.StageIncDelta * i) * deltaRatio, 2);
    };
    // Attack and health are crossed here, and the tower's tables are tuned to that.
    const auto stage = AddStage(dungeon, battleStatus, floors[i]->Monsters, scaled(floors[i]->AttackDelta),
                                scaled(floors[i]->HealthDelta));
    for (const auto& monster : stage->Monsters) {
      // In a Wild tower the monsters take Fire, Water and Earth in turn, and the count runs on
      // from floor to floor: with two monsters each, the first floor has Fire and Water, the
      // second Earth and Fire.
      monster->atb =
          static_cast<CardAttribute>(tower.Element == "Wild" ? monstersSoFar++ % 3 : Util::GetAtb(tower.Element));
    }
  }
}

void WeakenPlayer(BattleSnapShot& state, const MasterTrialTowerDebuff& debuff) {
  state.CardSkillTurnRatio -= debuff.DecBuffLifetime;
  state.UserHealRaito -= debuff.DecRcv;
  BattleUser& player = *state.User;
  player.HandCount = std::max(0, player.HandCount - debuff.DecHandCnt);
  player.MaxSwapChance = std::max(0, player.MaxSwapChance - debuff.DecMaxSwapChance);
  // Starts from the maximum just lowered, not from the old starting value: a maximum of 10 cut by
  // 3 is 7, and a start cut of 2 then gives 5. The start thus stays within the maximum as long as
  // the cut is not negative.
  player.StartSwapChance = std::max(0, player.MaxSwapChance - debuff.DecStartSwapChance);
}

void AddNightmareCard(BattleSnapShot& state) {
  // The index is advanced for each card, so that several nightmare cards do not share one.
  const auto mock = CardInfo::CreateMockCardInfo(state.cardIndexToClone++, kNightmareCard);
  state.User->ApplyEquipAbilities(mock);
  auto card = New<CardInfoInBattle>(mock);
  card->ApplyComfortRatio(state.ComfortRatio);
  card->Set(&CardInfoInBattle::CardBackID, state.User->CardBackID);
  // Never earth: replays count on this range.
  card->Set(&CardInfoInBattle::attribute, static_cast<CardAttribute>(state.RandomRange(0, 2)));
  // Drawn after the attribute: swapping the two draws would change both results for the same
  // random sequence.
  card->Set(&CardInfoInBattle::job, static_cast<Job>(state.RandomRange(0, JOB_COUNT)));
  state.User->AddCard(card);
}

}  // namespace

void DungeonInfo::GenerateDungeon_TrialTower(const Ref<BattleSnapShot>& battleStatus, const Ref<MasterTrialTower>& row,
                                             const Ref<UserInfo>& user) {
  const MasterTable& tables = MasterTable::Instance();
  battleStatus->LimitSkillGroups.Clear();
  battleStatus->AddLimitSkillGroups(row->LimitSkillGroupList, row->LimitSkillCnts);

  const int grade = user->TrialTowerInfo->DebuffLevel;
  const auto debuff = FindRow(tables.MasterTrialTowerDebuff, [&](const MasterTrialTowerDebuff& candidate) {
    return candidate.Type == row->DebuffType && candidate.Grade == grade;
  });
  // Thrown before the stages are touched, though the skill limits above have been replaced by
  // then.
  if (!debuff) throw KeyError(Format("no trial tower debuff of type {0} and grade {1}", row->DebuffType, grade));

  Stages.Clear();
  // Listed before AddFloors runs, so the skill is in place when the monsters are made.
  if (debuff->StunResist > 0) AdditionalMonSkills.Add(MakeStunResistance(debuff->StunResist));
  AddFloors(*this, battleStatus, *row, debuff->DeltaRatio);
  WeakenPlayer(*battleStatus, *debuff);
  for (int i = 0; i < debuff->InsertNightmareCard; ++i) AddNightmareCard(*battleStatus);
  AddRules(*this, battleStatus,
           RowsWithIDs(tables.MasterTrialTowerBuff, row->Buffs).Select(&MasterTrialTowerBuff::Buff));
  battleStatus->DefualtMonsterShader = "Obrenta/TrialTowerMonsterShader";
  SetBackground(*this, row->Img, row->Effect);
}
