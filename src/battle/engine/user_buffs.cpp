// The player's buffs and debuffs: taking effect, counting down and ending.

#include "battle/engine/engine_support.h"
#include "battle/rules/artifacts/artifact_extensions.h"

using namespace EngineSupport;

namespace {

int64_t CeilToInt64(double value) { return ToInt64(std::ceil(value)); }

// RaiseMaxHP and UndoMaxHP expect one of these types. One added here without its own branch there
// would fall through to HealthFromCards and be counted by recovery.
bool ChangesMaxHP(BuffType type) {
  return type == BuffType::ExtraHealth || type == BuffType::IncreaseHealth || type == BuffType::IncreaseTotalHealth ||
         type == BuffType::IncreaseHealthByTotalAttack || type == BuffType::IncreaseHealthByTotalRecover;
}

// Only a full deck's worth of cards counts, so cards made in battle add nothing.
int64_t HealthFromCards(const BattleUser& user, const UserBuff& buff) {
  constexpr int kDeckSize = 27;
  const auto stat = buff.buffType == BuffType::IncreaseHealthByTotalAttack ? &CardInfoInBattle::AtkOrigin
                                                                           : &CardInfoInBattle::RcvOrigin;
  // Uses the cards' origin stats, not the current ones, and rounds up: a total of 1001 at 0.1
  // gives 101.
  return CeilToInt64(user.cardinfos.Take(kDeckSize).Sum(stat) * buff.value);
}

// This and UndoMaxHP are false when the cards add up to nothing, which is not reported.
bool RaiseMaxHP(BattleUser& user, const UserBuff& buff) {
  // A value of 0.5 turns a maximum of 1001 into 1502, rounded up. IncreaseTotalHealth scales the
  // current hit points too; IncreaseHealth leaves them as they are.
  if (buff.buffType == BuffType::IncreaseHealth || buff.buffType == BuffType::IncreaseTotalHealth) {
    user.maxHP = CeilToInt64((buff.value + 1) * user.maxHP);
    if (buff.buffType == BuffType::IncreaseTotalHealth) user.currentHP = CeilToInt64((buff.value + 1) * user.currentHP);
    return true;
  }
  const bool isFixed = buff.buffType == BuffType::ExtraHealth;
  const int64_t amount = isFixed ? ToInt64(buff.value) : HealthFromCards(user, buff);
  user.maxHP += amount;
  user.currentHP += amount;
  return isFixed || amount != 0;
}

// Takes back what RaiseMaxHP gave. Ratios are divided out, so 1500 at 0.5 returns to 1000, while
// amounts are subtracted. It must run on the maximum as it stands when the buff ends, since other
// buffs may have changed it meanwhile.
bool UndoMaxHP(BattleUser& user, const UserBuff& buff) {
  if (buff.buffType == BuffType::IncreaseHealth || buff.buffType == BuffType::IncreaseTotalHealth) {
    user.maxHP = CeilToInt64(user.maxHP / (buff.value + 1));
    if (buff.buffType == BuffType::IncreaseTotalHealth) user.currentHP = CeilToInt64(user.currentHP / (buff.value + 1));
    return true;
  }
  if (buff.buffType == BuffType::ExtraHealth) {
    // A fixed bonus never takes the maximum below 1.
    user.maxHP = std::max<int64_t>(user.maxHP - ToInt64(buff.value), 1);
  } else {
    const int64_t amount = HealthFromCards(user, buff);
    if (amount == 0) return false;
    // Worked out again from the cards as they stand, so it need not be what the buff once gave.
    user.maxHP -= amount;
  }
  // Lost maximum is not charged to the current hit points unless they exceed it: 900 of 1200
  // becomes 900 of 1000, and 1100 of 1200 becomes 1000.
  user.currentHP = std::min(user.currentHP, user.maxHP);
  return true;
}

// `oldMax` must be taken before the change, as the new values are read from the player here.
Ref<GameMessage> MaxHPMessage(const GameMaster& engine, int64_t oldMax) {
  const auto user = engine.User();
  return engine.NewMessage(MessageType::MaxHPChange)
      ->Set("OldMax", oldMax)
      ->Set("NewMax", user->maxHP)
      ->Set("NewCurr", user->currentHP);
}

// Raises only the cards that are in the zone at this moment; one that enters later gets nothing.
// Any extraParam other than "InHand" means the field. A ratio of 0.5 takes 200 to 300, a fixed 50
// takes it to 250.
void RaiseCurrentAttack(const GameMaster& engine, const UserBuff& buff) {
  const auto state = engine.battleStatus;
  state->User->CardStatsChanged();
  for (const auto& card : CardsOf(engine, buff.extraParam == "InHand" ? state->hand : state->field)) {
    const double raise =
        buff.buffType == BuffType::IncreaseAtkPersistFixed ? buff.value : card->AtkCurrent * buff.value;
    card->Set(&CardInfoInBattle::AtkCurrent, card->AtkCurrent + raise);
  }
}

// A bleeding spares the player on its last tick; a poison does not.
Ref<GameMessage> DealDamageOverTime(GameMaster& engine, const UserBuff& buff) {
  const int64_t hp = engine.User()->currentHP;
  // UpdateUserBuff has already lowered lifeTime, so 0 here is the last tick. A buff with lifeTime
  // -1 passes and keeps bleeding.
  if (buff.buffType == BuffType::Bleeding && hp >= 0 && buff.lifeTime != 0) {
    return engine.DamageUserByEvent(ToInt64(buff.value))->Set(RuleValue::Atb, -1);
  }
  if (buff.buffType == BuffType::RatioPoisoned && hp >= 1) {
    // The share is taken from the current hit points, so the loss shrinks tick by tick: at 0.5,
    // 1000 loses 500 and then 250.
    return engine.DamageUserByEvent(ToInt64(buff.value * hp))
        ->Set(RuleValue::Atb, static_cast<int>(CardAttribute::None));
  }
  return nullptr;
}

// A lifeTime of -1 never runs out. Half-turn buffs are left to ExpireHalfTurnUserBuff, even at 0.
bool HasRunOut(const Ref<UserBuff>& buff) {
  return buff->lifeTime <= 0 && buff->lifeTime != -1 && !buff->isHalfTurnBuff;
}

Ref<Artifact> FindImmunity(const BattleUser& user, BuffType type) {
  return user.Artifacts.Find([type](const auto& artifact) {
    return OfKind<ImmuneDebuff>(artifact->Extensions).Any([type](const auto& e) { return e->DebuffType == type; });
  });
}

// A binding's value is a slot counted from 1, the hand's following the field's: 0 draws a field slot, -1 a hand slot.
double DebuffValue(GameMaster& engine, const Ref<MonsterInfo>& monster, BuffType type, double value) {
  // Fixed when the debuff is made, so later changes to the monster's attack do not alter it. An
  // attack of 125 at 0.5 gives 62.
  if (type == BuffType::Bleeding) return std::floor(monster->attack * value);
  if (type != BuffType::Binding) return value;
  constexpr int kFirstHandSlot = FIELD_SIZE + 1;
  if (value == 0) return engine.RandomRange(1, kFirstHandSlot);
  // As in the field draw above, the upper bound passed is the number just after the last slot
  // wanted.
  if (value == -1) return engine.RandomRange(kFirstHandSlot, kFirstHandSlot + engine.battleStatus->hand.Count());
  return value;
}

}  // namespace

Ref<GameMessage> GameMaster::ApplyUserBuff(const Ref<UserBuff>& buff, bool attachStatMap) {
  buff->ID = battleStatus->GetNextID();
  // Trick and Heal take their whole effect at once, so they are not listed and have nothing to
  // count down or undo.
  if (buff->buffType != BuffType::Trick && buff->buffType != BuffType::Heal) User()->userBuffList.Add(buff);
  return ActivateUserBuff(buff, attachStatMap);
}

Ref<GameMessage> GameMaster::ActivateUserBuff(const Ref<UserBuff>& buff, bool attachStatMap) {
  const auto user = User();
  const BuffType type = buff->buffType;
  if (type == BuffType::Heal) return Heal(nullptr, SaturateToInt32(buff->value * user->maxHP), false);
  if (type == BuffType::Trick) {
    const auto tricks = NewMessage();
    // Counts up against a value that may have a fraction, so 2 gives two chances and 2.5 gives
    // three, each with its own message.
    for (int given = 0; given < buff->value; ++given) {
      CheckRound(given);
      user->CurrentSwapChance += 1;
      tricks->Add(CreateUpdateSwapChanceMsg());
    }
    return tricks;
  }

  const auto message =
      NewMessage(MessageType::ApplyUserMagic)->Show("BuffInfo", buff)->SetShown("user", [&] { return ShownUser(); });
  if (ChangesMaxHP(type)) {
    const int64_t oldMax = user->maxHP;
    if (RaiseMaxHP(*user, *buff)) message->Add(MaxHPMessage(*this, oldMax));
  } else if (type == BuffType::IncreaseAtkPersistFixed || type == BuffType::IncreaseAtkPersistRatio) {
    RaiseCurrentAttack(*this, *buff);
  }
  if (attachStatMap) AttachStatMap(message, battleStatus->field);
  return message;
}

// Null when there is no maximum to restore or the cards add up to nothing. Attack raised by
// RaiseCurrentAttack is not taken back here.
Ref<GameMessage> GameMaster::AfterBuffRemoved(const Ref<UserBuff>& buff) {
  const auto user = User();
  const int64_t oldMax = user->maxHP;
  if (!ChangesMaxHP(buff->buffType) || !UndoMaxHP(*user, *buff)) return nullptr;
  const auto settled = user->Heal(*this, 0, false);  // brings the hit points within the new maximum
  const auto message = MaxHPMessage(*this, oldMax);
  message->Add(settled);
  return message;
}

// Monsters' debuffs count down before the monsters act, the player's own buffs after (`isAttacked`).
Ref<GameMessage> GameMaster::UpdateUserBuff(bool isAttacked, bool turnPassed) {
  const auto user = User();
  Ref<GameMessage> result;
  const auto report = [&](const Ref<GameMessage>& message) {
    if (result) {
      result->Add(message);
    } else {
      result = message;
    }
  };

  if (turnPassed) {
    for (const auto& buff : user->userBuffList) {
      // With isAttacked false this passes over the player's own buffs, with true over the
      // monsters', so the two calls in ProceedTurn count each buff once.
      if (buff->isHalfTurnBuff || buff->fromEnemy == isAttacked) continue;
      // Lowered before the damage is dealt, because DealDamageOverTime tells the last tick by a
      // lifeTime of 0. Values of 0 and -1 stay as they are.
      if (buff->lifeTime >= 1) buff->lifeTime -= 1;
      // May report null. `result` then stays unset, and the first real message becomes the root.
      report(DealDamageOverTime(*this, *buff));
    }
  }

  // An instant buff that has also run out is listed twice and ends twice: replays count on it.
  auto ended = user->userBuffList.Where(HasRunOut);
  if (!turnPassed) ended.AddRange(user->userBuffList.Where(&UserBuff::isInstantBuff));
  // All ended buffs leave the list before the update is shown and before the first one is undone,
  // so the message lists only those that remain.
  for (const auto& buff : ended) user->userBuffList.Remove(buff);
  // The ended buffs' messages go under it; where none ended it only shows the list, and mostly none has.
  if (ended.Empty()) {
    report(MakeUserBuffPacket());
    return result;
  }
  // Besides showing the list, this guarantees that `result` is set before ExpireBuff uses it as
  // the parent.
  report(NewMessage(MessageType::UserMagicUpdate)->ShowAll("UserMagics", user->userBuffList));
  for (const auto& buff : ended) ExpireBuff(buff, result);
  return result;
}

// Both callers take the buff off the list first. The maximum is restored before a curse strikes,
// so its damage is the maximum without this buff.
void GameMaster::ExpireBuff(const Ref<UserBuff>& buff, const Ref<GameMessage>& parent) {
  parent->Add(AfterBuffRemoved(buff));

  const bool isCurse = buff->buffType == BuffType::CursedImmortal || buff->buffType == BuffType::DeathCurse;
  if (!isCurse || buff->value <= 0) return;
  // A curse that ends once the last stage is clear does no harm, so it cannot turn a won dungeon
  // into a loss.
  if (battleStatus->DungeonInfo->IsOnLastStage() && CurrentStage()->IsClear()) return;
  parent->Add(DamageUserByEvent(User()->maxHP, buff->buffType == BuffType::CursedImmortal));
}

Ref<GameMessage> GameMaster::ExpireHalfTurnUserBuff() {
  const auto ended = User()->userBuffList.Where(&UserBuff::isHalfTurnBuff);
  if (ended.Empty()) return ScreenMessage(MessageType::General);  // an empty step, which no rule reads
  const auto message = NewMessage();
  // Two loops, so that each ending runs with none of the other half-turn buffs still listed.
  for (const auto& buff : ended) User()->userBuffList.Remove(buff);
  for (const auto& buff : ended) ExpireBuff(buff, message);
  return message;
}

Ref<GameMessage> GameMaster::MakeUserDebuff(const Ref<MonsterInfo>& mi, BuffType type,
                                            const Ref<MasterMonsterSkill>& mms) {
  // The skill's Param1 is the lifetime and Param2 the value; repeated use adds separate debuffs
  // instead of piling up on one.
  return MakeUserDebuff(mi, type, ToInt32(mms->Param1), mms->Param2, false, "");
}

Ref<GameMessage> GameMaster::MakeUserDebuff(const Ref<MonsterInfo>& mi, BuffType type, int life, double val,
                                            bool AccValue, const std::string& iconOverride) {
  const auto user = User();
  // Tested before DebuffValue, so a blocked debuff draws no random number. Swapping the two would
  // shift every later draw.
  if (const auto artifact = FindImmunity(*user, type)) {
    return NewMessage(MessageType::DebuffBlocked)->Show("Artifact", artifact);
  }

  const double value = DebuffValue(*this, mi, type, val);
  // With AccValue the first debuff of this type from a monster is reused: its value grows, say 100
  // + 50 = 150, while its lifetime is replaced, not added to. Its ID and flags stay.
  const auto existing = AccValue ? BuffsOfType(type).Find(&UserBuff::fromEnemy) : nullptr;
  const auto buff = existing ? existing : New<UserBuff>();
  if (!existing) {
    buff->ID = battleStatus->GetNextID();
    buff->buffType = type;
    buff->fromEnemy = true;
    buff->isDebuff = true;
    // A life of 0 ends with this turn through ExpireHalfTurnUserBuff; the countdown passes over
    // it.
    buff->isHalfTurnBuff = life == 0;
  }
  buff->lifeTime = life;
  buff->value += value;
  if (!iconOverride.empty()) buff->iconNameOverride = iconOverride;

  // The player is shown as the debuff finds them: the screen adds the new debuff's icon itself, from "BuffInfo".
  const auto message =
      NewMessage(MessageType::ApplyUserMagic)->Show("BuffInfo", buff)->SetShown("user", [&] { return ShownUser(); });
  if (!existing) user->userBuffList.Add(buff);
  return message;
}

Ref<GameMessage> GameMaster::MakeUserBuffPacket() {
  return ScreenMessage(MessageType::UserMagicUpdate)->ShowAll("UserMagics", User()->userBuffList);
}
