/*
 * Runs a duel in which clearing waves fells inhibitors one after another, and field cards then
 * wear down the nexus until it breaks and the battle is won. Init must come before GameStart,
 * because the deltas and nexus HP it stores are copied into the first monsters and the components.
 * After that, Action handles player input and announces when the turn passes, and OnMyTurn opens
 * the next one. Monsters killed here are announced with PvPMonPass, while those waiting in
 * PvpReservedMonsters are placed during idle processing. The arena and guild variants reuse this
 * flow with their own tuning values.
 */
#include "battle/engine/gm_pvp.h"

#include "battle/engine/engine_support.h"
#include "battle/engine/in_game_popup_box.h"
#include "battle/rules/components/pvp_components.h"
#include "data/master/master_monster.h"

using namespace EngineSupport;

namespace {

// The first is the next to fall.
Ref<PvPInhibitor> StandingInhibitor(const BattleSnapShot& state) {
  // Relies on the order in which AddBaseComponents adds the inhibitors. An empty result means that
  // all have fallen, which callers read as the nexus being open to attack.
  return OfKind<PvPInhibitor>(state.DungeonInfo->ExtraComponents).Find([](const auto& inhibitor) {
    return inhibitor->GetState() != UpdateState::End;
  });
}

Ref<PvPNexus> StandingNexus(const BattleSnapShot& state) {
  // A nexus at 0 is no longer found, so code that has just emptied it must keep using the Ref it
  // already holds.
  return OfKind<PvPNexus>(state.DungeonInfo->ExtraComponents).Find([](const auto& nexus) { return nexus->Param1 > 0; });
}

bool IsChoosingWave(const BattleSnapShot& state) {
  return state.currentPopupBox && state.currentPopupBox->Type == "NextMonsterPopup";
}

// The monsters that an arriving one is placed by.
List<Ref<MonsterInfo>> ArrivalAnchors(const GameMaster& engine) {
  // The shadows are left out where any monster is solid; among shadows alone, every one.
  List<Ref<MonsterInfo>> anchors = engine.UntreatedMonsters();
  if (anchors.Any([](const Ref<MonsterInfo>& monster) { return !monster->pvpShadow; })) {
    std::erase_if(anchors.Items(), [](const Ref<MonsterInfo>& monster) { return monster->pvpShadow; });
  }
  return anchors;
}

// After a travel in time the player is not asked again.
void ChooseFirstWave(GameMaster& engine, const Ref<GameMessage>& root) {
  const auto box = engine.battleStatus->currentPopupBox;
  bool close = false;
  // Answers the open box with choice 0, as if the player had picked it. The close flag is ignored
  // because the box is closed here in any case.
  root->Add(box->OnMessage(engine, New<UserAction>("NextMonsterSelect", 0, box->ID), close));
  root->Add(box->OnClose(engine));
  engine.battleStatus->currentPopupBox = nullptr;
}

}  // namespace

// Stores values that later steps copy, so calling it after GameStart would leave existing monsters
// and components on the old numbers.
void GMPvP::Init(double avgStatScore, bool firstTurn, int incNexusHP) {
  const auto tuning = MasterTable::Const();
  mobAttackDelta = tuning->PvPAttackDelta * avgStatScore;
  mobHealthDelta = tuning->PvPHealthDelta * avgStatScore;
  mobLevelUpIncAtk = tuning->PvPLevelUpIncAtk;
  mobLevelUpIncDef = tuning->PvPLevelUpIncDef;
  startNexusHP = incNexusHP + tuning->PvPNexusHP;

  // The ratio part alone is rounded down, then the second player's bonus is added whole. With a
  // ratio of 0.5, a maximum of 5 and a bonus of 1, the first player starts with 2 and the second
  // with 3.
  const int swapChances = FloorToInt(tuning->PvPStartSwapChanceRatio * User()->MaxSwapChance) +
                          (firstTurn ? 0 : tuning->PvPAddLastPlayerStartSwapChance);
  User()->StartSwapChance = swapChances;
  // Time travel replays from the starting state, which must begin with the same number.
  if (battleOrigin) battleOrigin->User->StartSwapChance = swapChances;
  if (startOfPlay) startOfPlay->User->StartSwapChance = swapChances;
}

void GMPvP::InitPvPExtraComponents() {
  const auto tuning = MasterTable::Const();
  AddBaseComponents({.inhibitorCnt = tuning->PvPInhiCnt,
                     .mulliganCnt = tuning->PvPNextMonsterMulliganCnt,
                     .mulliganEach = tuning->PvPNextMonsterMulliganEach,
                     .candidateCnt = tuning->PvPNextMonsterCandidateCnt});
}

// Expects the deltas and startNexusHP to be set already. IDs are handed out in the order of
// adding, so moving a component also changes its IDInBattle.
void GMPvP::AddBaseComponents(const BaseLayout& layout) {
  const auto add = [&](const Ref<ExtraComponent>& component) {
    component->IDInBattle = battleStatus->GetNextID();
    battleStatus->DungeonInfo->ExtraComponents.Add(component);
  };
  const auto mulligans = New<PvPNextMonsterMulligan>();
  mulligans->Param1 = layout.mulliganCnt;
  add(mulligans);
  // Counts down because the first one added is the first to fall. A count of 3 gives MobLevelUp 3,
  // 2, 1 with Param1 2, 1, 0, so Param1 is the number of inhibitors left after this one. A count
  // of 0 adds none and the nexus is open from the start.
  for (int level = layout.inhibitorCnt; level >= 1; --level) {
    const auto inhibitor = New<PvPInhibitor>();
    inhibitor->MobLevelUp = level;
    inhibitor->Param1 = level - 1;
    inhibitor->AttackDelta = mobAttackDelta;
    inhibitor->HealthDelta = mobHealthDelta;
    inhibitor->MaxMulligenCnt = layout.mulliganCnt;
    inhibitor->NextMonsterMulliganEach = layout.mulliganEach;
    inhibitor->NextMonsterCandidateCnt = layout.candidateCnt;
    add(inhibitor);
  }
  const auto nexus = New<PvPNexus>(startNexusHP);
  nexus->ShowHPWhenStart = layout.showNexusHP;
  add(nexus);
}

Ref<GameMessage> GMPvP::RunVerb(const Ref<UserAction>& act) {
  return act->Action == "OpponentDie" ? OpponentDie(act) : GameMaster::RunVerb(act);
}

// Once the turn has moved on, the board is left as it is until OnMyTurn.
Ref<GameMessage> GMPvP::Action(const Ref<UserAction>& act) {
  // Must be read before the dispatch, which may close the box.
  const bool wasChoosingWave = IsChoosingWave(*battleStatus);
  const auto root = DispatchAndRecord(act);
  if (!root) return nullptr;

  const auto handOver = [&] { root->Add(*this, MessageType::PvPTurnPassed); };
  const bool idle = battleStatus->GetState() == BattleSnapShot::eState::Idle;
  // A wave choice that has just been settled ends the turn, which was held back while the box was
  // open.
  if (wasChoosingWave && idle) {
    handOver();
  } else if (battleStatus->IsOver || battleStatus->turn == battleStatus->oldTurn) {
    if (idle && act->Action != "GameStart") IdlePostProcess(root);
  } else if (!battleStatus->currentPopupBox) {
    handOver();
  }

  if (ProcessTimeTravel(root)) {
    if (IsChoosingWave(*battleStatus)) ChooseFirstWave(*this, root);
    handOver();
  }
  // The exchange clears the flag even when a wave choice is open. In that case the turn passes
  // through the first branch above, once the choice is made.
  if (std::exchange(trunPassAfterResurrect, false) && !IsChoosingWave(*battleStatus)) handOver();
  if (blocked) UnblockUserInput(root);
  return root;
}

Ref<GameMessage> GMPvP::GameStart(const Ref<UserAction>& act) {
  // The deltas go onto the first wave before the base GameStart runs. The gauge is worked out
  // after SetDelta: a ratio of 0.5 with an originalHealth of 200 gives 100.
  for (const auto& monster : battleStatus->DungeonInfo->Stages.First()->Monsters) {
    monster->AttackDelta = mobAttackDelta;
    monster->HealthDelta = mobHealthDelta;
    monster->SetDelta(mobHealthDelta, mobAttackDelta);
    monster->damageGaugeValue = monster->oriDamageGaugeValue =
        ToInt32(static_cast<double>(monster->GetMasterMonster()->ExtraDamageGaugeRatio) * monster->originalHealth);
  }
  InitPvPExtraComponents();
  const auto root = GameMaster::GameStart(act);
  BlockUserInput(root);
  root->Add(Shuffle(false));
  return root;
}

Ref<GameMessage> GMPvP::OnMyTurn(const Ref<UserAction>&) {
  // Levels the two counters so that Action treats the turn as the player's own. With oldTurn at 3
  // and turn at 4, Action skips its idle processing; once both are 4 it runs again.
  battleStatus->oldTurn = battleStatus->turn;
  const auto root = NewMessage(MessageType::OnMyTurn);
  IdlePostProcess(root);
  if (blocked) UnblockUserInput(root);
  return root;
}

// Wins at once, however many inhibitors still stand. The nexus's end is added ahead of the
// battle's end.
Ref<GameMessage> GMPvP::OpponentDie(const Ref<UserAction>&) {
  const auto root = NewMessage();
  root->Add(*this, MessageType::OnOpponentDie);
  root->Add(StandingNexus(*battleStatus)->OnEnd(*this, ""));
  root->Add(BattleEnd(true));
  return root;
}

Ref<GameMessage> GMPvP::Resurrect_(double healRatio, float addTurnLimit) {
  const auto root = GameMaster::Resurrect_(healRatio, addTurnLimit);
  // Action picks this flag up after the dispatch and passes the turn.
  trunPassAfterResurrect = true;
  return root;
}

Ref<GameMessage> GMPvP::MonsterTurnAction(const Ref<MonsterInfo>& mi) {
  // The base action comes first, so a monster on its last point of lifeTime still acts before it
  // ages out.
  const auto action = GameMaster::MonsterTurnAction(mi);
  updateLifeTime(mi, action);
  return action;
}

Ref<GameMessage> GMPvP::MonsterNoAttackAction(const Ref<MonsterInfo>& mi) {
  const auto action = GameMaster::MonsterNoAttackAction(mi);
  updateLifeTime(mi, action);
  return action;
}

Ref<GameMessage> GMPvP::MonsterAttackAction(const Ref<MonsterInfo>& mi) {
  const auto action = GameMaster::MonsterAttackAction(mi);
  updateLifeTime(mi, action);
  return action;
}

// A monster that dies of age raises no Die event, and so is not handed over.
void GMPvP::updateLifeTime(const Ref<MonsterInfo>& mi, const Ref<GameMessage>& gm) {
  if (mi->lifeTime < 1) return;
  mi->lifeTime -= 1;
  gm->Add(*this, MessageType::MonsterLifeChanged)->Target(mi->ID)->Numbers(mi->lifeTime);
  if (mi->lifeTime > 0) return;
  mi->treated = true;
  gm->Add(mi->GetDieMsg(*this));
}

void GMPvP::OnMonsterEvent(const Ref<MonsterInfo>& mi, MonsterEvent cndt, const Ref<GameMessage>& parent) {
  GameMaster::OnMonsterEvent(mi, cndt, parent);
  // Shadows and monsters summoned by a card die without being passed across.
  if (cndt != MonsterEvent::Die || mi->pvpShadow || mi->SummonByCard) return;
  // A death caused by overcrowding on arrival is not passed on, which keeps one arrival from
  // sending another monster over.
  if (parent->Is(MessageType::PvPMonArriveTooMany)) return;
  // The excess damage must be greater than the monster's health: with a health of 100, a CurrentHP
  // of -100 is no overkill, but -101 is.
  const bool overkill = MasterTable::Const()->PvPOverKill && -mi->CurrentHP > mi->health;
  parent->Add(*this, MessageType::PvPMonPass)->Numbers(overkill ? 1 : 0)->Keep("MonsterInfo", mi);
}

void GMPvP::AddManaOnCardAttack(const Ref<GameMessage>& parent, const Ref<CardInfoInBattle>& card) {
  // Card attacks stop giving mana here once the last inhibitor has fallen.
  if (StandingInhibitor(*battleStatus)) GameMaster::AddManaOnCardAttack(parent, card);
}

// A match never leaves its first stage: a cleared wave fells an inhibitor, whose end brings the choice of the next
// wave.
void GMPvP::OnStageClear(const Ref<GameMessage>& parent) {
  const auto inhibitor = StandingInhibitor(*battleStatus);
  const auto nexus = StandingNexus(*battleStatus);
  // With no inhibitor left, a clear stage changes nothing here; FieldCardsAttackProcess then deals
  // with the nexus.
  if (!inhibitor) return;
  parent->Add(inhibitor->OnEnd(*this, ""));
  // Removed before the next lookup, so that StandingInhibitor finds the following one. The nexus
  // update is sent when the last has gone.
  battleStatus->DungeonInfo->ExtraComponents.Remove(inhibitor);
  if (nexus && !StandingInhibitor(*battleStatus)) parent->Add(nexus->GetUpdateMessage(*this));
}

void GMPvP::FieldCardsAttackProcess(const Ref<GameMessage>& parent) {
  const List<int> attackers = AttackWithFieldCards(parent);
  // Checked after the attack has been carried out, so the nexus is hit when the field is clear and
  // no inhibitor stands at that point.
  if (!IsUserAlive() || !CurrentStage()->IsClear() || StandingInhibitor(*battleStatus)) return;

  const auto nexus = StandingNexus(*battleStatus);
  // Each attacking card takes off 1, whatever its strength. From 5, three attackers leave 2, and
  // three more leave 0 rather than -1.
  nexus->Param1 = std::max(0.0, nexus->Param1 - attackers.Count());
  parent->Add(*this, MessageType::PvPDamageNexus)->Set("CardIDs", attackers);
  parent->Add(nexus->GetUpdateMessage(*this));
  if (nexus->Param1 > 0) return;

  const auto win = NewMessage(MessageType::PvPWin);
  // BattleEnd is carried out before the nexus's OnEnd, yet its messages are placed after it,
  // because win is added to the parent last.
  win->Add(BattleEnd(true));
  parent->Add(nexus->OnEnd(*this, ""));
  parent->Add(win);
}

// The monsters that the opponent has killed arrive.
void GMPvP::IdlePostProcessBeforeGiveField(const Ref<GameMessage>& gm) {
  // The list is emptied before the loop starts, so a monster reserved while these are being placed
  // waits for the next idle processing.
  for (const auto& monster : std::exchange(battleStatus->PvpReservedMonsters, {})) {
    monster->PvPRenew(*this, gm);
    const auto stage = CurrentStage();
    // Counted again for each monster, since the one placed before it may have filled the field.
    if (stage->GetLivingMonsterCnt() >= MAX_MONSTER_COUNT) {
      gm->Add(OnPvPTooManyMonster(monster));
      continue;
    }
    const auto anchors = ArrivalAnchors(*this);
    // The upper bound is exclusive, so two anchors give a gap of 0, 1 or 2. The gap is counted
    // among anchors but the insert position among all Monsters: with A, shadow, B and gap 2, the
    // monster goes in at 3, right after B.
    const int gap = RandomRange(0, anchors.Count() + 1);
    gm->Add(*this, MessageType::PvPMonArrive)->Numbers(gap, anchors.Count());
    gm->Add(AddMonsters({monster}, gap == 0 ? 0 : stage->Monsters.IndexOf(anchors[gap - 1]) + 1));
  }
}

// Used when the field is full. A random resident either absorbs the newcomer or gives up its
// place, so the field does not grow.
Ref<GameMessage> GMPvP::OnPvPTooManyMonster(const Ref<MonsterInfo>& arriving) {
  const auto message = NewMessage(MessageType::PvPMonArriveTooMany);
  const auto anchors = ArrivalAnchors(*this);
  const int index = RandomRange(0, anchors.Count());
  const auto resident = anchors[index];
  message->Numbers(index, anchors.Count())->Target(resident->ID);

  // Equal tiers do not merge: a tier 2 arrival strengthens a tier 3 resident, but a tier 3 arrival
  // replaces it and gains two levels.
  if (arriving->GetMasterMonster()->Tier < resident->GetMasterMonster()->Tier) {
    message->Add(resident->PvpMerge(*this, arriving));
    return message;
  }
  // Looked up before the resident's death is processed, while it is still sure to be in the list.
  const int position = CurrentStage()->Monsters.IndexOf(resident);
  resident->treated = true;
  message->Add(resident->GetDieMsg(*this));
  arriving->PvpLevelUp(*this, 2);
  message->Add(AddMonsters({arriving}, position));
  return message;
}

void GMPvPArena::Init(double avgStatScore, bool firstTurn, int incNexusHP) {
  GMPvP::Init(avgStatScore, firstTurn, incNexusHP);
  // Replaces the value set by the base, so incNexusHP has no effect in the arena. The deltas and
  // swap chances stay as the base set them.
  startNexusHP = MasterTable::Const()->PvPArenaNexusHP;
}

void GMPvPArena::InitPvPExtraComponents() {
  const auto tuning = MasterTable::Const();
  AddBaseComponents({.inhibitorCnt = tuning->PvPArenaInhiCnt,
                     .mulliganCnt = tuning->PvPNextMonsterMulliganCnt,
                     .mulliganEach = tuning->PvPNextMonsterMulliganEach,
                     .candidateCnt = tuning->PvPNextMonsterCandidateCnt});
}

List<Ref<MasterInhibitor>> GMPvPArena::GetInhibitorList() const {
  return BegunInhibitors(MasterTable::Instance().MasterArenaInhibitor);
}

void GMGuildPvP::Init(double avgStatScore, bool firstTurn, int incNexusHP) {
  // The base must run first, because the lines below overwrite its results; the starting swap
  // chances are kept from it. The nexus bonus is not counted twice, since startNexusHP is assigned
  // afresh.
  GMPvP::Init(avgStatScore, firstTurn, incNexusHP);
  const auto tuning = MasterTable::Const();
  mobAttackDelta = tuning->GBPvPAttackDelta * avgStatScore;
  mobHealthDelta = tuning->GBPvPHealthDelta * avgStatScore;
  mobLevelUpIncAtk = tuning->GBPvPLevelUpIncAtk;
  mobLevelUpIncDef = tuning->GBPvPLevelUpIncDef;
  startNexusHP = incNexusHP + tuning->GuildBattlePvPNexusHP;
}

void GMGuildPvP::InitPvPExtraComponents() {
  const auto tuning = MasterTable::Const();
  // The nexus shows its HP at the start when there are no inhibitors, as it can then be attacked
  // right away.
  AddBaseComponents({.inhibitorCnt = tuning->GBPvPInhiCnt,
                     .mulliganCnt = tuning->GBPvPNextMonsterMulliganCnt,
                     .mulliganEach = tuning->GBPvPNextMonsterMulliganEach,
                     .candidateCnt = tuning->GBPvPNextMonsterCandidateCnt,
                     .showNexusHP = tuning->GBPvPInhiCnt < 1});
}

List<Ref<MasterInhibitor>> GMGuildPvP::GetInhibitorList() const {
  return BegunInhibitors(MasterTable::Instance().MasterGBInhibitor);
}

bool IsGuildDuelMode(std::string_view mod) { return mod == "GuildPvP"; }

// Names must match exactly, including case. Any other name gets the plain GMPvP engine rather than
// an error.
Ref<GMPvP> MakePvPEngine(std::string_view mod, const Ref<BattleSnapShot>& origin) {
  if (mod == "PvPArena") return New<GMPvPArena>(origin);
  if (IsGuildDuelMode(mod)) return New<GMGuildPvP>(origin);
  return New<GMPvP>(origin);
}
