// Monsters that join a running stage, and the mine's escalation.

#include "battle/engine/engine_support.h"
#include "core/math_util.h"
#include "core/text_util.h"
#include "data/master/master_mine.h"
#include "data/master/master_red_dragon.h"

using namespace EngineSupport;

namespace {

// The first ids are kept: with two places free, a list of four loses its last two. Only living
// monsters take up a place.
List<int> CapToFreePlaces(const GameMaster& engine, const List<int>& masterMonsterIDs) {
  return masterMonsterIDs.Take(GameMaster::MAX_MONSTER_COUNT - engine.CurrentStage()->GetLivingMonsterCnt());
}

// Param2 monsters: the one that Param1 names, or for -1 a draw from ArrayParam for each.
List<int> ListedSummons(BattleSnapShot& state, const MasterMonsterSkill& skill) {
  List<int> ids;
  for (int i = 0; i < ToInt32(skill.Param2); ++i) {
    // Each pass draws anew, so one id can come up several times. With -1 and an empty ArrayParam
    // the list stays empty, and nothing is summoned.
    if (ToInt32(skill.Param1) != -1) {
      ids.Add(ToInt32(skill.Param1));
    } else if (!skill.ArrayParam.Empty()) {
      ids.Add(ToInt32(state.PickRandom(skill.ArrayParam)));
    }
  }
  return ids;
}

Ref<MasterMonsterGroup> PickGroup(BattleSnapShot& state, const std::string& type) {
  const auto groups = MasterTable::Instance().MasterMonsterGroup.Where([&](const auto& g) { return g->Type == type; });
  // Without a group of that type the result is null and no random number is drawn; callers have to
  // test for it.
  return groups.Empty() ? nullptr : state.PickRandom(groups);
}

// The row depends on how often the stone has regenerated, and there may be none: both callers stop
// on null.
Ref<MasterMineStage> MineStageOf(const BattleSnapShot& state, const MonsterInfo& stone) {
  return MasterTable::Instance().GetMasterMineStage(state.GetIntModID(), stone.regenCount);
}

// 1, 2, 3, 5, 8 ... with each regeneration of the stone.
double MineGrowth(const BattleSnapShot& state, int regenCount) {
  // A stone that has regenerated three times gives 5 before the division; a higher ComfortRatio
  // slows the growth.
  return Util::Fibonacci(regenCount + 2) / state.ComfortRatio;
}

}  // namespace

// Debuffs come before the monster joins the list, and an index past the end is cut to the end.
// Appear is not raised here: each caller does it, at the time that suits its own message.
void GameMaster::OnMonsterSummoned(const Ref<StageInfo>& stage, int index, const Ref<MonsterInfo>& mi) {
  stage->ApplyStageDebuffToMonster(battleStatus, mi);
  stage->Admit(std::min(index, stage->Monsters.Count()), mi);
}

Ref<GameMessage> GameMaster::AddMonsters(const List<Ref<MonsterInfo>>& monsters, int insertPos) {
  const auto message = NewMessage(MessageType::Summon);
  const auto stage = CurrentStage();
  // Going backwards keeps the given order at a fixed place within the list: A, B and C for place 1
  // go in as C, B, A, each pushing the last one right, and stand as A, B, C.
  for (int i = monsters.Count() - 1; i >= 0; --i) {
    // The debuffs may draw, and they do so before the place is drawn.
    stage->ApplyStageDebuffToMonster(battleStatus, monsters[i]);
    const int count = stage->Monsters.Count();
    // The upper bound is exclusive, so with three monsters the draw gives 0 to 3, where 3 is
    // behind the last one.
    const int index = insertPos == -1 ? RandomRange(0, count + 1) : insertPos;
    stage->Admit(std::min(index, count), monsters[i]);
  }
  message->ShowAll("Summoned", monsters)->Set("Order", GetMonsterOrder());
  // Appear waits until all have joined and the order has been recorded, so an event finds the
  // whole group in place.
  for (const auto& monster : monsters) OnMonsterEvent(monster, MonsterEvent::Appear, message);
  return message;
}

void GameMaster::SummonByMonster(const Ref<GameMessage>& parent, const Ref<MonsterInfo>& summoner,
                                 const Ref<MasterMonsterSkill>& skill, SummonType summonType) {
  double attackDelta = summoner->AttackDelta;
  // A raid boss passes its attack delta on for health too; its own health delta is not used for
  // the monsters it calls.
  double healthDelta = summoner->RaidBoss ? summoner->AttackDelta : summoner->HealthDelta;
  List<int> ids;
  if (Util::IsNullOrEmptyOrNone(skill->StringParam)) {
    ids = ListedSummons(*battleStatus, *skill);
  } else if (skill->StringParam == "CurRedDragonMonsterGroup") {
    const auto dragon = MasterTable::Instance().MasterRedDragon[battleStatus->redDragonID];
    if (const auto group = PickGroup(*battleStatus, dragon->MonsterGroupType)) {
      ids = group->Monsters;
      // Here the group's score sets the strength, and the summoner's deltas are dropped. In the
      // other branches they stay.
      attackDelta = healthDelta = CalcDelta(group->GroupScore, dragon->TargetScore);
    }
  } else if (const auto group = PickGroup(*battleStatus, skill->StringParam)) {
    ids = group->Monsters;
  }
  // The cut comes after the draws, so the number of random draws does not depend on how many
  // places are free.
  ids = CapToFreePlaces(*this, ids);
  if (!ids.Empty()) SummonByMonster(parent, summoner->ID, ids, skill->ID, summonType, healthDelta, attackDelta);
}

// Callers must have cut the list to the free places, as no limit is checked here. Unlike in
// AddMonsters, each monster raises Appear before the next is generated, so the stage may change
// between two passes.
void GameMaster::SummonByMonster(const Ref<GameMessage>& parent, int summonerID, const List<int>& masterMonsterIDs,
                                 int skillID, SummonType summonType, double healthDelta, double attackDelta,
                                 int atbOverride) {
  const auto message = NewMessage(MessageType::SummonByMonster);
  const auto stage = CurrentStage();
  List<Ref<MonsterInfo>> summoned;
  for (int masterID : masterMonsterIDs) {
    const auto monster = New<MonsterInfo>();
    monster->Generate(battleStatus, masterID, healthDelta, attackDelta);
    monster->SummonBy = summonerID;
    // With -1 the monster keeps the attribute that Generate gave it.
    if (atbOverride != -1) monster->atb = static_cast<CardAttribute>(atbOverride);
    // Left and right of the summoner by turns, each next to it.
    const int summonerIndex = stage->Monsters.FindIndex([&](const auto& mi) { return mi->ID == summonerID; });
    // The summoner's index is looked up on each pass because a monster placed on its left moves
    // it. For S alone: A goes to 0, giving A S; B to 1 + 1, giving A S B; C to 1 + 0, giving A C S
    // B.
    OnMonsterSummoned(stage, summonerIndex + summoned.Count() % 2, monster);
    summoned.Add(monster);
    OnMonsterEvent(monster, MonsterEvent::Appear, message);
  }
  message->ShowAll("Summoned", summoned)->Set("Order", GetMonsterOrder())->Set("SummonType", summonType);
  parent->Add(message->Set("CausedSkillID", skillID)->Set("Summoner", summonerID));
}

Ref<GameMessage> GameMaster::SummonMonster(const Ref<Skill>& skill) {
  const auto stage = CurrentStage();
  if (!stage) return nullptr;  // some modes shuffle, and so fire skills, before the first stage
  const int freePlaces = MAX_MONSTER_COUNT - stage->Monsters.Count(&MonsterInfo::IsLiving);
  // The count may be a fraction, and the loop below then rounds it up: 2.5 gives three monsters.
  // The limit is a whole number, so rounding cannot exceed the free places.
  const double count = std::min<double>(freePlaces, skill->GetParam1(battleStatus));
  if (count <= 0) return nullptr;

  const auto message = NewMessage(MessageType::SummonMonster);
  List<Ref<MonsterInfo>> summoned;
  while (summoned.Count() < count) {
    const auto monster = New<MonsterInfo>();
    monster->Generate(battleStatus, skill->ExtraParams["SummonMonsterID"].To<int>(), 1.0, 1.0);
    monster->SummonByCard = true;
    monster->SummonBy = skill->OwnerCardID;
    OnMonsterSummoned(stage, RandomRange(0, stage->Monsters.Count() + 1), monster);
    summoned.Add(monster);
  }
  message->ShowAll("Summoned", summoned)->Set("Order", GetMonsterOrder());
  message->Set("SummonType", SummonType::Call)->Set("SummonEff", skill->ExtraParticle.str());
  // Raised only after the loop, so no event can take a place while the counted monsters are still
  // joining.
  for (const auto& monster : summoned) OnMonsterEvent(monster, MonsterEvent::Appear, message);
  return message;
}

Ref<GameMessage> GameMaster::SealMonster(const Ref<Skill>& skill, const Ref<MonsterInfo>& mi) {
  const auto message = NewMessage(MessageType::SealMonster)->Numbers(skill->masterSkillID);
  message->Set("SealedMonsterID", mi->ID);
  const auto stage = CurrentStage();
  // The monster has to stand in the current stage's list: its index picks both the entry to take
  // out and the place where the seal goes in.
  const int index = stage->Monsters.IndexOf(mi);
  stage->SealedMonsters.Add(stage->Monsters.RemoveAt(index));

  const auto seal = New<MonsterInfo>();
  seal->Generate(battleStatus, skill->ExtraParams["SealMonsterID"].To<int>(), mi->AttackDelta, mi->AttackDelta);
  seal->SummonByCard = true;
  seal->SummonBy = mi->ID;
  OnMonsterSummoned(stage, index, seal);
  OnMonsterEvent(seal, MonsterEvent::Appear, message);
  if (battleStatus->firstTargetID == mi->ID) ResetFirstTarget(message);
  // The two now point at each other: the seal's SummonBy holds the sealed monster's id, and
  // SealdBy the seal's. It is set after the Appear event, which therefore runs without this link.
  mi->SealdBy = seal->ID;
  return message->Show("Summoned", seal)->Set("Order", GetMonsterOrder());
}

double GameMaster::CalcDelta(int64_t stageScore, int64_t targetScore) {
  // The root splits the ratio between health and attack, which both get this delta: a target of
  // 400 against a group of 100 gives 2 for each, so their product grows fourfold. A ratio of 2
  // gives 1.41.
  return RoundHalfAway(std::sqrt(static_cast<double>(targetScore) / static_cast<double>(stageScore)), 2);
}

// A stone comes back for as long as its drop table has something for a later regeneration.
void GameMaster::Regen(const Ref<MonsterInfo>& mi, const Ref<MasterMonsterSkill>&, const Ref<GameMessage>& parent) {
  // If the highest MineHardCode is 3, the stone returns at counts 0, 1 and 2, and stays away at 3.
  if (!mi->DropInfos.Any([&](const auto& rule) { return rule->MineHardCode > mi->regenCount; })) return;
  // The growth is that of the new count, which is raised only below: the first return goes from 0
  // to 1 and uses 2, before ComfortRatio.
  const double delta = MineGrowth(*battleStatus, mi->regenCount + 1);
  mi->SetDelta(delta, delta);
  mi->regenCount += 1;
  parent->Add(*this, MessageType::Regen)->Show("MonsterInfo", mi);
}

void GameMaster::SummonForMine(const Ref<MonsterInfo>& stone, const Ref<MasterMonsterSkill>& skill,
                               const Ref<GameMessage>& parent) {
  const auto mineStage = MineStageOf(*battleStatus, *stone);
  // One summoning for each regeneration: at regenCount 2 and mineSummonCount 1 it goes ahead, and
  // the next call finds 2 and 2 and stops. A stone that has never regenerated summons nothing.
  if (!mineStage || stone->mineSummonCount >= stone->regenCount) return;

  List<int> ids;
  for (int i = 0; i < ToInt32(skill->Param1); ++i) ids.Add(battleStatus->PickRandom(mineStage->MonsterList));
  ids = CapToFreePlaces(*this, ids);
  // Marked before the test for an empty list, so a summoning that finds no free place is used up
  // and not made up for later.
  stone->mineSummonCount = stone->regenCount;
  if (ids.Empty()) return;

  const auto mine = MasterTable::Instance().MasterMine[battleStatus->GetIntModID()];
  const double growth = MineGrowth(*battleStatus, stone->regenCount);
  SummonByMonster(parent, stone->ID, ids, skill->ID, SummonType::Call, growth * mine->HthDelta, growth * mine->AtkDelta,
                  static_cast<int>(stone->GetAtb()));
}

void GameMaster::StatUpForMine(const Ref<MonsterInfo>& stone, const Ref<MasterMonsterSkill>& skill,
                               const Ref<GameMessage>& parent) {
  // The row itself is not needed here; its existence decides whether this regeneration strengthens
  // anything.
  if (!MineStageOf(*battleStatus, *stone)) return;

  const auto mine = MasterTable::Instance().MasterMine[battleStatus->GetIntModID()];
  const double growth = MineGrowth(*battleStatus, stone->regenCount);
  List<Ref<MonsterInfo>> changed;
  for (const auto& monster : CurrentStage()->Monsters) {
    if (monster == stone || monster->HpBelowZero()) continue;
    // Only monsters for which AdjustDelta reports a change are listed, as clones, so that the
    // message keeps their values of this moment. It is sent even when the list is empty.
    if (monster->AdjustDelta(growth * mine->HthDelta, growth * mine->AtkDelta)) changed.Add(Clone(monster));
  }
  parent->Add(*this, MessageType::StatUpForMine)->Set("ChangeMonsters", changed)->Set("Particle", skill->Particle2);
}
