// How a monster takes a hit, heals and dies.

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/endless_rule_error.h"
#include "battle/rules/monsters/extensions/appearance_extensions.h"
#include "battle/rules/monsters/extensions/health_extensions.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/rules/monsters/skill_cast.h"
#include "battle/rules/rule_steps.h"
#include "core/util.h"
#include "data/master/master_monster.h"

namespace {

// Only the last mana of a kill reward carries this wait; those before it go in with 0.
constexpr float kWaitAfterKillMana = 0.8f;

// A taunting guardian keeps every card off the monsters that do not taunt.
bool IsGuarded(const GameMaster& master, const MonsterInfo& mi) {
  // Without a current stage nobody is guarded. A guardian must itself taunt, and taunting monsters
  // are ruled out as guarded, so a guardian never shields itself.
  const Ref<StageInfo> stage = master.CurrentStage();
  return stage && !mi.IsTaunt() && stage->Monsters.Any([](const Ref<MonsterInfo>& other) {
    return !other->treated && other->HasSkill(SkillType::NonTauntInvincible) && other->IsTaunt();
  });
}

// While its element is hidden, such a monster is hurt only by the element that beats it.
bool IsHiddenFrom(const MonsterInfo& mi, int damageType) {
  if (!mi.hideAtb || !mi.HasSkill(SkillType::IgnoreNonEffectiveAtb)) return false;
  const auto element = static_cast<CardAttribute>(damageType);
  // The range test relies on the enum order from Fire to Wild. A damage type outside it counts as
  // no element, and a hidden monster turns it away.
  const bool elemental = element >= CardAttribute::Fire && element <= CardAttribute::Wild;
  return !elemental || GameMaster::GetRelationBetweenAtb(element, mi.GetAtb()) != 1;
}

// Whether the hit is turned away whole. Spends a dodge, and notes on the message what the view has to show.
bool Deflects(GameMaster& master, MonsterInfo& mi, const Ref<GameMessage>& hit, int cardID, int damageType) {
  // The dodge is spent before the other defences are looked at, so a hit that a guardian or
  // invincibility would stop anyway still uses one up.
  const bool dodged = mi.dodgeCount > 0;
  if (dodged) {
    --mi.dodgeCount;
    hit->Set(RuleValue::IsDodge, true);
    hit->Add(master, MessageType::MonsterStatChanged)->Target(mi.ID)->Set("DodgeCount", mi.dodgeCount);
  }
  // EMPTY_ID stands for a hit that no card dealt, such as one from OnFixedDamage; a guardian does
  // not stop those.
  const bool guarded = cardID != EMPTY_ID && IsGuarded(master, mi);
  if (guarded) hit->Set("ExtraParticle", "ParticleEffect/MonsterSkillSHDEff01");

  return dodged || guarded || mi.HasSkill(SkillType::Invincibility) || mi.HasDebuff(DebuffType::InvincibleStun) > 0 ||
         IsHiddenFrom(mi, damageType);
}

// Lets the monster's extensions of one class lower the damage, provided one of their skills would fire at `timing`.
template <class Extension>
void Soften(const SkillCast& hit, MonsterEvent timing, int64_t& damage, int damageType) {
  // This is a gate for the whole group: once one skill would fire at `timing`, the extensions of
  // every activatable skill of this class run in turn. They share one damage variable, so each
  // sees what the one before it left.
  if (!hit.caster->HasActivatedSkill<Extension>(hit.Battle(), timing)) return;
  for (const auto& skill : hit.caster->GetActivatableSkills<Extension>(hit.Battle())) {
    for (const auto& extension : skill->template GetExtensions<Extension>()) {
      extension->OnDamage(hit, damage, damageType);
    }
  }
}

// Sets off the debuffs that answer a hit. Extra fixed damage goes back through AfterDamage with
// selfDamage true, which skips this function but still handles a death, so one debuff's hit does
// not directly set off all the others again.
void TriggerOnHitDebuffs(GameMaster& master, const Ref<MonsterInfo>& mi, const Ref<GameMessage>& message,
                         const Ref<CardInfoInBattle>& dealer) {
  // A skill that answers each hit with one more such debuff doubles their number with every blow. So does one that
  // answers each of the player's heals with one more debuff that heals: heals raise no hit, so they are counted too.
  constexpr int kMostExtraHits = 200;
  // OnDamage raises HitCount for every hit, nested ones included, so the rise since this point
  // measures how many hits the reactions have caused.
  const int hitsBefore = mi->HitCount;
  int fired = 0;
  // The loop walks a copy, because the reactions below can add or remove debuffs on the monster.
  for (const auto& debuff : List(mi->debuffs)) {
    if (mi->HitCount - hitsBefore > kMostExtraHits || fired > kMostExtraHits) {
      throw EndlessRuleError("A monster's debuffs hit it without end");
    }
    const DebuffType type = debuff->debuffType;
    const bool hurts = type == DebuffType::ExtraFixedDamageOnDamage || type == DebuffType::ExDmgHealOnDamage ||
                       type == DebuffType::ClownMark;
    const bool heals = type == DebuffType::HealUserOnDamage || type == DebuffType::ExDmgHealOnDamage;
    fired += hurts || heals || type == DebuffType::ExtraDamageOnDamage;
    // A monster without hit points takes no more hits from its debuffs, but the healing ones
    // further down still pay out.
    if (hurts && mi->CurrentHP > 0) {
      const Ref<GameMessage> extra = message->Add(mi->OnFixedDamage(master, ToInt64(debuff->value)));
      mi->AfterDamage(master, extra, dealer, true);
    }
    if (type == DebuffType::ExtraDamageOnDamage && mi->CurrentHP > 0) {
      const auto element = debuff->Params["AttackAtb"].To<CardAttribute>();
      const std::string particle = debuff->Params.GetOr("AttackParticle", "").AsText();
      message->Add(master.DamageDeal(EMPTY_ID, mi, ToInt64(debuff->value), element, 0, "ForceDamage", false, particle));
    }
    // ExDmgHealOnDamage belongs to both groups: it first hurts the monster and then heals by the
    // same value.
    if (heals) {
      message->Add(master.Heal(nullptr, ToInt32(debuff->value), true));
    }
  }
}

void RaiseDamageEvents(GameMaster& master, const Ref<MonsterInfo>& mi, const Ref<GameMessage>& message) {
  // The special events come on top of the general one: a critical hit of fixed damage raises all
  // three, with Damaged first.
  master.OnMonsterEvent(mi, MonsterEvent::Damaged, message);
  if (message->Crit) master.OnMonsterEvent(mi, MonsterEvent::CriticalDamaged, message);
  if (message->Get(RuleValue::DamageType, 0) == FIXED_DAMAGE_TYPE) {
    master.OnMonsterEvent(mi, MonsterEvent::FixedDamaged, message);
  }
}

// The stage's untreated monsters as they stood at a hit, in order. Every hit takes them: a stage's few are kept in
// place, and only a stage with more untreated than that makes a list.
class RowAsItStood {
 public:
  explicit RowAsItStood(const GameMaster& master) {
    const Ref<StageInfo> stage = master.CurrentStage();
    if (!stage) return;
    const auto& monsters = stage->Monsters.Items();
    const auto untreated = std::ranges::count_if(monsters, [](const Ref<MonsterInfo>& each) { return !each->treated; });
    // Counting first settles the storage before anything is copied: 8 monsters fit the array,
    // while 9 reserve the vector. A capacity above 0 then sends all of them to the vector, so the
    // row is never split between the two.
    if (untreated > static_cast<std::ptrdiff_t>(kKept)) more_.reserve(untreated);
    for (const Ref<MonsterInfo>& monster : monsters) {
      if (monster->treated) continue;
      if (more_.capacity() > 0) {
        more_.push_back(monster);
      } else {
        kept_[count_++] = monster;
      }
    }
  }
  // The span points into this object, so the object must outlive every use of it. It is empty when
  // there was no stage.
  std::span<const Ref<MonsterInfo>> Items() const {
    return more_.empty() ? std::span<const Ref<MonsterInfo>>(kept_.data(), count_) : std::span(more_);
  }

 private:
  static constexpr size_t kKept = 8;
  std::array<Ref<MonsterInfo>, kKept> kept_;
  size_t count_ = 0;
  std::vector<Ref<MonsterInfo>> more_;
};

// The first monster of the row neither raises nor hears these events. Stages are built around that.
void TellNeighboursOfHit(GameMaster& master, std::span<const Ref<MonsterInfo>> row, int position,
                         const Ref<GameMessage>& message) {
  // Event names are from the hearer's side. In a row of four, a hit at position 2 tells row[3]
  // LeftMonDamaged and row[1] RightMonDamaged; a hit at position 1 tells only row[2], and one at
  // position 0 tells nobody.
  if (position >= 1 && static_cast<size_t>(position) + 1 < row.size()) {
    master.OnMonsterEvent(row[position + 1], MonsterEvent::LeftMonDamaged, message);
  }
  if (position >= 2) master.OnMonsterEvent(row[position - 1], MonsterEvent::RightMonDamaged, message);
}

void TellOthersOfDeath(GameMaster& master, std::span<const Ref<MonsterInfo>> row, int position,
                       const Ref<GameMessage>& death) {
  // Unlike hits, a death is heard by the first monster too. A direct neighbour gets its own event
  // before the general DieOthers.
  for (int i = 0; i < static_cast<int>(row.size()); ++i) {
    if (i == position) continue;
    if (i == position + 1) master.OnMonsterEvent(row[i], MonsterEvent::LeftMonDie, death);
    if (i == position - 1) master.OnMonsterEvent(row[i], MonsterEvent::RightMonDie, death);
    master.OnMonsterEvent(row[i], MonsterEvent::DieOthers, death);
  }
}

void DropCardPieces(GameMaster& master, const MonsterInfo& mi, const Ref<GameMessage>& message) {
  if (master.battleStatus->Mod != "Outpost") return;
  const Ref<MasterMonster> row = mi.GetMasterMonster();
  if (row->DropCardPieceID < 0) return;

  const double chance = row->PieceDropChance * (master.battleStatus->StaminaBooster ? 2 : 1);
  // The roll has to fall below the chance: a PieceDropChance of 0.3 doubled to 0.6 by the booster
  // drops on a roll of 0.5, which would fail without it. A failed roll returns before a number of
  // pieces is drawn.
  if (chance <= master.RandomValue()) return;
  const int pieces = master.RandomRange(row->PieceDropMin, row->PieceDropMax);
  if (pieces > 0) message->Add(master.DropItem("CardPiece", pieces, row->DropCardPieceID, mi.ID, false));
}

double Largest(const List<double>& values) {
  // The list must not be empty, since its first value is read unchecked. RewardKiller asks
  // HasSkill first, and RecoverHP tests for an empty list.
  double largest = values.First();
  for (const double value : values) largest = std::max(largest, value);
  return largest;
}

void RewardKiller(GameMaster& master, const Ref<CardInfoInBattle>& killer, const Ref<GameMessage>& message) {
  // If the card yields several values for a skill, the largest counts. Param1 and Param2 are
  // picked separately, so the two may come from different entries.
  const auto param1 = [&](std::string_view word) { return Largest(killer->GetSkillParam1(master.battleStatus, word)); };
  const auto param2 = [&](std::string_view word) { return Largest(killer->GetSkillParam2(master.battleStatus, word)); };

  // A player without hit points is not healed. The heal comes before the change of maximum below,
  // so it is a share of the old maximum: 0.25 of 500 gives 125.
  if (killer->HasSkill("Carnivalism") && master.User()->currentHP > 0) {
    message->Add(master.Heal(killer, ToInt32(param1("Carnivalism") * master.User()->maxHP), false));
  }
  if (killer->HasSkill("MaxHPChangeOnKill")) {
    const double ratio = param1("MaxHPChangeOnKill");
    message->Add(master.ChangeMaxHP(ratio, param2("MaxHPChangeOnKill")));
  }
  if (killer->HasSkill("AddManaOnKill")) {
    const double mana = param1("AddManaOnKill");
    // With 3 mana the waits are 0, 0 and 0.8.
    for (int i = 0; i < mana; ++i) {
      master.AddMana(message, killer->ID, GameMaster::NO_SOURCE, i == mana - 1 ? kWaitAfterKillMana : 0);
    }
  }
  // Raised for every kill that has a dealing card, even if the card has none of the skills above.
  master.OnUserEvent(message, "MonsterDieByCard");
}

}  // namespace

// Applies one hit to the hit points and reports it in a message. Death and the reactions to the
// hit are left to AfterDamage, so until that runs the monster can stand at 0 or below without
// being marked as treated.
Ref<GameMessage> MonsterInfo::OnDamage(GameMaster& master, int cardID, int64_t damage, int64_t attackValue,
                                       int damageType, int64_t leech, const std::string& attackParticle,
                                       float delayAfterAttackParticle, bool damagedByCard) {
  const Ref<MonsterInfo> self(this);
  // It stays untyped until the damage is known, so that the early events do not take it for a finished hit.
  const Ref<GameMessage> hit = master.NewMessage();
  // A watched hit carries the most values of any message, a card's blow some fourteen: room for them at once.
  constexpr int kValuesOfAHit = 16;
  if (hit->Shown()) hit->Params.Reserve(kValuesOfAHit);
  // A deflected hit is not dropped: it goes on with damage 0, raises its events, adds to HitCount
  // and returns a message like any other.
  if (Deflects(master, *this, hit, cardID, damageType)) damage = 0;
  master.OnMonsterEvent(self, MonsterEvent::BeforeDamaged, hit);

  // A hit of 40 wakes the sleeper and becomes 80. Poison lets it sleep on, and so does a deflected
  // hit, whose damage is already 0. The doubling comes before the softening, so limits and
  // absorption work on the doubled amount.
  if (damage > 0 && damageType != POISON_DAMAGE_TYPE && HasDebuff(DebuffType::Sleep) > 0) {
    EndDebuffs(master, DebuffType::Sleep, hit);
    damage *= 2;
  }
  const SkillCast cast{master, self, hit};
  Soften<MSLimitTotalDamageInTurn>(cast, MonsterEvent::AllTurnPassed, damage, damageType);
  Soften<MSAbsorbDamage>(cast, MonsterEvent::BeforeDamaged, damage, damageType);

  // Hit points may fall below 0: 30 left and 50 damage give -20 unless a FixHPAboveValue debuff
  // sets a floor. The battle total on the next line still takes the full 50.
  CurrentHP = GetHPByAboveValueSkill(std::min(CurrentHP - damage, health));
  master.battleStatus->totalMonDamageInBattle += damage;
  // Read before the gauge is lowered, so that the end of the method can tell a gauge that ran out
  // during this hit from one that was already empty.
  const bool hadGauge = damageGaugeValue > 0;
  if (damage > 0) {
    if (hadGauge && !MonsterSkills.Any(&MonsterSkill::HasExtension<MSSetExtraGauge>)) {
      damageGaugeValue = std::max<int64_t>(0, damageGaugeValue - damage);
    }
    master.OnMonsterEvent(self, MonsterEvent::RealDamaged, hit);
  }
  // Dodged and deflected hits count as well. AfterDamage reads this number to recognise a death by
  // a single hit.
  ++HitCount;
  // Has to come before the message is filled, because the leech is passed on only through it.
  if (HasSkill(SkillType::DirtyBlood) || HasSkill(SkillType::Inanimate)) leech = 0;

  hit->Type = MessageType::ForceDamage;
  hit->Card(cardID)->Target(ID);
  hit->Set("Attack", attackValue)
      ->Set(RuleValue::Damage, damage)
      ->Set(RuleValue::DamageType, damageType)
      ->Set("Leech", leech);
  // The copy for the view is made after hit points and gauge have changed, so it shows the monster
  // as the hit left it.
  hit->SetShown("MonsterInfo", [&] { return Clone(); })->Set("DamagedByCard", damagedByCard);
  if (!Util::IsNullOrEmptyOrNone(attackParticle)) hit->Set("AttackParticle", attackParticle);
  if (delayAfterAttackParticle > 0) hit->Set("DelayAfterAttackParticle", delayAfterAttackParticle);
  master.OnMonsterEvent(self, MonsterEvent::DamagedRightAfter, hit);

  // A gauge of 50 hit for 60 raises both events, the first while damageGaugeEndCount still has its
  // old value. Further hits with the gauge still empty raise only the second.
  if (damageGaugeValue <= 0) {
    if (hadGauge) {
      master.OnMonsterEvent(self, MonsterEvent::DamageGaugeEnd, hit);
      ++damageGaugeEndCount;
    }
    if (oriDamageGaugeValue > 0) master.OnMonsterEvent(self, MonsterEvent::OnDamagedDamageGaugeEnded, hit);
  }
  return hit;
}

Ref<GameMessage> MonsterInfo::OnFixedDamage(GameMaster& master, int64_t damage, const std::string& attackParticle,
                                            float delayAfterAttackParticle) {
  // The damage doubles as the attack value. Without a card ID the hit passes a guardian, but a
  // dodge or invincibility still stops it.
  return OnDamage(master, EMPTY_ID, damage, damage, FIXED_DAMAGE_TYPE, 0, attackParticle, delayAfterAttackParticle,
                  false);
}

// Plays out what follows a hit already applied by OnDamage: the monster's own reactions, its
// neighbours' and, if no hit points are left, its death. A monster already treated is skipped, so
// it cannot die twice.
void MonsterInfo::AfterDamage(GameMaster& master, const Ref<GameMessage>& message, const Ref<CardInfoInBattle>& dealer,
                              bool selfDamage, const Ref<GameMessage>& damageMsg) {
  if (treated) return;
  // A hit given by the caller takes precedence; otherwise the one for this monster is looked up
  // from the message. A dodge ends the method here, before any reaction.
  const Ref<GameMessage> hit = damageMsg ? damageMsg : GameMaster::GetDamageMsg(message, ID);
  if (hit && hit->GetBool(RuleValue::IsDodge)) return;

  // The row as it stood when the hit landed: whoever dies of the reactions still hears of this monster's fate.
  const Ref<MonsterInfo> self(this);
  const RowAsItStood untreated(master);
  const std::span<const Ref<MonsterInfo>> row = untreated.Items();
  const auto at = std::ranges::find_if(row, [this](const Ref<MonsterInfo>& each) { return each->ID == ID; });
  const int position = at == row.end() ? -1 : static_cast<int>(at - row.begin());

  if (!selfDamage) {
    TriggerOnHitDebuffs(master, self, message, dealer);
    RaiseDamageEvents(master, self, message);
  }
  TellNeighboursOfHit(master, row, position, message);

  // The reactions may have killed the monster through a nested call, which sets treated, or healed
  // it above 0. BeforeDie can do the same, so the test is repeated after it.
  if (treated || CurrentHP > 0) return;
  master.OnMonsterEvent(self, MonsterEvent::BeforeDie, message);
  if (treated || CurrentHP > 0) return;

  // Set before the death events, so that damage dealt from their handlers does not start this
  // monster's death again.
  treated = true;
  master.battleStatus->AddKillLog(dealer ? dealer->ID : EMPTY_ID, ID);
  if (message->Crit) master.OnMonsterEvent(self, MonsterEvent::CriticalHitDie, message);
  if (HitCount == 1) master.OnMonsterEvent(self, MonsterEvent::OneHitDie, message);
  master.OnMonsterEvent(self, MonsterEvent::Die, message);

  const Ref<GameMessage> death = GetDieMsg(master);
  if (message->GetBool(RuleValue::DamagedByMonster)) death->Set("DiedByMonster", true);
  TellOthersOfDeath(master, row, position, death);
  DropCardPieces(master, *this, message);
  // The death joins the tree only after the others have reacted to it and any card pieces have
  // been added.
  message->Add(death);
  // Every death gives this mana; the rewards below need a dealing card.
  master.AddMana(message, GameMaster::NO_SOURCE, ID, 0);
  if (dealer) RewardKiller(master, dealer, message);
}

void MonsterInfo::LimitMaxDamage(int64_t& damage) const {
  // A maxDamage of 0 or less means no limit.
  if (maxDamage > 0) damage = std::min(damage, maxDamage);
}

int64_t MonsterInfo::GetHPByAboveValueSkill(int64_t curHP) const {
  // The highest floor with turns left wins: floors of 1 and 200 lift 150 to 200.
  for (const auto& floor : LiveDebuffsOf(DebuffType::FixHPAboveValue)) curHP = std::max(curHP, ToInt64(floor->value));
  return curHP;
}

Ref<GameMessage> MonsterInfo::RecoverHP(GameMaster& master, int64_t recover) {
  const List<double> decreases = DebuffsOf(DebuffType::RcvDecreaseRatio).Select(&MonsterDebuff::value);
  // Decreases do not add up; only the strongest counts. With 0.25 and 0.5, a recovery of 101 gives
  // floor(50.5) = 50, and a monster missing 30 hit points gains just 30.
  const double decrease = decreases.Empty() ? 0 : Largest(decreases);
  const int64_t healed = std::min(health - CurrentHP, ToInt64(std::floor((1 - decrease) * recover)));
  CurrentHP += healed;

  const Ref<GameMessage> message = master.NewMessage(MessageType::MonsterRecoverHP)->Target(ID);
  message->SetShown("MonsterInfo", [&] { return Clone(); })
      ->Set("Recover", recover)
      ->Set(RuleValue::RealRecover, healed);
  // Raised once the message holds both the amount asked for and the amount gained, so that
  // handlers can read them.
  master.HandleMonsterSkill(this, MonsterEvent::Healed, message);
  return message;
}

Ref<GameMessage> MonsterInfo::RecoverHP(GameMaster& master, int64_t recover, const Ref<MasterMonsterSkill>& mms) {
  return RecoverHP(master, recover)->Set("SkillType", mms->getSkillType());
}

Ref<GameMessage> MonsterInfo::GetDieMsg(GameMaster& master) {
  const Ref<GameMessage> death = master.NewMessage(MessageType::MonsterDead)->Numbers(MasterMonsterID)->Target(ID);
  // The first target is reset before OnMonsterDie is raised, so handlers of that event run after
  // the dead monster has been dealt with as a target.
  if (ID == master.battleStatus->firstTargetID) master.ResetFirstTarget(death);
  master.OnUserEvent(death, "OnMonsterDie");
  return death;
}
