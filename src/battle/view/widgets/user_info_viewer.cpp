/*
 * Draws the player's hit points, shield and mana, and forecasts whether the monsters' next attacks
 * would kill. The values on show are kept as members, so that damage and healing can move the bars
 * in stages. UpdateHPWarning runs the coming hits on a copy of the battle state and leaves
 * expectedHP and expectedMaxHP for the healing preview. Init must come before UpdateInfo with a
 * living user, because the forecast reaches the engine through gv.
 */
#include "battle/view/widgets/user_info_viewer.h"

#include "battle/rules/components/extra_component.h"
#include "battle/rules/monsters/extensions/stat_extensions.h"
#include "battle/view/widgets/homing_missile.h"
#include "battle/view/widgets/monster_skill_view.h"
#include "battle/view/widgets/monster_viewer.h"
#include "battle/view/widgets/widget_support.h"

namespace {

// The player's life as the monsters' coming turn wears it down.
struct Forecast {
  int64_t hp;
  int64_t maxHp;
  int64_t shield;

  // Applies one hit in sequence: reduction by buffs, shield, then life. With a shield of 30, 50
  // damage uses up the shield and takes 20 from hp. It also changes buffs in the given state, so
  // the caller must pass a copy.
  void TakeHit(const MonsterInfo& monster, const Ref<BattleSnapShot>& state) {
    const CardAttribute atb = monster.GetAtb();
    int64_t damage = ToInt64(std::ceil(static_cast<float>(GameMaster::GetDamageRatio(atb, state) * monster.attack)));
    damage = GameMaster::GetReducedDamage(atb, damage, state->User->userBuffList);
    const int64_t absorbed = shield > 0 ? std::min(shield, damage) : 0;
    shield -= absorbed;
    damage -= absorbed;

    const auto cutLife = [&](MonsterEvent timing) {
      if (!monster.HasSkill(SkillType::CutLife)) return;
      const Ref<MasterMonsterSkill> cut = monster.GetSkill(SkillType::CutLife);
      // The cut is worked out from what got past the shield: Param2 10, Param1 0.5 and 20 damage
      // take 20 off the maximum.
      if (cut->getConditionType() == timing) maxHp -= FloorToInt(cut->Param2 + cut->Param1 * damage);
      hp = std::min(hp, maxHp);
    };
    // Between the two cuts, CutLifeOnly sends the damage to the maximum instead of hp: at 50 of
    // 100, a hit of 20 leaves 50 of 80.
    cutLife(MonsterEvent::BeforeAttack);
    (monster.HasSkill(SkillType::CutLifeOnly) ? maxHp : hp) -= damage;
    cutLife(MonsterEvent::AfterAttack);
    hp = std::min(hp, maxHp);
    for (const Ref<UserBuff> buff : state->User->userBuffList) {
      // Each hit counts the stack down, and below 0 it starts again at maxValue, so the next
      // monster's hit may be reduced differently.
      if (buff->buffType == BuffType::StackShield && --buff->value < 0) buff->value = buff->maxValue;
    }
  }
};

bool AttacksNextTurn(MonsterInfo& monster, const Ref<BattleSnapShot>& state) {
  if (monster.treated || monster.IsPacifist() || monster.attack == 0) return false;
  if (monster.HasSkill(SkillType::NoAttack) || monster.HasActivatedSkill<MSNoAttack>(state, MonsterEvent::None)) {
    return false;
  }
  for (const DebuffType type : {DebuffType::Stun, DebuffType::Sleep, DebuffType::Freeze}) {
    if (monster.HasDebuff(type) > 0) return false;
  }
  return monster.currentTurnToAtk == 1 || monster.TurnToAtk == 1;
}

}  // namespace

void UserInfoViewer::OnCreate() {
  shake = hpBar->Get<PositionTweener>();
  shake->SetEnabled(false);
}

void UserInfoViewer::Init(const Handle<BattleBoard>& gameView) { monsterSkillView->gv = gv = gameView; }

void UserInfoViewer::UpdateInfo(const Ref<BattleUser>& battleUser) {
  if (!battleUser) return;
  userInfo = battleUser;
  UpdateHealthShieldBar(battleUser);
  manaBar->SetActive(battleUser->MaxSwapChance != 0);
  if (manaBar->IsActive()) manaBar->SetGauge(battleUser->currentMP, battleUser->maxMP, true);
  UpdateHPWarning();
}

void UserInfoViewer::UpdateHealthShieldBar(const Ref<BattleUser>& user) {
  UpdateHealthShieldBar(user->currentHP, user->GetShieldValue(), user->maxHP, true);
}

void UserInfoViewer::UpdateHealthShieldBar(int64_t hp, int64_t shieldValue, int64_t maxHealth, bool guide) {
  currentHP = hp;
  shield = shieldValue;
  maxHP = maxHealth;
  const double whole = maxHP + shield;
  // With initHP 1000, a maximum of 600 and a shield of 100, the bars shrink to 0.7 of their
  // length; they don't grow past 1 or reach 0.
  const float length = userInfo && userInfo->initHP > 0 ? Clamp(whole / userInfo->initHP, 0.001, 1) : 1;
  for (const Handle<Node> image : barImgs) image->SetLocalScale({length, 1, 1});
  if (guide) hpGuideBar->SetGauge(currentHP + shield, whole, true);
  hpBar->SetGauge(currentHP + shield, whole, true);
  shieldBar->SetGauge(shield, whole, guide);
  WriteHP(currentHP);
}

void UserInfoViewer::WriteHP(int64_t hp) {
  using ClientUtil::GetLocalStr;
  // A blow may take the player below nothing, and the engine keeps that; the texts show no less than 0.
  hp = std::max<int64_t>(hp, 0);
  const std::string plain = GetLocalStr("HP_FORMAT", false, hp, maxHP);
  // The hit points and the shield are given apart as well ({2} and {3}), so that the text can show the shield beside
  // them instead of a sum that stands over the maximum.
  hpText->SetText(shield > 0 ? GetLocalStr("HP_FORMAT_SHIELD", false, hp + shield, maxHP, hp, shield) : plain);
  hpTextForScouter->SetText(shield > 0 ? GetLocalStr("HP_FORMAT_SHIELD_SCOUTER", false, hp, shield, hp + shield, maxHP)
                                       : plain);
}

Routine UserInfoViewer::OnDamaged(int64_t hp, int64_t maxHealth, int64_t newShield) {
  // Taken before the stored values are overwritten. A loss of maximum counts as well: from 100 of
  // 100 to 80 of 80 gives 40.
  const int64_t loss = (currentHP + maxHP + shield) - (hp + maxHealth + newShield);
  StartShake();
  UpdateHealthShieldBar(hp, newShield, maxHealth, false);
  OnDamagedSound(loss);
  co_await Seconds(0.2f);
  UpdateUserShieldInfo();
  co_await NextFrame();
}

void UserInfoViewer::OnDamagedSound(int64_t loss) {
  if (loss <= 0) return;
  if (loss > currentHP) CancelCalls("PlayWarning");
  // currentHP is already the life left after the hit: with 60 of 100 left, a loss of 40 is over a
  // quarter and plays the second sound, a loss of 70 the third.
  SoundManager::Instance()->PlaySfx(soundDamaged[loss > currentHP ? 2 : loss > maxHP / 4 ? 1 : 0]);
}

void UserInfoViewer::StartShake() {
  shake->Replay();
  // A second hit during a shake gets its full time instead of being cut short by the first one's
  // end.
  CancelCalls("EndShake");
  After(0.15f, &UserInfoViewer::EndShake).Named("EndShake");
}

void UserInfoViewer::EndShake() {
  hpBar->GetNode()->SetLocalX(0);
  shake->SetEnabled(false);
}

Routine UserInfoViewer::OnRecover(int64_t recover) {
  const int64_t shieldNow = userInfo->GetShieldValue();
  currentHP += std::min(recover, maxHP - currentHP);
  hpGuideBar->SetGauge(currentHP + shieldNow, maxHP + shieldNow, true);
  co_await Seconds(0.5f);
  UpdateHealthShieldBar(currentHP, userInfo->GetShieldValue(), maxHP, true);
  UpdateHPWarning();
}

void UserInfoViewer::previewingRecover(int64_t recover) {
  const int64_t heal = std::min(recover, maxHP - currentHP);
  hpGuideBar->inbound = true;
  hpGuideBar->SetGauge(currentHP + heal + shield, maxHP + shield, true);
  // The heal is tested against the stored forecast: -10 expected and 30 healed gives 20, so the
  // warning goes off. currentHP itself stays unchanged.
  HPWaringOnOff(std::min(expectedHP + heal, expectedMaxHP) <= 0);
  WriteHP(currentHP + heal);
}

Routine UserInfoViewer::UpdateGaugeRoutine(int64_t newMax, int64_t newCurr, float animFrame) {
  // The bar holds life and shield together, so the shield is taken off to get life alone.
  const double oldMax = hpBar->mMax - shield;
  const double oldCurr = hpBar->mTarget - shield;
  for (int frame = 0; frame < animFrame; ++frame) {
    const double share = (frame + 1.0) / animFrame;
    UpdateHealthShieldBar(ToInt64(oldCurr + (newCurr - oldCurr) * share), shield,
                          ToInt64(oldMax + (newMax - oldMax) * share), true);
    co_await NextFrame();
  }
  // Sets the exact end values, also when animFrame is 0 and the loop doesn't run.
  UpdateHealthShieldBar(newCurr, shield, newMax, true);
}

void UserInfoViewer::UpdateHPWarning(int64_t hp, int64_t maxHealth, int64_t shieldValue) {
  if (!userInfo) return;
  if (currentHP <= 0) return HPWaringOnOff(false);
  Forecast life{std::min(hp, maxHealth), maxHealth, shieldValue};
  const Ref<GameMaster> master = gv->Master();
  // TakeHit counts down shield buffs, which must not reach the real battle.
  const Ref<BattleSnapShot> state = master->battleStatus->PreviewCopy();
  for (const Handle<MonsterViewer> view : gv->MonsterViews()) {
    if (!view || !view->IsActiveInScene() || view->dead) continue;
    if (AttacksNextTurn(*view->Monster(), state)) life.TakeHit(*view->Monster(), state);
  }
  const Ref<StageInfo> stage = state->DungeonInfo->GetCurrentStage();
  if (stage && ComponentsOfType(stage->ExtraComponents, ComponentType::GasFilter).Empty()) {
    // Gas passes the shield by and goes straight to life.
    life.hp -= master->GetGasDamage();
  }
  expectedHP = life.hp;
  expectedMaxHP = life.maxHp;
  HPWaringOnOff(std::min(life.hp, life.maxHp) <= 0);
}

void UserInfoViewer::HPWaringOnOff(bool on) {
  dangerRed->SetActive(on);
  if (!on) return CancelCalls("PlayWarning");
  // A warning already repeating is left alone, so a new forecast with the same result doesn't
  // start it over.
  if (soundWarning && !HasCall("PlayWarning")) {
    Every(0.1f, soundWarning->Length(), &UserInfoViewer::PlayWarning).Named("PlayWarning");
  }
}

void UserInfoViewer::PlayWarning() {
  if (gv->Master()->battleStatus->Mod != "PvP") SoundManager::Instance()->PlaySfx(soundWarning);
}

Routine UserInfoViewer::AddManaRoutine(Handle<Node> origin, Ref<GameMessage> m) {
  if (!origin) {
    OnManaballFin(m);
    co_return;
  }
  // Kept now, since the origin may be gone after the wait below.
  const Vec3 start = origin->WorldPosition();
  const bool fromCard = m->GetInt("MonID") == std::numeric_limits<int>::min();
  if (fromCard) {
    ShowCopy(manaballCreateEffTemplate, this)->SetWorldPosition(start);
    co_await Seconds(0.5f);
  }
  const Handle<Node> ball = ShowCopy(manaBallTemplate, this);
  ball->SetWorldPosition(start);
  ball->SetLocalZ(0);
  const Handle<HomingMissile> missile = ball->Get<HomingMissile>();
  missile->target = manaBar->text->GetNode();
  missile->msg = m;
  // Bound weakly, so that a ball landing after the viewer is gone doesn't call into it.
  missile->onFin = BindWeak(&UserInfoViewer::OnManaballFin);
  if (m->Params.Contains("WaitTime")) co_await Seconds(m->GetDouble("WaitTime"));
}

void UserInfoViewer::OnManaballFin(const Ref<GameMessage>& m) {
  // Balls can land out of order. Once message 7 is in, a late 5 is dropped; its mana isn't missed,
  // as messages carry the current total, not the gain.
  if (m->ID <= lastTreatedMsgID) return;
  const int mana = m->GetInt("CurrMana");
  const int maxMana = m->GetInt("MaxMana");
  gv->SetSwapChances(m->GetInt("TrickCnt"));
  SoundManager::Instance()->PlaySfx(soundMana);
  manaBar->SetGauge(mana, maxMana);
  lastTreatedMsgID = m->ID;
}

void UserInfoViewer::OnManaballFinFull() { manaBar->SetGauge(userInfo->maxMP, userInfo->maxMP); }

void UserInfoViewer::StartScouter() {
  monsterSkillView->Apply(true);
  monsterSkillView->ShowMaxHp(true);
  SetScouter(true);
}

void UserInfoViewer::EndScouter() {
  monsterSkillView->ShowMaxHp(false);
  SetScouter(false);
}

// WriteHP fills both labels, so the switch needs no new text.
void UserInfoViewer::SetScouter(bool show) {
  hpTextForScouter->SetActive(show);
  hpText->SetActive(!show);
}
