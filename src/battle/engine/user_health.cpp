// The player's hit points and mana: shields, damage, healing.

#include "battle/engine/engine_support.h"
#include "battle/rules/artifacts/artifact_family.h"

using namespace EngineSupport;

namespace {

bool IsRatioShieldAgainst(BuffType type, CardAttribute element) {
  return type == BuffType::RatioShield || (type == BuffType::FireRatioShield && element == CardAttribute::Fire) ||
         (type == BuffType::WaterRatioShield && element == CardAttribute::Water) ||
         (type == BuffType::EarthRatioShield && element == CardAttribute::Earth);
}

// A plain ratio shield counts here too, but its value truncates to nothing unless it blocks everything anyway.
bool IsFixedShieldAgainst(BuffType type, CardAttribute element) {
  return type == BuffType::FixedShield || type == BuffType::RatioShield ||
         (type == BuffType::FireFixedShield && element == CardAttribute::Fire) ||
         (type == BuffType::WaterFixedShield && element == CardAttribute::Water) ||
         (type == BuffType::EarthFixedShield && element == CardAttribute::Earth);
}

}  // namespace

// Calling this changes state, so it cannot serve as a preview: a DivineShield with value left
// loses one charge for the hit it blocks. The checks run from total block to partial: first
// DivineShield, then StackShield, then the product of the ratio shields. A StackShield therefore
// does not matter while a divine charge is spent.
double GameMaster::GetDamageRatio(CardAttribute atb, const Ref<BattleSnapShot>& state) {
  const auto& buffs = state->User->userBuffList;
  const auto divine = buffs.Find([](const auto& b) { return b->buffType == BuffType::DivineShield && b->value > 0; });
  if (divine) {
    divine->value -= 1;
    // The last charge sets lifeTime to 0. The buff is not taken out of the list here, so the list
    // stays whole for whoever is walking it.
    if (divine->value <= 0) divine->lifeTime = 0;
    return 0;
  }
  // A StackShield blocks only at exactly 0. With any other value left it has no effect on the
  // ratio.
  if (buffs.Any([](const auto& b) { return b->buffType == BuffType::StackShield && b->value == 0; })) return 0;

  double ratio = 1;
  for (const auto& buff : buffs) {
    // Shields multiply instead of adding up: values of 0.5 and 0.2 let through 0.5 * 0.8 = 0.4 of
    // the damage. The clamp keeps a value above 1 from turning the ratio negative, which would
    // make damage heal.
    if (IsRatioShieldAgainst(buff->buffType, atb)) ratio *= std::max(1 - buff->value, 0.0);
  }
  for (const auto& artifact : state->User->Artifacts) {
    for (const auto& shield : OfKind<ElementalShield>(artifact->Extensions)) ratio *= shield->GetRatio(state, atb);
  }
  return ratio;
}

// The buffs are only read, so a fixed shield works in full against each hit. The clamp comes after
// the whole sum: 100 damage against shields of 30 and 80 reaches -10 and returns 0.
int64_t GameMaster::GetReducedDamage(CardAttribute atb, int64_t damage, const List<Ref<UserBuff>>& buffs) {
  for (const auto& buff : buffs) {
    if (IsFixedShieldAgainst(buff->buffType, atb)) damage -= ToInt64(buff->value);
  }
  return std::max<int64_t>(damage, 0);
}

// Ratio shields apply before fixed ones, and the order changes the result. With 101 damage, a
// ratio of 0.5 and a fixed shield of 20, the scaled 50.5 rounds up to 51 and 31 remain. Rounding
// up means a small hit that is not fully blocked still counts as at least 1 before the fixed
// shields.
int64_t GameMaster::DamageFromUserBuff(CardAttribute atb, int64_t damage) {
  const int64_t scaled = ToInt64(std::ceil(GetDamageRatio(atb, battleStatus) * damage));
  return GetReducedDamage(atb, scaled, User()->userBuffList);
}

// Unlike the ratio and fixed shields, these are pools that wear down. Shield buffs go first, in
// list order, then the generators, and the return value is what gets past them all: 100 damage
// against a buff of 30 and a generator of 50 returns 20.
int64_t GameMaster::DamageOnShield(int64_t damage) {
  for (const auto& shield : BuffsOfType(BuffType::Shield)) {
    if (shield->value > damage) {
      // The exchange takes the whole hit off this shield and leaves 0 for the rest of the loop, so
      // later shields that still hold something lose nothing.
      shield->value -= std::exchange(damage, 0);
    } else {
      // The value is at most the damage here, so the damage cannot drop below 0. A fraction in the
      // value is cut off: 30.5 absorbs 30.
      damage -= ToInt64(std::exchange(shield->value, 0));
      shield->lifeTime = 1;  // gone at the next count-down
    }
  }
  for (const auto& generator : OfKind<ShieldGenerator>(User()->Artifacts)) {
    const int64_t absorbed = std::min(damage, generator->ShieldAmount);
    generator->ShieldAmount -= absorbed;
    damage -= absorbed;
  }
  return damage;
}

Ref<GameMessage> GameMaster::DamageUserByEvent(int64_t damage, bool force) {
  const auto user = User();
  // The damage is applied before the message is built, because the message reports the hit points
  // and shield that result. Damage and RealDamage both carry the amount passed in, whatever part
  // of it reached the hit points.
  user->Damage(damage, force);
  const auto message = NewMessage(MessageType::UserEventDamaged);
  message->Set("NewHP", user->currentHP)->Set("NewMaxHP", user->maxHP)->Set("NewShield", user->GetShieldValue());
  return message->Set(RuleValue::Damage, damage)->Set(RuleValue::RealDamage, damage)->Set("CutLife", false);
}

// Each gas is a share of the starting hit points, so changes to the maximum do not move it. Every
// gas is rounded up on its own before the sum: with initHP 1001, two gases of 0.05 give 51 + 51 =
// 102, not 101.
int64_t GameMaster::GetGasDamage() const {
  const auto damageOf = [&](const List<Ref<ExtraComponent>>& rules) {
    return ComponentsOfType(rules, ComponentType::Gas).Sum([&](const auto& gas) {
      return ToInt64(std::ceil(gas->Param1 * User()->initHP));
    });
  };
  // Before the first stage, and past the last, there is no stage to add: the dungeon's own gas counts alone.
  const int64_t dungeonGas = damageOf(battleStatus->DungeonInfo->ExtraComponents);
  if (battleStatus->DungeonInfo->currentStage == -1) return dungeonGas;
  const auto stage = CurrentStage();
  return stage ? dungeonGas + damageOf(stage->ExtraComponents) : dungeonGas;
}

// Disturbing buffs multiply, so two of 0.5 leave a quarter of the healing, and one of 1 or more
// stops it whatever the state's own factor is.
double GameMaster::GetRecoverRatio(const List<Ref<UserBuff>>& buffs, const Ref<BattleSnapShot>& state) {
  double ratio = 1;
  for (const auto& buff : buffs) {
    if (buff->buffType == BuffType::RecoverDisturbed) ratio *= std::max(1 - buff->value, 0.0);
  }
  return ratio * state->UserHealRaito;
}

// A `recover` other than 0 replaces the card's own amount; the card's roll for a double heal is made all the same.
Ref<GameMessage> GameMaster::Heal(const Ref<CardInfoInBattle>& ci, double recover, bool byAttack) {
  const DepthGuard guard(*this);
  double amount = 0;
  bool doubled = false;
  if (ci) {
    const double recovery = ci->GetRcv(battleStatus);
    // Rounding down comes before doubling: a recovery of 33 at a multiplier of 1.5 gives 49, and
    // 98 when doubled, not 99.
    amount = std::floor(recovery * battleStatus->currentMultiplier());
    const double chance = ci->GetDoubleHealChance(battleStatus);
    // RandomValue is called only for a card with a chance above 0. Dropping that test would draw a
    // number for every heal.
    doubled = chance > 0 && chance > RandomValue();
    if (doubled) amount *= 2;
    // UseCard reads this set to decide whether the card's GoTrashWithoutHeal skills run. The card
    // enters it even when the amount comes to 0.
    AddToSet(healedCardId, ci->ID);
  }
  const int offered = SaturateToInt32(recover != 0 ? std::floor(recover) : amount);
  const double ratio = GetRecoverRatio(User()->userBuffList, battleStatus);
  // The ratio works on the amount already rounded down, and the result is rounded down again: 49
  // offered at a ratio of 0.5 heals 24. TotalHeal counts this figure, not what User()->Heal makes
  // of it.
  const int healed = SaturateToInt32(std::floor(ratio * offered));
  battleStatus->TotalHeal += healed;

  const auto message = NewMessage(MessageType::Heal)->Card(ci ? ci->ID : std::numeric_limits<int>::max());
  message->Add(User()->Heal(*this, healed, false));
  message->Crit = doubled;
  return message->Numbers(offered, healed)->Set("Ratio", ratio)->Set("ByAttack", byAttack);
}

// `param1` is a share of the starting hit points, `param2` a fixed amount. The current hit points stay as they are.
Ref<GameMessage> GameMaster::ChangeMaxHP(double param1, double param2) {
  const auto user = User();
  // A negative share counts as 0, so only param2 can lower the maximum. With initHP 1000, a share
  // of 0.25 and a fixed -50, the change is 250 - 50 = 200. The two parts are rounded down
  // separately.
  const int64_t diff = ToInt64(std::floor(param2) + std::floor(std::max(param1, 0.0) * user->initHP));
  const auto message = NewMessage(MessageType::MaxHPChange)->Set("OldMax", user->maxHP);
  user->maxHP += diff;
  return message->Set("NewMax", user->maxHP)->Set("NewCurr", user->currentHP)->Set("Diff", diff);
}

bool GameMaster::CheckManaFeedable() const {
  // A MaxSwapChance of 0 means there is no bar to fill. Otherwise mana is accepted until the stock
  // of swap chances is full.
  const auto user = User();
  return user->MaxSwapChance != 0 && user->CurrentSwapChance < user->MaxSwapChance;
}

// A full bar becomes a swap chance, and the next bar is one longer.
Ref<GameMessage> GameMaster::AddMana(int cardID, int monsterID, float waitTime) {
  if (!CheckManaFeedable()) return ScreenMessage(MessageType::General);  // an empty step, which no rule reads
  const auto message = NewMessage(MessageType::AddMana);
  const auto user = User();
  user->currentMP += 1;
  if (user->currentMP >= user->maxMP) {
    // With 4 of 5 mana, this point fills the bar: one more swap chance, mana back to 0 and a new
    // maximum of 6. One call makes at most one swap chance, and the clamp below cuts any mana
    // still above the new maximum.
    user->CurrentSwapChance += 1;
    user->currentMP -= user->maxMP;
    user->maxMP += 1;
    message->Set("MakeSuperSwap", 1);
  }
  user->currentMP = std::min(user->currentMP, user->maxMP);
  message->Set("CardID", cardID)->Set(RuleValue::MonID, monsterID)->Set("CurrMana", user->currentMP);
  return message->Set("MaxMana", user->maxMP)->Set("TrickCnt", user->CurrentSwapChance)->Set("WaitTime", waitTime);
}

void GameMaster::AddMana(const Ref<GameMessage>& parent, int cardID, int monsterID, float waitTime) {
  parent->Add(AddMana(cardID, monsterID, waitTime));
}

void GameMaster::AddManaOnCardAttack(const Ref<GameMessage>& parent, const Ref<CardInfoInBattle>& card) {
  if (!card->noAttack()) AddMana(parent, card->ID, NO_SOURCE, 0);
}

// Uses the same keys as AddMana for the three numbers, but changes nothing.
Ref<GameMessage> GameMaster::CreateUpdateSwapChanceMsg() {
  const auto user = User();
  return NewMessage(MessageType::UpdateSwapChance)
      ->Set("CurrMana", user->currentMP)
      ->Set("MaxMana", user->maxMP)
      ->Set("TrickCnt", user->CurrentSwapChance);
}
