/*
 * Draws the face of a battle card from `cib_`, a private copy of the engine's card. SetCib has to
 * come first, since Init and the methods it calls read the copy without testing it. Init draws the
 * whole face once; UpdateInfo and ApplyCardInfoInBattle then refresh what changes during play.
 * Attack and recovery pass through `currentAttack` and `currentRecover`, which UpdateStat
 * multiplies for display but leaves unchanged. The combination effects choose their pictures by
 * `currentJob` and `currentAtb`, the values last shown.
 */
#include "battle/view/widgets/card_viewer.h"

#include "battle/view/widgets/widget_support.h"
#include "core/services/object_pool.h"
#include "platform/render/particle_system.h"
#include "ui/framework/rewards/record_pictures.h"

namespace {

constexpr Color kIdleSkill{0.5f, 0.5f, 0.5f, 0.55f};
constexpr float kStraightStagger = 0.16f;
constexpr int kGodTier = 4;

}  // namespace

void CardViewer::OnCreate() {
  frontSidePanel = frontSide->Get<Panel>();
  if (backSide) backSideSprite = backSide->GetInChildren<SpriteRenderer>(Search::WithInactive);
  RadioStation::OnColorBlindModeChanged.Subscribe(this, &CardViewer::UpdateColor_);
}

void CardViewer::OnDestroy() { RadioStation::OnColorBlindModeChanged.Unsubscribe(this, &CardViewer::UpdateColor_); }

void CardViewer::OnEnable() {
  ShowIfBound(leaderMark, false);
  OffAllCombinationEffect();
}

void CardViewer::OnFirstFrame() {
  ShowIfBound(backSide, true);
  if (!initialized && cib_) Init();
}

// The viewer is not tied to the engine's object: after a change there, SetCib has to be called
// again. Nothing is redrawn here.
void CardViewer::SetCib(const Ref<CardInfoInBattle>& card) { cib_ = card ? Clone(card) : nullptr; }

void CardViewer::Init() {
  SetCardImage(cib_->GetCardImageString(), cib_->GetMasterCard()->ImageScale);
  UpdateFrame();
  UpdateTier();
  UpdateColor(cib_->attribute);
  UpdateJob(cib_->GetJob());
  if (const auto clips = Get<ClipPlayer>()) {
    clips->SetEnabled(true);
    clips->Stop();
  }
  ShowIfBound(leaderMark, false);
  WriteIfBound(plus, FormatValue(cib_->Plus, "+#; ; "));
  UpdateGrade();
  // With -1 no icon matches its skill, so ApplyMasterSkill, reached through UpdateStat below,
  // fills each one afresh. Without this a reused viewer would keep the lit colour of a skill that
  // the next card shares.
  for (int slot = 0; slot < skillIcons.Count(); ++slot) skillIcons[slot].skillID = -1;
  ShowIfBound(bannedCardIcon, cib_->IsBanned);
  ShowIfBound(friendMark, cib_->IsFriendCard());
  ShowIfBound(guildUserMark, cib_->CardInfoID < 0 && cib_->isGuildUserCard);
  currentAttack = cib_->AtkOrigin;
  currentRecover = cib_->RcvOrigin;
  UpdateStat();
  initialized = true;
}

void CardViewer::UpdateGrade() {
  if (!grade) return;
  int index = 0;
  for (const Handle<Sprite> star : grade->GetAllInChildren<Sprite>(Search::WithInactive)) {
    // The comparison includes Grade itself, so Grade 0 lights one star and Grade 2 lights three,
    // those at 0, 1 and 2. The search above takes in inactive stars so that they can come back on.
    star->SetActive(index++ <= cib_->Grade);
    star->SetSprite(cib_->IsTr ? "grade_icon4" : "grade_icon2");
    star->GetNode()->SetLocalScale(cib_->IsTr ? 1.25f : 1);
  }
  grade->RepositionLater();
}

void CardViewer::SetCardImage(const std::string& newImageName, float imageScale) {
  // The node's name records which figure is in place. The same name keeps the figure, and
  // `imageScale` is then not applied again; another name sends the old figure back to
  // CharacterManager before a new one is asked for.
  if (charAni && charAni->GetNode()->Name() != newImageName) {
    charAni->GetNode()->SetLocalScale(0);
    CharacterManager::Instance()->TakeBack(charAni);
    charAni = nullptr;
  }
  frontSidePanel = frontSide->Get<Panel>();
  if (charAni) return;
  charAni = CharacterManager::Instance()->CreateCharacter(newImageName);
  if (!charAni) return;

  const Handle<Node> figure = charAni->GetNode();
  figure->SetName(newImageName);
  figure->SetParent(charRoot ? charRoot : frontSide, Keep::LocalPose);
  figure->ResetLocalPose();
  charAni->ShadowOn();
  charAni->StopAnimation(false);
  figure->SetLayerWithChildren(GetNode()->Layer());
  figure->SetLocalY(-12);
  figure->SetLocalScale(imageScale);
  if (frontSidePanel) charAni->SetSort(frontSidePanel->sortingOrder + 2, frontSidePanel->sortingLayer);
  charAni->SetSaturation(1);  // a pooled figure may have been greyed out
}

void CardViewer::SetCharScale(float scale) {
  // The scale is relative to the card's ImageScale and replaces the former one: 0.5 with an
  // ImageScale of 1.2 gives 0.6, however often it is set.
  if (charAni) charAni->GetNode()->SetLocalScale(scale * cib_->GetMasterCard()->ImageScale);
}

void CardViewer::UpdateFrame() {
  const char* plain = cib_->Tier == kGodTier ? "card_frame_battle_god" : "card_frame_battle";
  frame->SetSprite(cib_->IsCloneCard() ? "card_frame_battle_clone" : plain);
  frame->color = cib_->IsCloneCard() ? ViewColor::kWhite : GetTierColor(cib_->Tier);
}

void CardViewer::UpdateTierGem() {
  // A tier-0 card gets a name that no sprite of the atlas bears, so that no gem shows.
  if (tierGem) tierGem->SetSprite(cib_->Tier == 0 ? "aslgklskj" : Format("grade_{0}", cib_->Tier));
}

void CardViewer::UpdateTier() {
  UpdateTierGem();
  UpdateCardName(cib_);
}

void CardViewer::UpdateCardName(const Ref<CardInfoInBattle>& card) {
  // The override and the tier colour come from `cib_`, not from `card`; the argument supplies just
  // the plain name, which is used when there is no override.
  const bool renamed = !Util::IsNullOrEmptyOrNone(cib_->nameOverride);
  const std::string name = renamed ? ClientUtil::GetLocalStr(cib_->nameOverride) : card->GetName();
  WriteIfBound(cardName, CardInfo::GetColoredCharacterName(name, cib_->Tier));
}

void CardViewer::UpdateColor(CardAttribute atb) {
  // Stored because a switch of the colour-blind mode repaints through UpdateColor_ with this
  // value.
  currentAtb = atb;
  SetCardInnerColor(color, atb);
  if (element) element->SetSprite("element_" + EnumName(atb));
}

void CardViewer::UpdateJob(Job job) {
  currentJob = job;
  const int number = static_cast<int>(job) + 1;
  if (jobIcon) jobIcon->SetSprite(Format("JobIcon{0}", number));
  if (jobEffect) jobEffect->SetSprite(Format("JobIconEff_{0}", number));
  if (classEffect) classEffect->SetSprite(Format("Class_{0}", static_cast<int>(CardInfoInBattle::GetJobCategory(job))));
}

void CardViewer::UpdateStat(double multiplier, StatAniType statEffect) {
  UpdateStat(attack, currentAttack, multiplier, statEffect);
  UpdateStat(recover, currentRecover, multiplier, statEffect);
  ApplyMasterSkill(cib_->GetSkills());
}

void CardViewer::UpdateStat(const Handle<Count>& label, double value, double multiplier, StatAniType statEffect) {
  if (!label) return;
  const double shown = static_cast<double>(ToInt64(value * multiplier));
  for (const Handle<Tweener> blink : label->blinks) {
    blink->Replay();
    blink->SetEnabled(statEffect == StatAniType::SwapPreview && label->getTargetValue() > 0);
  }
  // This compares with the label's former target, so it has to precede SetGauge. GoToBetter from
  // 100 to 150 plays the tween, from 150 to 150 does not. With None the tween is switched off; in
  // the remaining cases it is left alone.
  const bool rises = statEffect == StatAniType::GoToBetter && label->getTargetValue() < shown;
  if (label->tp && (rises || statEffect == StatAniType::None)) {
    label->tp->Replay();
    label->tp->SetEnabled(rises);
  }
  label->SetGauge(shown, shown, statEffect != StatAniType::GoToBetter);
  if (label->text) label->text->SetAlpha(value > 0 ? 1 : 0.5f);
}

// Working out a stat sorts the skills of the cards it meets, so the live state is not asked.
void CardViewer::ReadLiveStats(GameMaster& master) {
  const Ref<BattleSnapShot> state = master.battleStatus->PreviewCopy();
  currentAttack = cib_->GetAtk(state);
  currentRecover = cib_->GetRcv(state);
  UpdateColor(cib_->GetAtb(state));
}

void CardViewer::ApplyCardInfoInBattle(GameMaster& master, const Ref<CardInfoInBattle>& fc, StatAniType aniType,
                                       double multiplier) {
  SetCib(fc);
  ReadLiveStats(master);
  // The default of -1 is a marker, not a factor: it gives way to the multiplier of the
  // combinations now on the field. Passing 1 shows the plain values.
  if (multiplier == kCurrentMultiplier) multiplier = GameMaster::GetMultiplier(master.battleStatus->combos);
  UpdateStat(multiplier, aniType);
  UpdateTier();
  UpdateJob(cib_->GetJob());
}

void CardViewer::UpdateInfo(GameMaster& master, const Handle<CardViewer>& cv, StatAniType aniType) {
  ApplyCardInfoInBattle(master, cv->cib(), aniType);
}

void CardViewer::UpdateInfo(GameMaster& master) {
  if (!cib_) return;
  // Matched by ID, since the viewer holds a copy and not the engine's object. For a card that is
  // not among the user's, the last `currentAttack` and `currentRecover` are shown again.
  const auto isShown = [&](const Ref<CardInfoInBattle>& card) { return card->ID == cib_->ID; };
  if (master.battleStatus->User->cardinfos.Any(isShown)) ReadLiveStats(master);
  UpdateStat();
  UpdateTier();
}

bool CardViewer::ShowsIcon(int slot, const MasterSkill& skill) const {
  return skill.ID != 0 && !Util::IsNullOrEmptyOrNone(skill.IconFullName) && cib_->SkillMetaDatas[slot]->Level > 0;
}

void CardViewer::SetSkillIcon(int slot, const Ref<MasterSkill>& skill) {
  // A new icon goes to the end of the list, so slots have to be filled in rising order from 0, as
  // ApplyMasterSkill does.
  if (!skillIcons.HasIndex(slot)) skillIcons.Add({ShowCopy(skillIconTemplate, skillIconGrid)});
  SkillIcon& icon = skillIcons[slot];
  icon.skillID = skill->ID;
  if (!Util::IsNullOrEmptyOrNone(skill->IconFullName)) {
    ClientUtil::SetTexture(icon.picture, "SkillIcon", skill->IconFullName);
  }
  icon.picture->color = kIdleSkill;
}

void CardViewer::ApplyMasterSkill(const List<Ref<MasterSkill>>& skills) {
  if (!skillIconGrid) return;
  // Hiding them first deals with a card that has fewer skills than the one before: with three
  // icons and two skills, the third stays hidden.
  for (const SkillIcon icon : skillIcons) icon.picture->SetActive(false);
  for (int slot = 0; slot < skills.Count(); ++slot) {
    // An icon whose skill is unchanged is not refilled, which keeps the colour that UpdateSkill
    // gave it.
    if (skillIcons.GetOr(slot).skillID != skills[slot]->ID) SetSkillIcon(slot, skills[slot]);
    skillIcons[slot].picture->SetActive(ShowsIcon(slot, *skills[slot]));
  }
  skillIconGrid->Reposition();
}

void CardViewer::UpdateSkill(const List<Ref<Skill>>& skills, bool showLeaderEff) {
  for (int slot = 0; slot < skillIcons.Count(); ++slot) {
    const SkillIcon icon = skillIcons[slot];
    const Ref<SkillMetaData> learnt = cib_->SkillMetaDatas.GetOr(slot);
    // A slot is lit when this very card cast the skill, the master ID fits and the Copied flag
    // agrees; the flag separates a copied skill from the card's own with the same ID. A slot
    // without metadata stays grey.
    const Ref<Skill> active = skills.Find([&](const Ref<Skill>& skill) {
      return learnt && skill->CasterCardID == cib_->ID && skill->masterSkillID == icon.skillID &&
             skill->Copied == learnt->Copied;
    });
    icon.picture->color = active ? ViewColor::kWhite : kIdleSkill;
    if (!active || !showLeaderEff || !active->LeaderSkill) continue;
    const Handle<Node> effect = SpawnEffect(skillActivateEff, icon.picture);
    for (const Handle<ParticleSystem> particles : effect->GetAllInChildren<ParticleSystem>(Search::WithInactive)) {
      particles->Play();  // also where the template waits to be played
    }
  }
}

Handle<Node> CardViewer::SpawnEffect(const Handle<Node>& original, const NodeLike& parent) {
  const Handle<Node> effect = PoolManager::Instance()->Instantiate(original);
  effect->SetParent(parent, Keep::LocalPose);
  effect->ResetLocalPose();
  effect->SetLayerWithChildren(GetNode()->Layer());
  return effect;
}

void CardViewer::UpdateCombinationEffect(GameMaster& master, const Ref<CardCombinationInfo>& combination) {
  if (combination->Type == CardCombinationType::Double && combination->job != currentJob) return;
  ShowCombinationEffect(master, combination->Type);
}

void CardViewer::ShowCombinationEffect(GameMaster& master, CardCombinationType com) {
  using enum CardCombinationType;
  switch (com) {
    case Double: ParticleCustomize(SpawnEffect(doubleEffectTemplate, jobIcon)); return ShowIfBound(jobEffect, true);
    case Flush: ParticleCustomize(SpawnEffect(flushEffectTemplate, jobIcon)); return ShowIfBound(classEffect, true);
    case Triple: ParticleCustomize(SpawnEffect(tripleEffectTemplate, this)); return ShowIfBound(jobEffect, true);
    case Straight:
      // The bursts run along the row: the place within FIELD_SIZE sets the delay, so place 0
      // starts at once and place 2 after 0.32 seconds. The two marks below come on without
      // waiting.
      After(master.battleStatus->field.IndexOf(cib_->ID) % FIELD_SIZE * kStraightStagger, &CardViewer::OnDoubleEff);
      ShowIfBound(jobEffect, true);
      return ShowIfBound(classEffect, true);
    // These four share one path: the effect goes by the card's own `currentAtb`, not by the
    // element in the combination's name.
    case AllElement:
    case Fire:
    case Water:
    case Earth:
      // An attribute that data made up past the known ones has no effect of its own.
      if (const Handle<Node> effect = elementEffectTemplate.GetOr(static_cast<int>(currentAtb)))
        SpawnEffect(effect, this);
      return;
    default: return;
  }
}

// The delayed part of a Straight. It borrows the triple template but hangs it on the job icon,
// where a Triple hangs it on the card.
void CardViewer::OnDoubleEff() {
  ShowIfBound(jobEffect, true);
  SoundManager::Instance()->PlaySfx(jobEffSound);
  ParticleCustomize(SpawnEffect(tripleEffectTemplate, jobIcon));
}

void CardViewer::OffAllCombinationEffect() {
  ShowIfBound(jobEffect, false);
  ShowIfBound(classEffect, false);
}

// The emitters to re-skin are known by their names, which outlast the picture that a pooled one was last given.
void CardViewer::ParticleCustomize(const Handle<Node>& effect) {
  if (List<Job>{Job::Sword, Job::Magic, Job::Faith, Job::Wild}.Contains(currentJob)) return;
  const int category = static_cast<int>(CardInfoInBattle::GetJobCategory(currentJob));
  for (const Handle<ParticleSystem> emitter : effect->GetAllInChildren<ParticleSystem>(Search::WithInactive)) {
    const std::string& name = emitter->GetNode()->Name();
    // The suffix is carried over: for a job numbered 5, an emitter named JobEff_2 gets JobEff5_2
    // and one named JobEff gets JobEff5.
    if (name.starts_with("JobEff")) {
      const std::string symbol = Format("JobEff{0}", static_cast<int>(currentJob));
      emitter->sprite = Texture::Load(name.ends_with("_2") ? symbol + "_2" : symbol);
    } else if (name.starts_with("Class")) {
      emitter->sprite = Texture::Load(Format("Class_{0}", category));
    }
  }
}
