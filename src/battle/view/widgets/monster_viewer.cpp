/*
 * Sets up and refreshes one monster's figure, bars, icons and labels, and plays the hits it takes.
 * SetMonsterInfo stores a clone and the running values, and Initialize must follow it, since the
 * set-up reads both. From then on OnDamaged lowers the running values itself, and UpdateStat draws
 * them against the maxima in the clone. The board handle is empty outside a battle, so reports to
 * the board are made only when there is one.
 */
#include "battle/view/widgets/monster_viewer.h"

#include "battle/rules/monsters/extensions/appearance_extensions.h"
#include "battle/rules/monsters/extensions/stat_extensions.h"
#include "battle/view/widgets/monster_item.h"
#include "battle/view/widgets/widget_support.h"
#include "core/services/game_settings.h"

namespace {

constexpr double kHeavyHit = 0.2;  // of the monster's health

template <class Extension>
bool HasExtension(const MonsterInfo& monster) {
  return monster.GetAllSkills().Any([](const Ref<MonsterSkill>& skill) { return skill->HasExtension<Extension>(); });
}

}  // namespace

void MonsterViewer::OnCreate() {
  MonsterViewerBase::OnCreate();
  GetOrAdd<Spring>()->SetEnabled(false);
  orignalMonsterImageOffset = imageRoot->LocalPosition();
  oriHPBarPosY = hpBar->GetNode()->LocalPosition().y;
  overKillTemplate->SetActive(false);
  // The subscription lasts until OnDestroy, also while the viewer has no monster yet, which is why
  // UpdateAtb checks for one.
  RadioStation::OnColorBlindModeChanged.Subscribe(this, &MonsterViewer::UpdateAtb);
}

void MonsterViewer::OnDestroy() { RadioStation::OnColorBlindModeChanged.Unsubscribe(this, &MonsterViewer::UpdateAtb); }

void MonsterViewer::SetMonsterInfo(const Ref<MonsterInfo>& mi) {
  monsterInfoDepricated = Clone(mi);
  currentHP = mi->CurrentHP;
  currentTurnToAtk = mi->currentTurnToAtk;
}

void MonsterViewer::Initialize(const Handle<BattleBoard>& gameView, bool useAnimViewer) {
  const Ref<MonsterInfo> monster = Monster();
  const Ref<MasterMonster> row = monster->GetMasterMonster();
  gv = gameView;
  // The old aura hangs on the old figure, so it goes before MakeFigure hands that figure back. The
  // items are cleared because they are added again below.
  RemoveAllDynamicResource();
  SetActive(true);
  if (useAnimViewer) MakeFigure(monster->Img.empty() ? row->Img : monster->Img);
  if (animViewer) animViewer->PlayIdle(row->IdleAnim);
  UpdateScale();
  // UpdateScale comes first because FitToPicture reads the scale it sets on imageRoot.
  FitToPicture();
  LayOutBars();

  originalDefence = monster->defence;
  // Set before UpdateInfo, whose CountRaidBossHP would otherwise report the difference from the
  // previous count as damage.
  countedHP = currentHP;
  UpdateInfo(true);
  UpdateShieldIcon();
  WriteIfBound(maxDamageLabel, std::to_string(monster->maxDamage));
  UpdateTTAGauge();
  dead = false;
  UpdateDebuffEff();
  moveForTaunt->SetLocalPosition({0, 0, 0});
  monsterForAnim->Get<Widget>()->SetAlpha(1);
  // Comes after LayOutBars and UpdateTTAGauge, which switch these bars on.
  if (!gv) {
    hpBar->SetActive(false);
    attackTimeBar->SetActive(false);
    moveForMonsterSkillViewer->SetActive(false);
    IconGrid->SetActive(false);
  }
  HideAction();
  if (const auto states = Get<StateController>()) states->SetEnabled(false);
  GetNode()->SetLocalPosition(originalPos);
  for (const Ref<MonsterItemInfo> item : monster->MonsterItems) AddItem(item);
  UpdatePartsActiveBySkill();
  MakeAura();
}

// For a 120 by 120 picture at scale 1 with its root at 0, the shadow factor is (120 + 120 - 40) /
// 200 = 1, the top is 100 and the level label sits at 120. Without a picture the shadow and label
// stay as they were.
void MonsterViewer::FitToPicture() {
  const Ref<Texture> picture = Texture::Load("CharImg/" + Monster()->GetMasterMonster()->Img);
  if (!picture) return;
  ScaleShadow((picture->Width() + picture->Height() - 40) / 200);
  const float top = (picture->Height() - 20) * imageRoot->LocalScale().y + imageRoot->LocalPosition().y;
  level->GetNode()->SetLocalPosition({0, top + 20, 0});
}

// A BarSize of 100 gives the health and damage bars a face of 104 around a foreground of 100,
// while the turn bar is 100 in both. Icons are placed from the centre: the tier icon at -50,
// ActionRoot at -35 and the icon grid at 40.
void MonsterViewer::LayOutBars() {
  const Ref<MonsterInfo> monster = Monster();
  const float width = monster->GetMasterMonster()->BarSize;
  for (const Handle<Gauge>& gauge : {hpBar, damageGauge, attackTimeBar}) {
    gauge->bar->Face()->SetWidth(gauge == attackTimeBar ? width : width + 4);
    gauge->bar->foreground->SetWidth(width);
  }
  tierIcon->GetNode()->SetLocalX(-width / 2);
  ActionRoot->SetLocalX(15 - width / 2);
  IconGrid->GetNode()->SetLocalX(width / 2 - 10);
  hpBar->SetStandardNumericFormat("N0");
  hpBar->ShowIndicateMax(false);
  hpBar->SetActive(true);

  const bool gauged = monster->oriDamageGaugeValue > 0;
  damageGauge->SetActive(gauged);
  if (gauged && monster->MasterMonsterID == kChargingBossID) {
    StartBossChargeGauge(monster->damageGaugeValue, monster->oriDamageGaugeValue);
  } else if (gauged) {
    damageGauge->SetGauge(monster->damageGaugeValue, monster->oriDamageGaugeValue, true);
    UpdateBarPos(0.2f);
  }
  UpdateBarPos(0);
}

void MonsterViewer::RemoveAllDynamicResource() {
  OffAuraEffect();
  // The map is emptied before the nodes go. Pieces already broken off have left it, so they go on
  // falling.
  for (const Handle<MonsterItem> item : std::exchange(createdItems, {}).Values()) {
    if (item) Destroy(item->GetNode());
  }
}

// Takes the gauge and defence from the clone but keeps the running hit points. With any left, the
// monster is shown again, which undoes an earlier death.
void MonsterViewer::UpdateInfo(bool immediate) {
  currentDamageGaugeValue = Monster()->damageGaugeValue;
  WriteIfBound(defText, std::to_string(Monster()->defence));
  tierIcon->SetSprite(Format("rune_mob_tier{0}", Monster()->GetMonsterTier()));
  if (tierBar) tierBar->SetSprite(Format("monster_turn_bar{0}", Monster()->GetMonsterTier()));
  if (currentHP > 0) {
    SetActive(true);
    Tween::Alpha(monsterForAnim, 1, 0.1f);
    if (animViewer) animViewer->SetAlpha(1);
    dead = false;
  }
  if (animViewer && Monster()->pvpShadow) animViewer->SetColor({0.3f, 0.3f, 0.3f, 0.3f});
  UpdateStat(immediate);
}

void MonsterViewer::UpdateStat(bool immediate) {
  const Ref<MonsterInfo> monster = Monster();
  hpBar->SetGauge(currentHP, monster->health, immediate);
  CountRaidBossHP();
  const bool mortal = MasterTable::Const()->PvPMinMonsterLife > 0;
  level->SetActive(monster->Level >= 1);
  lifeTime->SetActive(monster->Level >= 1 && mortal);
  level->SetText(Format("Lv.{0}", monster->Level));
  lifeTime->SetText(std::to_string(monster->lifeTime));
  if (monster->oriDamageGaugeValue > 0) {
    damageGauge->SetGauge(currentDamageGaugeValue, monster->oriDamageGaugeValue, immediate);
    // The prefix matches both "charge_start" and "charge", so a gauge that runs out during either
    // is answered with the damage clip.
    const bool charging = animViewer && animViewer->GetCurAnimName().starts_with("charge");
    if (charging && currentDamageGaugeValue <= 0) animViewer->PlayAnimation("damage");
  }
  if (currentDamageGaugeValue <= 0) RemoveChargeEff();
  if (!monster->IsPacifist()) attackTimeBar->SetGauge(currentTurnToAtk, monster->TurnToAtk, true);
  actionText->SetText(GetAttackStr());
  UpdateExtraInfo();
}

void MonsterViewer::InitTurnToAtk() {
  currentTurnToAtk = Monster()->TurnToAtk;
  UpdateStat(false);
}

void MonsterViewer::UpdateAtb() {
  if (!Monster()) return;
  const CardAttribute atb = Monster()->GetAtb();
  const bool hidden = Monster()->hideAtb;
  if (!hidden) {
    ShowOutline();
  } else if (animViewer) {
    animViewer->ShowOutline(ClientUtil::ParseColor("#dddee0"));
  }
  const bool tinted = !hidden && atb == CardAttribute::Earth && GameSettings::ColorBlindMode;
  // An Earth monster in colour-blind mode gets the plain bar tinted with its attribute's colour;
  // hidden and Wild ones get it in white. White is written for the coloured sprites too, or a tint
  // would remain after the mode is switched off.
  const bool plain = hidden || tinted || atb == CardAttribute::Wild;
  const Handle<Sprite> fill = hpBar->bar->foreground.As<Sprite>();
  fill->SetSprite(plain ? "monster_life_bar" : "monster_HP_" + EnumName(atb));
  fill->color = tinted ? ClientUtil::GetAttributeColor(atb) : ViewColor::kWhite;
}

void MonsterViewer::UpdateShieldIcon() {
  // The starting defence counts too, so a shield worn down to 0 keeps its icon.
  shieldIcon->SetActive(Monster()->defence > 0 || originalDefence > 0);
  ShowIfBound(armorIcon, Monster()->GetArmor() > 0);
  ShowIfBound(maxDamageIcon, Monster()->maxDamage > 0);
  ShowIfBound(dodgeIcon, HasExtension<MSSetDodgeCount>(*Monster()));
  IconGrid->Reposition();
}

void MonsterViewer::UpdateTTAGauge() {
  attackTimeBar->SetActive(!Monster()->IsPacifist());
  if (Monster()->IsPacifist()) return;
  const int turns = Monster()->TurnToAtk;
  // A foreground 90 wide and 4 turns give cells of 22.5 and pips of 22. Pips are only ever added
  // here, so when the count drops from 5 to 3 the last two are hidden and kept for later.
  timeBarBackGrid->cellWidth = hpBar->bar->foreground->Width() / turns;
  while (ttabacks.Count() < turns) ttabacks.Add(ShowCopy(ttaSmallBack, timeBarBackGrid));
  for (int pip = 0; pip < ttabacks.Count(); ++pip) {
    ttabacks[pip]->SetActive(pip < turns);
    ttabacks[pip]->SetWidth(std::trunc(timeBarBackGrid->cellWidth));
  }
  timeBarBackGrid->Reposition();
  attackTimeBar->SetGauge(currentTurnToAtk, turns, true);
}

void MonsterViewer::UpdateBarPos(float tweenTime) {
  // With the gauge shown, a face 10 high puts the health bar at 1 - 10 = -9. The gauge must
  // therefore be switched on or off before this is called.
  const float y = damageGauge->IsActive() ? 1 - damageGauge->bar->Face()->Height() : 0;
  if (tweenTime > 0) {
    Tween::MoveY(hpBar, y, tweenTime);
  } else {
    hpBar->GetNode()->SetLocalY(y);
  }
}

void MonsterViewer::UpdateTaunt(bool tween, float speed) {
  const TargetOrder order = Monster()->GetTargetOrder();
  const float forward = damageGauge->IsActive() ? -11 : -18;
  const float y = order == TargetOrder::BackOff ? 27 : order == TargetOrder::Taunt ? forward : 0;
  if (tween) {
    Tween::MoveY(moveForTaunt, y, speed);
  } else {
    moveForTaunt->SetLocalY(y);
  }
}

// The flag only chooses between colour and grey and whether the text is rewritten; the icon
// appears either way, and HideAction removes it.
void MonsterViewer::ShowAction(bool show) {
  actionIcon->SetActive(true);
  actionIcon->gray = !show;
  actionText->SetActive(actionIcon->SpriteName() != "mobskill_icon18");
  if (show) actionText->SetText(GetAttackStr());
}

void MonsterViewer::HideAction() {
  actionIcon->SetActive(false);
  actionText->SetActive(false);
}

void MonsterViewer::ApplySetActionIconSkill(const Ref<MonsterInfo>& mi) {
  for (const Ref<MonsterSkill> skill : mi->GetAllSkills()) {
    // Only the first skill that carries such a setting counts, and an ActionRootPosY of 0 leaves
    // the height alone.
    const Ref<MSSetActiveActionIcon> setting = skill->GetExtensions<MSSetActiveActionIcon>().GetOr(0);
    if (!setting) continue;
    actionText->SetActive(setting->IsActive);
    actionIcon->SetActive(setting->IsActive);
    actionIcon->gray = true;
    if (setting->ActionRootPosY != 0) actionRoot->SetLocalY(setting->ActionRootPosY);
    return;
  }
}

// The bars and the shake come before the wait, the sound and the board event 0.05 seconds after
// it. Negative damage heals: it raises the hit points, capped at health, and leaves the damage
// gauge alone.
Routine MonsterViewer::OnDamaged(int64_t damage, int damageAtb, std::string dmgMotion, bool forcePlayDmgMotion,
                                 bool damagedByMonster) {
  if (!IsActive()) co_return;
  const Ref<MonsterInfo> monster = Monster();
  // The cast keeps the fraction: with 1000 health a hit of 200 gives 0.2 and flinches, while one
  // of 199 does not.
  const bool flinches = forcePlayDmgMotion || static_cast<double>(damage) / monster->health >= kHeavyHit;
  if (flinches && !monster->RaidBoss && animViewer && animViewer->HasAnim(dmgMotion)) {
    animViewer->PlayAnimation(dmgMotion, true);
  }
  if (damageAtb != -1) lastDamageAtb = damageAtb;
  currentHP = monster->GetHPByAboveValueSkill(std::min(currentHP - damage, monster->health));
  if (damage > 0 && !HasExtension<MSSetExtraGauge>(*monster)) {
    // Judged before the gauge is lowered: 300 left and a hit of 300 is a break, while a later hit
    // finds 0 and sends no second event.
    const bool breaks = currentDamageGaugeValue > 0 && damage >= currentDamageGaugeValue;
    currentDamageGaugeValue = std::max<int64_t>(0, currentDamageGaugeValue - damage);
    if (gv && breaks && monster->MasterMonsterID == kChargingBossID) gv->OnEvent("InterfereDragonBreath", 1, 1, "");
  }
  UpdateStat(false);
  if (damage > 0) StartShake();

  co_await Seconds(0.05f);
  if (animViewer && currentHP <= 0) {
    animViewer->PlayDieSound();
  } else if (animViewer && !animViewer->HasAnim("damage")) {
    animViewer->PlayDamageSound();
  }
  if (gv && !damagedByMonster) gv->OnEvent("AttackMonster", 0, 1, MakeMonsterConditionStr());
}

// The damage board counts what the boss's bar shows it lost: a hit past its hit points counts whole, as the battle's
// total does, and its own heals are taken off again, so the board ends on the figure the raid keeps.
void MonsterViewer::CountRaidBossHP() {
  if (!gv || !Monster()->RaidBoss || countedHP == currentHP) return;
  // From 1000 counted to 700 current, the exchange returns 1000 and stores 700, so 300 is sent; a
  // heal back to 800 then sends -100.
  gv->CountRaidDamage(std::exchange(countedHP, currentHP) - currentHP);
}

std::string MonsterViewer::MakeMonsterConditionStr() const {
  const auto condition = New<MasterQuest::MonsterCondition>();
  condition->MasterMonsterID = Monster()->MasterMonsterID;
  condition->MonsterAtb = EnumName(Monster()->GetAtb());
  if (lastDamageAtb != -1) condition->CardAtb = EnumName(static_cast<CardAttribute>(lastDamageAtb));
  if (!gv) return ToJson(condition);

  const Ref<BattleSnapShot> state = gv->Master()->battleStatus;
  const MasterTable& tables = MasterTable::Instance();
  condition->GameMod = state->Mod;
  condition->ModID = state->ModID;
  // An Outpost battle's mod ID names a dungeon, whose row leads to the outpost, and that to its
  // chapter.
  if (state->Mod == "Outpost") {
    const int outpostID = tables.MasterOutpostDungeon[state->GetIntModID()]->OutpostID;
    condition->ChapterNumber = tables.MasterOutpost[outpostID]->ChapterNumber;
  } else if (state->Mod == "MonsterDungeon") {
    condition->MonsterDungeonID = tables.MasterMonsterDungeonDungeon[state->GetIntModID()]->MonsterDungeonID;
  }
  return ToJson(condition);
}

void MonsterViewer::SetFirstTarget() {
  if (gv && !gv->IsInputBlocked() && !gv->Master()->Replaying) gv->SendUserAction("SetFirstTarget", Monster()->ID, 0);
}
