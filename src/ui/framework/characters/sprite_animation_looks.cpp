/*
 * Changes the look of a figure built from sprite parts: shadows, outline, tint, fade, grey-out,
 * ice and shader. Shadow and outline copies are made from the parts on first use and afterwards
 * only shown or hidden, so SetAlpha has to carry them along with the parts in every fade. Freezing
 * and changing the shader both pick out the parts that wear the current default shader. Freezing
 * swaps their materials and later puts the same ones back, while the grey-out works through one
 * parameter block that the whole figure shares.
 */
#include "ui/framework/characters/character_manager.h"
#include "ui/framework/characters/sprite_animation.h"

namespace {

constexpr Vec3 shadowLocalPos{0.014f, -0.014f, 0};  // in a part's space
constexpr Vec3 simpleShadowLocalPos{0, 0, 5};
constexpr Color kCopyShadowColor{0, 0, 0, 0.5f};
constexpr float simpleShadowDefaultAlpha = 100 / 255.0f;  // at the figure's full opacity
constexpr Color kSimpleShadowColor{0, 0, 0, simpleShadowDefaultAlpha};
constexpr float kOutlineGrowth = 1.1f;
constexpr float kSolidIce = 0.25f;

// Matched by substring, and the first entry found in the shader's name wins.
constexpr std::pair<std::string_view, float> kShaderEffectAmounts[] = {{"TrialTowerMonsterShader", 0.8f},
                                                                       {"GuildOccupationTurretMonsterShader", 0.6f}};

void ShowAll(const List<Handle<SpriteRenderer>>& renderers, bool show) {
  for (Handle<SpriteRenderer> renderer : renderers) renderer->SetActive(show);
}

}  // namespace

void FrozenLook::SetAmount(float amount) {
  amount_ = amount;
  if (IsEnabled()) Show(amount);
}

void FrozenLook::Show(float amount) {
  // The ice is already solid at a quarter of the full amount: 0.1 gives 0.1 / 0.25 = 0.4, and the
  // clamp holds anything from 0.25 up at 1.
  if (const auto sprite = Get<SpriteRenderer>()) sprite->OwnMaterial().SetFloat("_Frozen", Clamp01(amount / kSolidIce));
}

List<Handle<SpriteRenderer>> SpriteAnimation::CopyParts(const std::string& name, Color color,
                                                        const Ref<Material>& material) const {
  List<Handle<SpriteRenderer>> copies;
  for (Handle<SpriteRenderer> part : parts) {
    // Excepted parts get no copy, so the result can be shorter than the part list and must not be
    // indexed alongside it.
    if (exceptionParts.Contains(part)) continue;
    const Handle<SpriteRenderer> copy = Node::Create(name, part)->Add<SpriteRenderer>();
    copy->sprite = part->sprite;
    copy->pixelsPerUnit = part->pixelsPerUnit;
    copy->pivot = part->pivot;
    copy->flipX = part->flipX;
    copy->sortingLayer = part->sortingLayer;
    // Every copy takes the same order instead of its part's own, so that one part's shadow or
    // outline is not sorted in between the other parts.
    copy->sortingOrder = minSortOrder;
    copy->color = color;
    copy->material = material;
    copies.Add(copy);
  }
  return copies;
}

// The renderer is made once, but layer, pose, scale and colour are set again on every call, so a
// repeated call can change the scale.
void SpriteAnimation::SimpleShadowOn(Vec3 scale) {
  if (!simpleShadow) {
    simpleShadow = Node::Create("SimpleShadow", this)->Add<SpriteRenderer>();
    simpleShadow->GetNode()->MoveToFirst();
    simpleShadow->sprite = CharacterManager::Instance()->GetSpritePart(std::string(simpleShadowName));
    simpleShadow->material = shadowMaterial;
    simpleShadow->sortingOrder = minSortOrder;
  }
  if (!sortingLayerName.empty()) simpleShadow->sortingLayer = sortingLayerName;
  const Handle<Node> node = simpleShadow->GetNode();
  if (!parts.Empty()) node->SetLayer(parts.First()->GetNode()->Layer());
  // The reset has to come before the position and the scale, which it would otherwise wipe out.
  node->ResetLocalPose();
  node->SetLocalPosition(simpleShadowLocalPos);
  node->SetLocalScale(scale);
  // Brings the alpha back as well, which an earlier fade may have left at 0.
  simpleShadow->color = kSimpleShadowColor;
  node->SetActive(true);
}

void SpriteAnimation::ShadowOn() {
  // Existing copies are shown as they are; their sprites are not taken from the parts again.
  if (!shadow.Empty()) return ShowAll(shadow, true);
  shadow = CopyParts("Shadow", kCopyShadowColor, shadowMaterial);
  for (Handle<SpriteRenderer> copy : shadow) copy->GetNode()->SetLocalPosition(shadowLocalPos);
}

void SpriteAnimation::ShadowOff() { ShowAll(shadow, false); }

// An outline is the part's silhouette, a little larger, behind it.
void SpriteAnimation::ShowOutline(Color color) {
  if (outline.Empty()) outline = CopyParts("Outline", color, outlineMaterial);
  // Runs for existing copies too, so a call with another colour repaints an outline that is
  // already there.
  for (Handle<SpriteRenderer> copy : outline) {
    copy->GetNode()->SetLocalScale(kOutlineGrowth);
    // Scaling works from the node's origin, so a sprite whose centre lies elsewhere would drift.
    // With a centre of (0.5, 1), growth moves it to (0.55, 1.1), and the offset of (-0.05, -0.1)
    // puts it back over the part.
    copy->GetNode()->SetLocalPosition(Vec3::From(copy->LocalRect().Center() * (1 - kOutlineGrowth)));
    copy->color = color;
    Material& silhouette = copy->OwnMaterial();
    silhouette.SetFloat("_EffectAmount", 1);
    silhouette.SetFloat("_EffectLift", 1);
    silhouette.SetColor("_EffectColor", color);
  }
  ShowOutline();
}

void SpriteAnimation::ShowOutline() { ShowAll(outline, true); }
void SpriteAnimation::HideOutline() { ShowAll(outline, false); }

void SpriteAnimation::SetColor(Color color) {
  // The colours are remembered at the first call, so that tints replace each other instead of
  // piling up: a part at 0.5 tinted twice by 0.5 stays at 0.25. Both lists are read by the same
  // index, so the parts must not outgrow the remembered colours.
  if (partOriginColors.Empty()) {
    partOriginColors = parts.Select([](const Handle<SpriteRenderer>& part) { return part->color; });
  }
  for (int i = 0; i < parts.Count(); ++i) parts[i]->color = partOriginColors[i] * color;
}

// Shadows keep their own share of the figure's opacity: an alpha of 0.5 gives the copies 0.25 and
// the simple shadow 50 / 255.
void SpriteAnimation::SetAlpha(float alpha) {
  for (Handle<SpriteRenderer> part : parts) part->SetAlpha(alpha);
  for (Handle<SpriteRenderer> copy : shadow) copy->SetAlpha(alpha * kCopyShadowColor.a);
  for (Handle<SpriteRenderer> copy : outline) copy->SetAlpha(alpha);
  if (simpleShadow) simpleShadow->SetAlpha(alpha * simpleShadowDefaultAlpha);
}

void SpriteAnimation::TweenAlpha(float start, float end, float time) {
  // Two running fades would overwrite each other's alpha every frame.
  alphaTween_.Cancel();
  alphaTween_ = Tween::Number(this, start, end, time, [this](float alpha) { SetAlpha(alpha); });
}

// The outline vanishes at once, while parts and shadows fade together. The fade starts at 1
// whatever the present alpha is.
void SpriteAnimation::Die(float fadeTime) {
  PauseAnimation();
  HideOutline();
  TweenAlpha(1, 0, fadeTime);
}

// The grey-out belongs to this figure, whatever shared materials its parts wear: one block of parameters over them,
// made once, so that no step of a fade copies a material.
Material& SpriteAnimation::SaturationBlock() {
  if (!saturationMPB) {
    // Starts from a copy of the first part's block, so the values set there carry over to the
    // whole figure.
    const Ref<Material> first = parts.Empty() ? nullptr : parts.First()->propertyBlock;
    saturationMPB = first ? first->Copy() : New<Material>();
  }
  for (Handle<SpriteRenderer> part : parts) part->propertyBlock = saturationMPB;
  return *saturationMPB;
}

void SpriteAnimation::SetSaturation(float saturation) { SaturationBlock().SetFloat("_Saturation", saturation); }

void SpriteAnimation::TweenSaturation(float start, float end, float time) {
  SaturationTween.Cancel();
  // Shows the start value now instead of waiting for the tween's first step.
  SetSaturation(Clamp01(start));
  SaturationTween =
      Tween::Number(this, Clamp01(start), Clamp01(end), time, [this](float saturation) { SetSaturation(saturation); });
}

// On the figure's block too: on the shared material the colour would grey out every other figure that wears it.
void SpriteAnimation::SetSaturationColor(Color color) { SaturationBlock().SetColor("_SaturationColor", color); }

bool SpriteAnimation::UsesDefaultShader(const SpriteRenderer& part) const {
  return part.material && part.material->shader == sDefaultShader;
}

void SpriteAnimation::Freeze(bool frozen, float duration, float from, float to) {
  // An engaged freezeEffects is the frozen state itself, even if no part qualified. Freezing a
  // frozen figure therefore changes nothing, and the new duration and amounts are ignored.
  if (frozen == freezeEffects.has_value()) return;
  if (!frozen) {
    // Must stop before the reset below, because each step of the tween reads freezeEffects.
    freezeTween.Cancel();
    for (FrozenPart each : *freezeEffects) {
      DestroyNow(each.look);
      each.part->material = each.material;
    }
    freezeEffects.reset();
    return;
  }
  freezeEffects.emplace();
  for (Handle<SpriteRenderer> part : parts) {
    if (!UsesDefaultShader(*part)) continue;
    // Kept so that thawing puts back this very material.
    const Ref<Material> own = part->material;
    part->material = CharacterManager::Instance()->GetMaterial("Freeze", own);
    freezeEffects->Add({part, part->Add<FrozenLook>(), own});
  }
  freezeTween = Tween::Number(this, from, to, duration, [this](float amount) {
    for (FrozenPart each : *freezeEffects) each.look->SetAmount(amount);
  });
}

void SpriteAnimation::SetDefaultShader(const std::string& shaderName) {
  const auto setting = std::ranges::find_if(kShaderEffectAmounts,
                                            [&](const auto& entry) { return Text::Contains(shaderName, entry.first); });
  for (Handle<SpriteRenderer> part : parts) {
    if (!UsesDefaultShader(*part)) continue;
    const Ref<Material> shared = CharacterManager::Instance()->GetMaterial(shaderName, part->material);
    shared->shader = shaderName;
    if (setting != std::end(kShaderEffectAmounts)) {
      shared->SetFloat("_Alpha", 0);
      shared->SetFloat("_Distortion", 0);
      shared->SetFloat("_EffectAmount", setting->second);
    }
    part->material = shared;
  }
  // Set only after the loop, which recognises the parts by the old name. From here on the new name
  // counts as the default, so Freeze still accepts these parts.
  sDefaultShader = shaderName;
  shaderChanged = true;
}

void SpriteAnimation::ChangeMaterial(const Ref<Material>& oldMat, const Ref<Material>& newMat) {
  for (Handle<SpriteRenderer> renderer : PartsAndCopies()) {
    // An outline's silhouette wears a copy of its material, which goes by the same name.
    const Ref<Material>& worn = renderer->material;
    // Materials without a name match only by identity. A null oldMat matches the renderers that
    // have no material.
    if (worn == oldMat || (worn && oldMat && !worn->name.empty() && worn->name == oldMat->name)) {
      renderer->material = newMat;
    }
  }
}
