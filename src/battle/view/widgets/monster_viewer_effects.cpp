/*
 * Spawns, tracks and removes what is attached to a monster for a while: buff and debuff effects,
 * the charge effect and breakable items. UpdateDebuffEff compares the monster's debuffs with the
 * effects already made, then sets the figure's frozen, sleeping or paused state to match. Items
 * and debuff effects are kept by ID so that later calls find them again, while one-shot effects
 * are left to a timer.
 */
#include "battle/rules/monsters/extensions/appearance_extensions.h"
#include "battle/view/widgets/monster_item.h"
#include "battle/view/widgets/monster_viewer.h"
#include "battle/view/widgets/widget_support.h"

namespace {

constexpr float kOneShotSeconds = 3;

}  // namespace

// With 0 seconds the effect stays, and the caller has to keep the handle and destroy it. The
// result is null when nothing was spawned.
Handle<Node> MonsterViewer::MakeEffect(const std::string& path, float seconds) {
  const Handle<Node> effect = Resources::Spawn(path, particlePivot);
  if (!effect) return nullptr;
  effect->SetLayerWithChildren(Layers::Find("EffectLayer"));
  if (seconds > 0) DestroyAfter(effect, seconds);
  return effect;
}

void MonsterViewer::MakeBuffEffect(SkillType type) { MakeEffect("Battle/Buff/" + EnumName(type), kOneShotSeconds); }

void MonsterViewer::MakeDebuffEffect(const MonsterDebuff& debuff) {
  if (const Value* particle = debuff.Params.Find("DebuffParticle")) {
    // A named particle replaces both effects of the type. The entry is stored even when null, so
    // the debuff is not tried again on each update.
    return debuffEffects.Set(debuff.ID, gv ? gv->AddEffect(particle->ToString(), particlePivot) : nullptr);
  }
  debuffEffects.Set(debuff.ID, MakeEffect("Battle/Debuff/" + EnumName(debuff.debuffType), 0));
  MakeEffect("Battle/DebuffStart/" + EnumName(debuff.debuffType), kOneShotSeconds);
  if (animViewer && debuff.debuffType == DebuffType::Freeze) animViewer->Freeze(true);
  if (animViewer && debuff.debuffType == DebuffType::Sleep) animViewer->Sleep(true);
}

void MonsterViewer::UpdateDebuffEff() {
  const Ref<MonsterInfo> monster = Monster();
  for (const auto& [id, effect] : debuffEffects) {
    const bool lasts = monster->debuffs.Any([&](const Ref<MonsterDebuff>& debuff) { return debuff->ID == id; });
    if (effect && !lasts) Destroy(effect);
  }
  for (const Ref<MonsterDebuff> debuff : monster->debuffs) {
    if (debuffEffects.Contains(debuff->ID)) continue;
    MakeDebuffEffect(*debuff);
    if (gv && debuff->debuffType == DebuffType::Stun) gv->AddStringEffect("Stun", GetNode());
  }
  if (animViewer) {
    const bool frozen = static_cast<bool>(monster->FindDebuff(DebuffType::Freeze));
    if (!frozen) animViewer->Freeze(false);
    if (!monster->FindDebuff(DebuffType::Sleep)) {
      animViewer->Sleep(false);
      // The speed is reset only when neither freeze nor sleep is left, so waking a monster that is
      // still frozen does not set it moving.
      if (!frozen) animViewer->ChangeAnimSpeed(0, 0, 1, 1);
    }
    // A pause still waiting from an earlier update would otherwise stop the figure after it has
    // been resumed.
    StopRoutine("PauseAniAfterCurAniEnd");
    if (monster->HasDebuff(DebuffType::Stun) > 0 || monster->HasDebuff(DebuffType::Freeze) > 0) {
      animViewer->PauseAnimation();
    } else if (monster->HasDebuff(DebuffType::InvincibleStun) > 0) {
      StartRoutine(PauseAniAfterCurAniEnd(), "PauseAniAfterCurAniEnd");
    } else {
      animViewer->ResumeAnimation();
    }
  }
  UpdateExtraInfo();
}

Routine MonsterViewer::PauseAniAfterCurAniEnd() {
  // Remembers the clip playing now and pauses once it is over or the animator is switched off, so
  // the motion under way is finished first.
  const std::string clip = animViewer->GetCurAnimName();
  while (animViewer->ani->IsEnabled() && animViewer->ani->IsPlayingClip(clip)) co_await NextFrame();
  animViewer->PauseAnimation();
}

void MonsterViewer::UpdatePartsActiveBySkill() {
  if (!animViewer) return;
  for (const Ref<MonsterSkill> skill : Monster()->MonsterSkills) {
    for (const Ref<MSSetActiveAniParts> setting : skill->GetExtensions<MSSetActiveAniParts>()) {
      const int limit = setting->GetLimitIndex(Monster());
      for (int index = 0; index < setting->PartsList.Count(); ++index) {
        const Handle<Node> part = animViewer->GetNode()->Find(setting->PartsList[index]);
        // With Active true and a limit of 2, parts 0 and 1 are shown and the rest hidden; with
        // Active false it is the other way round.
        const bool shown = setting->Active != (index >= limit);
        if (!part || part->IsActive() == shown) continue;
        // Parts about to be shown are still inactive, hence the wider search. A fade left running
        // would overwrite the alpha set here.
        for (const Handle<SpriteRenderer> sprite : part->GetAllInChildren<SpriteRenderer>(Search::WithInactive)) {
          if (const auto fade = sprite->Get<AlphaTweener>()) fade->SetEnabled(false);
          sprite->SetAlpha(shown ? 1 : 0);
        }
        part->SetActive(shown);
      }
    }
  }
}

void MonsterViewer::OverKill() {
  const Handle<Node> copy = Instantiate(overKillTemplate, overKillTemplate->Parent());
  copy->SetActive(true);
  DestroyAfter(copy, 1.5f);
}

void MonsterViewer::StartShake() {
  originalPos = GetNode()->LocalPosition();
  shake->Replay();
}

void MonsterViewer::StartBossChargeGauge(int64_t curValue, int64_t maxValue) {
  // UpdateInfo copies the gauge value back from the monster, so it is written there as well as to
  // the running value.
  Monster()->damageGaugeValue = currentDamageGaugeValue = curValue;
  Monster()->oriDamageGaugeValue = maxValue;
  damageGauge->SetActive(true);
  damageGauge->SetGauge(curValue, maxValue, true);
  UpdateBarPos(0.2f);
  if (animViewer) animViewer->PlayAnimationThen("charge_start", "charge");
  RemoveChargeEff();
  const int character = Monster()->GetMasterMonster()->CharacterID;
  chargeEffInst = Resources::Spawn(Format("ParticleEffect/ChargeEff_{0}", character), particlePivot);
}

void MonsterViewer::RemoveChargeEff() {
  if (chargeEffInst) Destroy(std::exchange(chargeEffInst, nullptr));
}

Handle<MonsterItem> MonsterViewer::AddItem(const Ref<MonsterItemInfo>& info) {
  const Ref<MasterMonsterItem> row = info->GetMasterData();
  if (!row) return nullptr;
  const Handle<Node> bone = GetNode()->FindDeep(info->BoneName);
  const Handle<Node> made = Resources::Spawn("MonsterItem/" + row->TemplateName, bone ? bone : GetNode());
  if (!made) return nullptr;
  const Handle<MonsterItem> item = made->Get<MonsterItem>();
  item->Apply(info);
  createdItems.Set(info->ID, item);
  UpdateExtraInfo();
  return item;
}

void MonsterViewer::RemoveItem(int itemID) {
  const Handle<MonsterItem> item = createdItems.GetOr(itemID);
  if (!item) return;
  // Under the monster's parent the piece no longer follows the monster. Once out of the map, it is
  // spared when RemoveAllDynamicResource clears the rest, and ends by its own fade.
  item->BreakItem(GetNode()->Parent());
  createdItems.Remove(itemID);
  UpdateExtraInfo();
}

void MonsterViewer::FadeItems(float fadeTime) {
  if (createdItems.Empty()) return;
  Tween::Number(this, 1, 0, fadeTime, [this](float alpha) {
    // Reads the map at each step, so a piece broken off midway drops out of this fade.
    for (const Handle<MonsterItem> item : createdItems.Values()) item->SetAlpha(alpha);
  });
}

Handle<Node> MonsterViewer::GetItemObject(int itemID) const {
  const Handle<MonsterItem> item = createdItems.GetOr(itemID);
  // An unknown ID gives the particle pivot instead of null.
  return item ? item->GetNode() : particlePivot;
}
