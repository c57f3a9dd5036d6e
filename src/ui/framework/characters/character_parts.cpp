/*
 * Builds and dresses the parts of a figure. A CharAnimationPart needs Init first, for its slot,
 * materials and order, and then Apply, which finds the sprite of the chosen variant; its colour,
 * alpha and layer setters do nothing while there is no sprite. Main, outline and shadow renderers
 * carry the same picture, and tints are multiplied onto `oriColor` so that they do not add up.
 * CharParts works alike but copies its picture to outline and shadow at the moment they are shown.
 * The rest indexes the atlas by group and ties effects to a part.
 */
#include "ui/framework/characters/character_parts.h"

#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/motion/followers.h"

namespace {

constexpr std::string_view kAtlas = "CharAnimAtlas";
constexpr float kShadowAlpha = 0.5f;
constexpr float kFreezeStep = 0.015f;

bool IsShown(const Handle<SpriteRenderer>& renderer) { return renderer && renderer->IsActive(); }

}  // namespace

// Takes the local values, the same ones that Load writes back, so a pose holds wherever the parent
// stands.
BasePoseData::BasePoseData(std::string path, const Node& node)
    : name(std::move(path)), pos(node.LocalPosition()), angle(node.LocalEuler()), scale(node.LocalScale()) {}

void BasePoseData::Load(const Handle<Node>& node) const {
  if (!node) return;
  node->SetLocalPosition(pos);
  node->SetLocalEuler(angle);
  node->SetLocalScale(scale);
}

Ref<Texture> CharAnimationPart::GetSprite(const std::string& fullName) { return Texture::Load(kAtlas, fullName); }

void CharAnimationPart::Init(const Ref<CharHierarchyNode>& node, bool /*isMonster*/) {
  info = node;
  partType = node->partType;
  hideWhenFirst = node->hideWhenFirst;
  matDefault = CharDefault;
  matEffect = CharEffect;
  outlineEffect = CharOutline;
  main->material = CharDefault;
  shadow->material = matDefault;
  outline->material = outlineEffect;
  // This choice lasts: IsEffect compares against `matEffect`, and an effect part gets no shadow,
  // outline, ice or change of material.
  main->material = node->effMaterial ? matEffect : matDefault;
  main->sortingOrder = node->order;
  main->SetAlpha(node->alpha);
  for (const auto& renderer : {main, outline, shadow}) {
    renderer->sprite = nullptr;
    renderer->SetActive(renderer == main);
  }
  // The part stays hidden until Apply finds it a sprite.
  SetActive(false);
}

void CharAnimationPart::Apply(const CharPartData& choice, int baseOrder) {
  const List<std::string> segments = Text::Split(partType, '.');
  // `partType` must hold a dot, as both halves are used: type "a", part "hair.front" and variant
  // "h1" give "a.hair.h1.front".
  const auto sprite = GetSprite(Format("{0}.{1}.{2}.{3}", choice.charType, segments[0], choice.name, segments[1]));
  for (const auto& renderer : {main, outline, shadow}) renderer->sprite = sprite;
  SetActive(sprite && !info->hideWhenFirst);
  // The copies start again from 1 before all three renderers move by `baseOrder`. With 100, a main
  // renderer at 5 goes to 105 and its copies to 101.
  outline->sortingOrder = shadow->sortingOrder = 1;
  AddSortingOrder(baseOrder);
  if (!sprite) return;
  // The alpha comes from the node's record, and that of the choice is dropped.
  oriColor = choice.color.WithAlpha(info->alpha);
  // Must come after the sprite and `oriColor` are set: SetColor returns without the one and
  // multiplies by the other.
  SetColor(Color{});
  SetSortingLayerName("Default");
}

void CharAnimationPart::SetColor(Color color) {
  if (!main->sprite) return;
  main->color = outline->color = oriColor * color;
  shadow->SetAlpha(color.a * kShadowAlpha);
}

void CharAnimationPart::SetAlpha(float alpha) {
  if (!main->sprite) return;
  main->color.a = outline->color.a = alpha;
  shadow->SetAlpha(alpha * kShadowAlpha);
}

void CharAnimationPart::SetSortingLayerName(const std::string& layer) {
  if (main->sprite) main->sortingLayer = outline->sortingLayer = shadow->sortingLayer = layer;
}

void CharAnimationPart::AddSortingOrder(int amount) {
  for (const auto& renderer : {main, outline, shadow}) renderer->sortingOrder += amount;
}

// HasCopies reads the alpha of `oriColor`, so a part that is see-through by nature is refused,
// while one faded by SetAlpha is not.
void CharAnimationPart::ShowShadow(bool show) {
  if (HasCopies()) shadow->SetActive(show);
}

void CharAnimationPart::ShowOutline(bool show) {
  if (HasCopies()) outline->SetActive(show);
}

void CharAnimationPart::SetMaterial(const std::string& type) {
  if (main->sprite && !IsEffect()) main->material = type == "Effect" ? matEffect : matDefault;
}

void CharAnimationPart::SetFreeze(bool on, float duration, float from, float to) {
  if (IsEffect() || !IsActive()) return;
  if (on) {
    // The look has to exist before the routine starts, since Freeze fetches it and uses it
    // untested.
    main->GetOrAdd<FrozenLook>()->SetEnabled(true);
    // Two runs at once would overwrite each other's amounts.
    freezing_.Stop();
    freezing_ = StartRoutine(Freeze(duration, from, to));
  } else if (const auto look = main->Get<FrozenLook>()) {
    look->SetEnabled(false);
  }
}

Routine CharAnimationPart::Freeze(float duration, float from, float to) {
  const Handle<FrozenLook> look = main->Get<FrozenLook>();
  if (duration < 0) look->SetAmount(to);
  for (float time = 0; time < duration; time += kFreezeStep) {
    look->SetAmount(Lerp(from, to, time / duration));
    co_await Seconds(kFreezeStep);
  }
}

void CharParts::SetSprite(const Ref<Texture>& sprite, Color color, const std::string& layer) {
  mainSprite->sprite = sprite;
  mainSprite->color = oriColor = color;
  mainSprite->sortingLayer = layer;
  // Both copies still hold the former picture. Hiding the outline also lets the next ShowOutline
  // copy the new one, as it skips an outline that is showing.
  HideOutline();
  HideShadow();
}

void CharParts::SetMaterial(const std::string& type, bool isCharacter) {
  if (type == "Effect") {
    mainSprite->material = isCharacter ? material_effect : Mon_material_effect;
  } else if (type == "EventScene") {
    mainSprite->material = isCharacter ? material_eventScene : Mon_material_eventScene;
  } else {
    mainSprite->material = isCharacter ? material_default : Mon_material_default;
  }
}

void CharParts::ShowShadow(bool force) {
  // An unset `material_effect` rules nothing out; without that test, a main sprite with no
  // material would match it and lose its shadow.
  if (!shadowSprite || (!force && material_effect && mainSprite->material == material_effect)) return;
  shadowSprite->SetActive(true);
  shadowSprite->sprite = mainSprite->sprite;
  shadowSprite->sortingLayer = mainSprite->sortingLayer;
  shadowSprite->material = mainSprite->material;
  shadowSprite->SetAlpha(mainSprite->color.a * kShadowAlpha);
}

void CharParts::HideShadow() {
  if (shadowSprite) shadowSprite->SetActive(false);
}

void CharParts::ShowOutline(const Ref<Material>& material) {
  // An outline that is showing keeps its material; to change it, call HideOutline first.
  if (!outlineSprite || outlineSprite->IsActive()) return;
  outlineSprite->SetActive(true);
  outlineSprite->sprite = mainSprite->sprite;
  outlineSprite->color = mainSprite->color;
  outlineSprite->material = material;
  outlineSprite->sortingLayer = mainSprite->sortingLayer;
}

void CharParts::HideOutline() {
  if (outlineSprite) outlineSprite->SetActive(false);
}

void CharParts::SetAlpha(float alpha) {
  mainSprite->SetAlpha(alpha);
  // A hidden shadow needs no update, because ShowShadow works out its alpha from the main sprite.
  if (IsShown(shadowSprite)) shadowSprite->SetAlpha(alpha * kShadowAlpha);
}

void CharParts::SetColor(Color color) {
  mainSprite->color = oriColor * color;
  if (IsShown(shadowSprite)) shadowSprite->SetAlpha(color.a * kShadowAlpha);
}

void CharParts::AddSortingOrder(int amount) {
  for (const auto& renderer : {mainSprite, outlineSprite, shadowSprite}) {
    if (renderer) renderer->sortingOrder += amount;
  }
}

void CharParts::LoadBasePose() {
  for (Ref<BasePoseData> pose : basePoseData)
    pose->Load(pose->name == "this" ? GetNode() : GetNode()->Find(pose->name));
}

void CharAnimAtlas::Init() {
  sprites.Clear();
  for (const SpriteEntry& entry : SpriteCatalogue::BuiltIn().Entries()) {
    if (entry.atlas != kAtlas) continue;
    // "a.hair.h1.front" goes under "a.hair.h1"; a name without a dot is its own group.
    const std::string group = entry.name.substr(0, entry.name.rfind('.'));
    if (!sprites.Contains(group)) sprites.Set(group, {});
    sprites[group].Add(Texture::Load(kAtlas, entry.name));
  }
}

// Looks for the part once, on creation, so its `partType` must be set by then. FigureView is no
// component, so either view is turned into one to search its children.
void AnimViewerEffectFollower::OnCreate() {
  Handle<Component> view = GetInParents<MonsterFigureView>().As<Component>();
  if (!view) view = GetInParents<CardFigureView>().As<Component>();
  if (!view) return;
  const auto part = view->GetAllInChildren<CharAnimationPart>().Find(
      [&](const Handle<CharAnimationPart>& each) { return each->partType == partType; });
  if (!part) return;
  const Handle<PositionFollow> follow = Add<PositionFollow>();
  follow->target = part->GetNode();
  follow->damping = damping;
  follow->offset = offset;
}
