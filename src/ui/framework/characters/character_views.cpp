/*
 * Places figures from CharacterManager in screens. A pooled figure comes back with its former
 * place, size, facing and order, so both the scene figures and SimpleCharAnimator put it through
 * StandOn and then set its sorting and clip anew. Scene figures are made in one go from records,
 * whereas SimpleCharAnimator holds one figure and changes it at the next Init. SimpleIllustViewer
 * stands apart and shows a card's picture or template.
 */
#include "ui/framework/characters/character_views.h"

#include "core/math_util.h"
#include "core/services/node_util.h"
#include "data/master/master_records.h"
#include "data/master/record_helpers.h"
#include "platform/scene/resources.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/characters/character_manager.h"
#include "ui/framework/characters/sprite_animation.h"

namespace {

std::string LookOf(const std::string& name, bool transcended) { return transcended ? name + "_T" : name; }

// The reset clears what a reused figure brings along, so the scale has to be set after it.
void StandOn(const NodeLike& root, const Handle<SpriteAnimation>& character, float scale) {
  character->GetNode()->SetParent(root, Keep::LocalPose);
  character->GetNode()->ResetLocalPose();
  character->GetNode()->SetLocalScale(scale);
  character->GetNode()->SetLayerWithChildren(root->GetNode()->Layer());
}

}  // namespace

// The record's `CharacterID` must have a row in the table, as its image is read untested.
Handle<SpriteAnimation> CreateSceneCharacter(const SceneCharInfo& info, const NodeLike& charRoot, int baseOrder,
                                             const std::string& sortingLayerName) {
  const Ref<CharacterData> data = Tables().Character.Find([&](const auto& row) { return row->ID == info.CharacterID; });
  const std::string name = LookOf(data->Image, info.IsTr);
  const Handle<SpriteAnimation> character = CharacterManager::Instance()->CreateCharacter(name);
  if (!character) return nullptr;

  const Vec3 usualShadow = name.starts_with("Monsters") ? Vec3{120, 40, 1} : Vec3{75, 30, 1};
  // Both sizes must be set to replace the usual shadow: 90 by 0 still gives the usual one.
  character->SimpleShadowOn(info.ShadowX != 0 && info.ShadowY != 0 ? Vec3{info.ShadowX, info.ShadowY, 1} : usualShadow);
  StandOn(charRoot, character, info.Scale);
  character->GetNode()->SetLocalScale({info.Scale, info.Scale, 0});  // flat: a scene's figures have no depth
  // Facing is the sign of the x scale, so it must follow the lines that set the scale.
  character->SetDirection(info.IsRight);
  character->GetNode()->SetLocalPosition({info.PosX, info.PosY, 0});
  character->PlayIdle("stand");
  // PlayIdle does not rewind, and a reused figure may be partway through "stand".
  character->ani->Rewind();
  // Another clip plays with "stand" queued behind it, since PlayIdle has made that the idle clip.
  if (info.IdleAnim != "stand") character->PlayAnimation(info.IdleAnim, true);
  character->SetSort(baseOrder + info.Order, sortingLayerName);
  return character;
}

void CreateSceneCharacters(const List<Ref<SceneCharInfo>>& infos, const NodeLike& charRoot,
                           const Handle<Panel>& charPanel, List<Handle<SpriteAnimation>>& created) {
  const Handle<CharacterManager> pool = CharacterManager::Instance();
  // Handing the old figures back before making new ones lets the same figures be taken again.
  for (const Handle<SpriteAnimation>& made : created) {
    if (pool && made) pool->TakeBack(made);
  }
  created.Clear();
  List<Ref<SceneCharInfo>> placed = infos;
  // Lower figures come later and so are drawn in front of those standing higher. The sorting is
  // done on a separate list, which leaves the caller's order alone.
  placed.SortByDescending([](const Ref<SceneCharInfo>& info) { return info->PosY; });
  const auto [layer, order] = charPanel->DrawnSorting();
  for (int i = 0; i < placed.Count(); ++i) {
    // With a panel order of 10 the figures start at 11, 111 and 211, each plus its record's own
    // order. One without art leaves its hundred unused.
    const Handle<SpriteAnimation> figure = CreateSceneCharacter(*placed[i], charRoot, i * 100 + order + 1, layer);
    if (!figure) continue;
    // Replaces the layer that StandOn took from `charRoot`.
    figure->GetNode()->SetLayerWithChildren(charPanel->GetNode()->Layer());
    created.Add(figure);
  }
}
void SimpleCharAnimator::OnCreate() {
  if (initOnCreate) Init();
}

void SimpleCharAnimator::Init() {
  if (!charRoot) charRoot = GetNode();
  // The name is compared as it stands and lengthened by the transcended mark only when a figure is made: the field
  // keeps the mark. A former figure is put away inactive under its root.
  if (!charAni) {
    charName = LookOf(charName, isTr);
    charAni = CharacterManager::Instance()->CreateCharacter(charName);
    if (!charAni) return;
    // A length close to zero counts as no shadow.
    if (simpleShadowScale.Length() >= 1e-5f) charAni->SimpleShadowOn(simpleShadowScale);
  } else if (charAni->Img != charName) {
    charName = LookOf(charName, isTr);
    charAni->SetActive(false);
    charAni = CharacterManager::Instance()->CreateCharacter(charName);
    if (!charAni) return;
  }
  // Reached by a figure that is kept as well, so calling Init again applies changed scale, sorting
  // and idle settings to it.
  StandOn(charRoot, charAni, charScale);
  charAni->GetNode()->SetLayerWithChildren(GetNode()->Layer());
  const Handle<Panel> panel = GetInParents<Panel>();
  // A `sortOrder` of 5 in a panel at 20 gives 25, and without a panel 5.
  charAni->SetSort(sortOrder + (panel ? panel->sortingOrder : 0), sortingLayerName);
  if (idleAnimName.empty()) {
    charAni->PauseAnimation();
  } else {
    charAni->PlayIdle(idleAnimName);
  }
  if (showOutline) charAni->ShowOutline(outlineColor);
  if (hideWeapon) charAni->ShowWeapon(false);
}

void SimpleCharAnimator::ChangeChar(const std::string& name, bool transcended) {
  charName = name;
  isTr = transcended;
}

void SimpleCharAnimator::SetDirection(bool isRight) {
  if (charAni) charAni->SetDirection(isRight);
}

// Waits a random time between the two terms, so 3 and 10 give 6.5 seconds at the middle.
// PlayAnimation queues the idle clip behind the chosen one. The routine ends when the list is
// empty and starts again with the next OnEnable.
Routine SimpleCharAnimator::PlayAnimRandomTerm() {
  while (!randomAnimName.Empty()) {
    co_await Seconds(Lerp(minTerm, maxTerm, static_cast<float>(Util::RandomUnit())));
    // There may be no figure yet, or none by that name, so this is tested after each wait.
    if (charAni) charAni->PlayAnimation(randomAnimName[Remainder(Util::RandomInt(), randomAnimName.Count())]);
  }
}

void SimpleIllustViewer::Apply(const Ref<MasterCard>& card) {
  if (!card) return SetActive(false);
  const IllustrationInfo& illustration = *card->Illustration;
  Handle<Node> target = imgRoot;
  if (illustration.TemplateName.empty()) {
    imgRoot->SetActive(true);
    image->SetTexture(Texture::Load(illustration.Image));
    image->SetSize({static_cast<float>(illustration.ImageWidth), static_cast<float>(illustration.ImageHeight)});
  } else {
    target = Resources::Spawn(illustration.TemplateName, imgRoot);
    if (!target) return Log::Error("No illustration template {0}", illustration.TemplateName);
  }
  // A picture is placed by moving `imgRoot` itself, a template by moving the spawned node within
  // it.
  target->SetLocalScale(illustration.Scale);
  target->SetLocalPosition({illustration.PosX, illustration.PosY, 0});
}
