// One card's attack: its hits, their targets and the timings around them.

#include "battle/engine/engine_support.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"

using namespace EngineSupport;

namespace {

// Asked at every hit: the learnt skills and their sub-skills are read where the table holds them, not gathered.
bool HasKillerSense(const CardInfoInBattle& card) {
  const auto& table = MasterTable::Instance().MasterSkill;
  const auto killerSense = [&](int id) { return table[id]->CardMagic == "KillerSense"; };
  for (const Ref<SkillMetaData>& slot : card.SkillMetaDatas.Items()) {
    if (slot->Level < 1) continue;
    // Looks one level down only: a sub-skill of a sub-skill is not found.
    if (killerSense(slot->MasterSkillID) || table[slot->MasterSkillID]->SubSkillIDs.Any(killerSense)) return true;
  }
  return false;
}

// Tries the hit on each monster that could be targeted and picks the kill with the least overkill. A trial counts as a
// kill whenever its hit fells a monster, the aimed one or one that the splash reaches.
Ref<MonsterInfo> SeekKill(GameMaster& engine, int cardID) {
  // Stays null when no trial kills, and DealHit then keeps its ordinary target.
  Ref<MonsterInfo> best;
  int64_t bestHP = 0;
  for (const auto& candidate : engine.UntreatedMonsters()) {
    // Passes over a monster that targeting would not resolve to itself, since a real hit aimed at
    // it would go elsewhere.
    if (engine.CurrentStage()->GetTargetMonster(candidate->ID) != candidate) continue;
    const GameMaster::Trial trial(engine);
    // Looked up again by ID inside the trial, so the hit is dealt to the monster in the battle as
    // it stands there. What is returned is `candidate`, from outside it.
    const auto victim = engine.battleStatus->DungeonInfo->GetMonsterInfo(candidate->ID);
    bool killed = false;
    engine.SingleAttack(victim, cardID, killed, true);
    // Health left after the hit measures overkill: a victim at -10 beats one at -50. On a tie the
    // earlier candidate stays.
    if (killed && (!best || victim->CurrentHP > bestHP)) {
      best = candidate;
      bestHP = victim->CurrentHP;
    }
  }
  return best;
}

// Deals one hit and returns the message under which the reactions and the next hit go: single hits form a chain,
// while mass hits all hang on the root.
Ref<GameMessage> DealHit(GameMaster& engine, const Ref<CardInfoInBattle>& card, Ref<MonsterInfo> target,
                         const Ref<MonsterInfo>& picked, bool useMultiplier, const Ref<GameMessage>& root,
                         const Ref<GameMessage>& parent) {
  engine.User()->CountAttack(*card);
  engine.OnUserEvent(root, "OnCardAttack");
  engine.CardSkillActivate(card->ID, "OnHit", parent);
  AddToSet(engine.attackedCardId, card->ID);

  bool killed = false;
  Ref<GameMessage> reactions = parent;
  if (card->GetAttackType() == CardInfoInBattle::AttackType::Mass) {
    // A mass hit leaves `reactions` at `parent`, so the next hit does not hang under this one.
    root->Add(engine.MassAttack(picked ? picked : target, card->ID, killed, useMultiplier));
  } else {
    // KillerSense only chooses when the player has not picked a living monster, and only for
    // single hits. `lastTarget` has to follow the change, as CardAttack set it to the old target.
    if (const auto prey = !picked && HasKillerSense(*card) ? SeekKill(engine, card->ID) : nullptr) {
      target = prey;
      engine.lastTarget = prey->ID;
    }
    reactions = parent->Add(engine.SingleAttack(target, card->ID, killed, useMultiplier));
  }
  engine.CardSkillActivate(card->ID, killed ? SkillTiming("OnKill") : SkillTiming("NoKillHit"), reactions);
  return reactions;
}

Ref<MonsterInfo> NextTarget(const GameMaster& engine) {
  const auto stage = engine.CurrentStage();
  return stage ? stage->GetTargetMonster(engine.battleStatus->firstTargetID) : nullptr;
}

// Null when the chosen ID belongs to no living monster, as after ResetFirstTarget. It reads the
// stage unchecked, so call it only once NextTarget has found a target.
Ref<MonsterInfo> PickedTarget(const GameMaster& engine) {
  return engine.CurrentStage()->Monsters.Find([&](const auto& monster) {
    return !monster->HpBelowZero() && monster->ID == engine.battleStatus->firstTargetID;
  });
}

}  // namespace

Ref<GameMessage> GameMaster::AttackReady() {
  List<int> attackers;
  for (int slot = 0; slot < FIELD_SIZE; ++slot) {
    if (!CheckBoundSlot(slot) && !IsFieldEmpty(slot)) attackers.Add(battleStatus->field[slot]);
  }
  battleStatus->comboHistory.Add(battleStatus->combos);
  return ScreenMessage(MessageType::AttackReady)
      ->Numbers(currentLeaderCardID, battleStatus->firstTargetID)
      ->Set("AttackerIDs", attackers);
}

// Runs the hits one by one, firing timings before, between and after them. `parent` moves down the
// chain as single hits land, while `root` collects what belongs to the whole attack and is
// returned in every case.
Ref<GameMessage> GameMaster::CardAttack(int cardID, bool useMultiplier, bool ignoreDie) {
  const DepthGuard guard(*this);
  const auto root = NewMessage(MessageType::CardAttackReady)->Card(cardID);
  const auto card = GetBCB(cardID);
  if (!card || card->Destroyed) return root;

  card->Set(&CardInfoInBattle::AttackedCountInTurn, 0);
  CardSkillActivate(cardID, "BeforeCardAttack", root);
  // Read after BeforeCardAttack, so a skill gained there counts. It drops all the hits, yet
  // AfterCardAttack still fires.
  const bool skips = card->HasSkill("SkipAttack");
  Ref<GameMessage> parent = root;
  // The hit count is asked again on each pass, so a skill that raises it from 2 to 3 during the
  // attack earns a third hit.
  for (int hit = 0; !skips && hit < card->GetAtkCnt(battleStatus); ++hit) {
    CheckRound(hit);
    curAttackedMonIDs.Clear();
    battleStatus->AddNewSheet(cardID);
    // `ignoreDie` waives only the player's death; a destroyed card stops regardless. This exit
    // also skips AfterCardAttack and the final DropSkills.
    if ((!ignoreDie && (!IsUserAlive() || User()->Dead)) || card->Destroyed) return root;

    CardSkillActivate(cardID, "BeforeTargeting", parent);
    auto target = NextTarget(*this);
    // With nobody left to hit, each remaining hit goes through the mana call instead, without the
    // timings that follow a hit.
    if (!target) {
      AddManaOnCardAttack(parent, card);
      continue;
    }
    const auto picked = PickedTarget(*this);
    lastTarget = target->ID;
    CardSkillActivate(cardID, "BeforeHit", parent);
    // BeforeHit skills may have felled the target or moved the aim, so it is read again. If no
    // target remains, the old one is kept. `picked` is still the choice from before those skills.
    if (const auto newTarget = NextTarget(*this)) {
      target = newTarget;
      lastTarget = target->ID;
    }

    if (!card->noAttack()) {
      // A hit without attack or fixed damage ends here, with no AfterHit. A card under noAttack
      // skips only the damage and still goes through the timings below.
      if (!(card->GetAtk(battleStatus) > 0) && card->GetFixedDamage(battleStatus) <= 0) continue;
      parent = DealHit(*this, card, target, picked, useMultiplier, root, parent);
    }
    AfterHit(parent, cardID);
    // Asked first, so that the list of all other cards is built only when one of them has
    // something to fire.
    if (AnyCardDueAt("AfterOtherCardAttack")) {
      const auto others = Without(Concat(FieldAndHand(), battleStatus->deck, battleStatus->used), cardID);
      CardsSkillActivate(others, "AfterOtherCardAttack", parent);
    }
    DropSkills(card, [](const auto& skill) { return skill->NoAttack || skill->untilAttack; });
    // The count is read once more after the reactions: at 3 hits this fires when `hit` is 2,
    // unless a skill has just changed the count.
    if (card->GetAtkCnt(battleStatus) == hit + 1) CardSkillActivate(cardID, "AfterLastHit", parent);
  }
  CardSkillActivate(cardID, "AfterCardAttack", root);
  DropSkills(card, [](const auto& skill) { return skill->untilAttackFinish; });
  return root;
}

// The neighbours' timings are named from their side: the attacker stands to their right or left.
void GameMaster::AfterHit(const Ref<GameMessage>& parent, int cardID) {
  CardSkillActivate(cardID, "AfterHit", parent);
  // An attacker that is not on the field has no neighbours, so only its own AfterHit fires.
  const int attackerSlot = battleStatus->field.IndexOf(cardID);
  if (attackerSlot < 0) return;
  for (int slot = 0; slot < battleStatus->field.Count(); ++slot) {
    if (slot == attackerSlot) continue;
    const int id = battleStatus->field[slot];
    // With the attacker in slot 0, slot 1 gets AllLeftCardAfterHit and then LeftCardAfterHit,
    // while slot 2 gets only the first.
    const bool attackerIsRight = slot < attackerSlot;
    CardSkillActivate(id, attackerIsRight ? SkillTiming("AllRightCardAfterHit") : SkillTiming("AllLeftCardAfterHit"),
                      parent);
    if (std::abs(slot - attackerSlot) == 1) {
      CardSkillActivate(id, attackerIsRight ? SkillTiming("RightCardAfterHit") : SkillTiming("LeftCardAfterHit"),
                        parent);
    }
  }
}

// Binding buffs count slots from 1, so a value of 1 binds slot 0. Hand slots follow the field's:
// callers pass the hand index plus FIELD_SIZE.
bool GameMaster::IsSlotBound(const BattleSnapShot& battle, int slot) {
  return battle.User->userBuffList.Any(
      [slot](const auto& buff) { return buff->buffType == BuffType::Binding && ToInt32(buff->value) == slot + 1; });
}

void GameMaster::ResetFirstTarget(const Ref<GameMessage>& parent) {
  // No monster is picked at -1. The message carries the same value, so the two must change
  // together.
  battleStatus->firstTargetID = -1;
  parent->Add(*this, MessageType::SetFirstTarget)->Target(-1);
}

void GameMaster::AddForceAttackCardId(int cardID) { AddToSet(forceAttackCardId, cardID); }
