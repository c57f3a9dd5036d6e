/*
 * Stages a summon on the card table and shows beforehand what a summon page can give. Init
 * installs a static stage through which the summon screens reach the table. SummonStart then hands
 * over from the idle effect to one chosen by card count and highest tier, shaking the table harder
 * step by step, and OnEnd puts the idle state back. The ready display runs apart from this:
 * ShowGachaReadyEff sets the effect and the cards, and ShowNextCard goes through them in a circle.
 */
#include "app/hub/home/table_summon_effects.h"

#include "app/hub/home/main_card_table.h"
#include "app/hub/home/table_props.h"
#include "app/hub/home/table_support.h"
#include "data/master/master_records.h"
#include "data/master/record_helpers.h"
#include "features/gacha/summon_stage.h"
#include "platform/render/camera.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderers.h"
#include "platform/scene/tweener.h"
#include "ui/framework/motion/motion_effects.h"
#include "ui/framework/screen.h"
#include "ui/widgets/decks/deck_pictures.h"

namespace {

// From this tier up, a summon may be disguised and shakes for longer.
constexpr int kLegendTier = 3;
constexpr float kShakeSeconds = 0.1667f;
constexpr float kPortraitRise = 20;

Handle<CardGachaEffect> FindTier(const List<Handle<CardGachaEffect>>& effects, int tier) {
  return effects.Find([&](const Handle<CardGachaEffect>& effect) { return effect->tier == tier; });
}

// Adds up the chances until they reach the roll. If the table gave tier 2 a chance of 0.1 and then
// tier 1 one of 0.05, a roll of 0.12 would show tier 1, and one of 0.5 the true tier.
int DisguiseTier(int tier, double roll) {
  double sum = 0;
  for (const auto& [key, chance] : MasterTable::Const()->GachaEffectChangeChance) {
    sum += Text::ParseDouble(chance.ToString());
    if (roll <= sum) return Text::ParseInt(key);
  }
  return tier;
}

// The summon screens' view of the table.
class TableStage : public SummonStage {
 public:
  // The stage is static and outlives any table, so the forwarding calls test this first.
  Handle<TableSummonEffects> table;

  void EffectOff() override {
    if (table) table->EffectOff();
  }
  Routine SummonStart(int cardCount, int highestTier) override {
    return table ? table->SummonStart(cardCount, highestTier) : Routine();
  }
  void OnEnd() override {
    if (table) table->OnEnd();
  }
  // The highest corner of the mastery tokens' pictures, as the table's camera shows them.
  std::optional<float> FootTop() const override {
    const Handle<MainCardTable> home = MainCardTable::Instance;
    if (!home || !home->mastery || !home->mastery->GetNode()->IsActiveInScene()) return std::nullopt;
    std::optional<float> top;
    for (const Handle<UIListItemCardTableMastery>& token : home->mastery->masterys) {
      if (!token || !token->background || !token->background->GetNode()->IsActiveInScene()) continue;
      const Handle<Camera> camera = Camera::ForLayer(token->background->GetNode()->Layer());
      if (!camera) continue;
      const Rect picture = token->background->LocalRect();
      // All four corners are tried, since in perspective or with a turned token any of them may be
      // the highest.
      for (const Vec2 corner : {Vec2{picture.Left(), picture.Bottom()}, Vec2{picture.Left(), picture.Top()},
                                Vec2{picture.Right(), picture.Bottom()}, Vec2{picture.Right(), picture.Top()}}) {
        const float y = camera->WorldToScreen(token->background->GetNode()->ToWorld(Vec3::From(corner))).y;
        top = std::max(top.value_or(y), y);
      }
    }
    return top;
  }
};
TableStage theStage;

}  // namespace

Handle<Node> CardGachaEffect::GetEff(int cardCount) const {
  // Ten cards take multiEffect and eleven take multi100Effect, if there is one.
  if (cardCount == 1) return singleEffect;
  return cardCount > 10 && multi100Effect ? multi100Effect : multiEffect;
}

void TableSummonEffects::OnDestroy() {
  // Another table may have taken over the stage by its own Init; then it must stay installed.
  if (theStage.table.Get() == this) SummonStage::Install(nullptr);
}

void TableSummonEffects::Init() {
  theStage.table = this;
  SummonStage::Install(&theStage);
  for (Handle<ParticleSystem> effect : readyEffs) effect->SetActive(false);
  readyRoot->SetAlpha(0);
  readyCharTemplate->SetActive(false);
}

void TableSummonEffects::EffectOff() {
  for (int index = 0; index < effs.Count(); ++index) {
    // Effect 0 is the idle one and the only one left on.
    if (effs[index]) effs[index]->SetActive(index == 0);
  }
  if (!defaultEffTween) return;
  defaultEffTween->SetEnabled(false);
  defaultEffTween->GetNode()->ResetLocalPose();
}

void TableSummonEffects::PlayParticle(const Handle<Node>& effect) {
  if (!effect) return;
  // The node must be active before its particle systems are told to play.
  effect->SetActive(true);
  for (Handle<ParticleSystem> particles : effect->GetAllInChildren<ParticleSystem>()) particles->Play();
}

void TableSummonEffects::OnEnd() {
  EffectOff();
  // EffectOff leaves the idle node on, but SummonStart may have stopped its particles, so they are
  // played again.
  PlayParticle(effs.GetOr(0));
  shaker->StopShake();
}

// Unlike OnEnd, this leaves the summon's effect and the shaking running.
void TableSummonEffects::ResumeIdle() {
  PlayParticle(effs.GetOr(0));
  if (defaultEffTween) defaultEffTween->GetNode()->ResetLocalPose();
}

Handle<Node> TableSummonEffects::ChooseEffect(int cardCount, int highestTier, double roll) const {
  const int shownTier = highestTier >= kLegendTier ? DisguiseTier(highestTier, roll) : highestTier;
  if (shownTier != highestTier) {
    // Tier 3 has its own set of disguises and higher tiers share the other. If the set lacks the
    // shown tier, the true tier's effect plays.
    const auto disguise = FindTier(highestTier == kLegendTier ? legendChangeEffect : mythChangeEffect, shownTier);
    if (disguise) return cardCount == 1 ? disguise->singleEffect : disguise->multiEffect;
  }
  const Handle<CardGachaEffect> own = FindTier(effectByTier, highestTier);
  // A tier without an entry falls back on the first one, so effectByTier must not be empty.
  return (own ? own : effectByTier.First())->GetEff(cardCount);
}

Routine TableSummonEffects::SummonStart(int cardCount, int highestTier) {
  PlayParticle(effs.GetOr(1));
  co_await Seconds(0.1f);
  // The idle effect stops 0.1 s after effect 1 has begun, so the two overlap.
  if (const Handle<Node> idle = effs.GetOr(0)) ClientUtil::StopParticle(idle);
  co_await Seconds(0.1f);
  if (defaultEffTween) defaultEffTween->Replay();
  co_await Seconds(0.35f);

  PlayParticle(ChooseEffect(cardCount, highestTier, Util::RandomUnit()));
  shaker->UpdateOriginalData();
  const bool single = cardCount == 1;
  const int shakes = highestTier >= kLegendTier ? 19 : 13;
  // A single card gets 13 shakes, about 2.2 s, and several cards 12, about 2 s. From kLegendTier
  // up it is 19 and 18.
  for (int step = single ? 1 : 2; step <= shakes; ++step) {
    // Strength grows with the step, give or take 7.5 percent; the decay is about a tenth of it,
    // with a roll of its own.
    const float intensity = TableSupport::RandomBetween(0.925f, 1.075f) * step * SHAKE_INTENSITY;
    const float decay = TableSupport::RandomBetween(0.925f, 1.075f) * step * SHAKE_INTENSITY * 0.1f;
    shaker->DoShake(intensity, decay);
    co_await Seconds(kShakeSeconds);
    // For several cards the idle effect returns three shakes early, after step 10 of 13; for one
    // card, after the last.
    if (step == (single ? shakes : shakes - 3)) ResumeIdle();
  }
  if (!single) co_return;
  co_await Seconds(0.3f);
  shaker->DoShake(0.02f, 0.005f);
  co_await Seconds(0.2f);
}

void TableSummonEffects::ShowGachaReadyEff(int effectIndex, const std::optional<List<Ref<MasterCard>>>& cards) {
  // Out of range indexes are clamped, so 7 of three effects gives 2. At least one ready effect
  // must exist.
  if (effectIndex != -1) readyEffIndex = std::clamp(effectIndex, 0, readyEffs.Count() - 1);
  if (cards) cardInfos = *cards;
  // The round starts over even when the earlier cards are kept.
  cardIndex = 0;
  for (int index = 0; index < readyEffs.Count(); ++index) readyEffs[index]->SetActive(index == readyEffIndex);
  readyEffs[readyEffIndex]->Play();

  Tween::CancelAll(readyRoot);
  // The pulse below has no end of its own; without this, each call would add another.
  Tween::CancelAll(readyCharRoot);
  readyCharRoot->SetAlpha(0.5f);
  Tween::Alpha(readyRoot, 1, 1).Eased(Ease::OutSine);
  Tween::Alpha(readyCharRoot, 0.85f, 1.1f).Eased(Ease::InOutSine).PingPong();
}

void TableSummonEffects::ShowNextCard() {
  // Comes before the check for an empty list, so the old card leaves even when none follows.
  HideCard();
  if (cardInfos.Empty()) return;
  const Ref<MasterCard> card = cardInfos[cardIndex];
  cardIndex = (cardIndex + 1) % cardInfos.Count();

  createdCard = Instantiate(readyCharTemplate, readyCharRoot);
  createdCard->SetActive(true);
  createdCard->SetAlpha(0);
  // A card rises into place from 20 below, and HideCard sends it on to 20 above.
  createdCard->GetNode()->SetLocalPosition({0, -kPortraitRise, 0});
  Tween::Alpha(createdCard, 1, 0.33f).Eased(Ease::InBack);
  Tween::MoveY(createdCard, 0, 0.33f).Eased(Ease::InBack);

  const Handle<Node> figure = createdCard->GetNode()->Child(0);
  figure->SetLocalScale(card->ImageScale);
  const std::string image = Text::ToLower(card->Img);
  const float offset = image.starts_with("monster") || image.starts_with("pvp_monster") ? 0 : -12;
  const Ref<Texture> texture = Texture::Load("CharImg/" + card->Img);
  for (Handle<Picture> picture : createdCard->GetAllInChildren<Picture>()) {
    picture->SetTexture(texture);
    if (texture) picture->SetSize(texture->Size());
    // Pictures directly under the figure keep their colour and are shifted; the others are tinted
    // to suit the ready effect. charColors and readyTouchEffs therefore need an entry for each
    // ready effect.
    if (picture->GetNode()->Parent() == figure) {
      picture->GetNode()->SetLocalPosition({offset, 0, 0});
    } else {
      picture->SetColor(charColors[readyEffIndex]);
    }
  }
  TableSupport::Spawn(readyTouchEffs[readyEffIndex], readyEffs[0]->GetNode()->Parent());
}

void TableSummonEffects::HideCard() {
  // Clearing the member first means that a further call cannot hide the same card twice while it
  // fades.
  const Handle<Widget> old = std::exchange(createdCard, {});
  if (!old) return;
  Tween::CancelAll(old);
  Tween::Alpha(old, 0, 0.3f).Eased(Ease::InBack);
  Tween::MoveY(old, kPortraitRise, 0.3f).Eased(Ease::InBack).OnComplete([old] { DestroyAfter(old->GetNode(), 1); });
}

void TableSummonEffects::HideGachaReadyEff(bool immediately) {
  HideCard();
  // The flag affects only the particles; readyRoot fades over half a second either way.
  for (Handle<ParticleSystem> effect : readyEffs) immediately ? effect->SetActive(false) : effect->Stop();
  Tween::CancelAll(readyRoot);
  Tween::Alpha(readyRoot, 0, 0.5f).Eased(Ease::OutSine);
}
