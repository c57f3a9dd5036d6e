/*
 * Creates figures by name, pools those handed back, and gives out sheet parts, textures and shared
 * materials. Instance builds the manager on a node that outlives scene changes and reads the sheet
 * at once; figures and parts are refused until that reading has succeeded. CreateCharacter first
 * asks the pool, createdObjects, and only then loads a template, while TakeBack cleans a figure
 * and returns it to the pool. OnCreate also registers a template source, which builds a standard
 * rig from the sprite catalogue.
 */
#include "ui/framework/characters/character_manager.h"

#include "platform/scene/resources.h"
#include "ui/framework/characters/character_rig.h"
#include "ui/framework/characters/sprite_animation.h"

namespace {

constexpr std::string_view kTemplateFolder = "Characters/";
constexpr std::string_view kTranscended = "_T";

Handle<CharacterManager> instance;

// Tries the full name, then the name without its "_T" ending. "Hero_T" has 6 characters, so substr
// keeps 4 and the second try is "Hero". A name without the ending gets one try, and its empty
// result is returned.
template <class Load>
auto LoadWithPlainFallback(std::string_view folder, const std::string& name, Load load) {
  auto found = load(std::string(folder) + name);
  if (found || !name.ends_with(kTranscended)) return found;
  return load(std::string(folder) + name.substr(0, name.size() - kTranscended.size()));
}

}  // namespace

Handle<CharacterManager> CharacterManager::Instance() {
  if (instance) return instance;
  const Handle<Node> node = Node::Create("CharacterManager");
  node->KeepAcrossScenes();
  // Adding the component has to run OnCreate, which sets `instance`; the return below relies on
  // it.
  node->Add<CharacterManager>()->ReadSheet();
  return instance;
}

void CharacterManager::OnCreate() {
  instance = this;
  // A figure without a template file of its own gets the standard rig.
  Resources::AddTemplateSource([self = instance](std::string_view path) -> std::optional<std::string> {
    // The source stays registered, so it checks that its manager still exists.
    // "CharactersOptimized/" does not match the prefix, because an O stands where the slash should
    // be, so no standard rig is built for a light template.
    if (!self || !path.starts_with(kTemplateFolder)) return std::nullopt;
    const std::string name(path.substr(kTemplateFolder.size()));
    const SpriteCatalogue& art = SpriteCatalogue::BuiltIn();
    const SpriteEntry* body = art.Find(self->sheetAtlas, name + ".body");
    if (!body) return std::nullopt;
    // The body decides whether there is a figure. The weapon's entry is passed on as found, even
    // when it is null.
    return StandardRigTemplate(name, {body->width, body->height}, art.Find(self->sheetAtlas, name + ".weapon"));
  });
}

void CharacterManager::Ready() {
  // Starts a reading only if the sheet is not ready and no reader has been set up, so repeated
  // calls do not start a second one.
  if (!reader_ && !IsReady()) reader_.emplace([this] { ReadSheet(); });
}

void CharacterManager::ReadSheet() {
  try {
    for (const SpriteEntry& entry : SpriteCatalogue::BuiltIn().Entries()) {
      if (entry.atlas == sheetAtlas) metaMap.Set(entry.name, {entry.name, {0, 0, entry.width, entry.height}});
    }
    // Thrown into the handler below, so a sheet without entries ends as Failed, like any other
    // error.
    if (metaMap.Empty()) throw Error("It has no parts");
    // The release store follows the last change to metaMap: a thread that reads Ready with acquire
    // also sees the filled map.
    state_.store(SheetState::Ready, std::memory_order_release);
  } catch (const std::exception& error) {
    Log::Error("{0}Sheet\n{1}", sheetAtlas, error.what());
    state_.store(SheetState::Failed, std::memory_order_release);
  }
}

Handle<SpriteAnimation> CharacterManager::CreateCharacter(const std::string& name, bool optimized) {
  if (!IsReady()) throw Error("NotReady");
  // The pool goes by name alone, so `optimized` matters only when a new figure is loaded. The
  // calls below undo what the last user may have left: pose, shadow, fade, freeze, outline and
  // muting.
  if (const Handle<SpriteAnimation> reused = TakeFromPool(name)) {
    reused->SetActive(true);
    reused->ani->SetEnabled(true);
    reused->ani->Rewind();
    reused->ani->Sample();
    reused->ShadowOff();
    reused->SetAlpha(1);
    reused->Freeze(false);
    reused->HideOutline();
    reused->noSound = false;
    return reused;
  }
  const Handle<Node> original = LoadCharacter(name, optimized);
  return original ? Instantiate(original)->Get<SpriteAnimation>() : nullptr;
}

Handle<SpriteAnimation> CharacterManager::TakeFromPool(const std::string& name) {
  Handle<SpriteAnimation> found;
  // A pooled figure may have been destroyed meanwhile, which leaves a null handle. With a live A
  // and a dead B, the first round drops B and the second returns A. A list that runs empty is
  // removed with its key, so a key that is present has at least one entry to take.
  while (!found && createdObjects.Contains(name)) {
    List<Handle<SpriteAnimation>>& idle = createdObjects[name];
    found = idle.RemoveAt(idle.Count() - 1);
    if (idle.Empty()) createdObjects.Remove(name);
  }
  return found;
}

void CharacterManager::TakeBack(const Handle<SpriteAnimation>& character) {
  if (!character) return;
  // The resets here and in CreateCharacter do not restore a shader, so such a figure is destroyed
  // instead of pooled.
  if (character->shaderChanged) return Destroy(character->GetNode());
  // A fade that went on would reach into the figure's next use.
  Tween::CancelAll(character);
  character->SetActive(false);
  character->SetAlpha(1);  // or a first tint would take a faded figure for its true colours
  character->SetColor(Color{});
  // Under the manager's node, which is kept across scenes, an idle figure survives a scene change.
  character->GetNode()->SetParent(this, Keep::LocalPose);
  // Each figure is taken back once: one taken back twice stands twice in the pool.
  if (!createdObjects.Contains(character->Img)) createdObjects.Set(character->Img, {});
  // The key is Img, while CreateCharacter looks up the requested name: a figure is found again
  // only where the two are equal.
  createdObjects[character->Img].Add(character);
}

void CharacterManager::ClearCreatedObjects() {
  // Reaches idle figures only; those in use have left the pool and stay alive.
  for (const auto& idle : createdObjects.Values()) {
    for (Handle<SpriteAnimation> character : idle) {
      if (character) Destroy(character->GetNode());
    }
  }
  createdObjects.Clear();
}

Ref<Texture> CharacterManager::GetSpritePart(const std::string& partName) const {
  if (IsReady() && metaMap.Contains(partName)) return Texture::Load(sheetAtlas, partName);
  Log::Error("Can not found SpritePart({0}) in CharAnimAtlasSheet", partName);
  return nullptr;
}

Handle<Node> CharacterManager::LoadCharacter(const std::string& name, bool optimized) const {
  if (optimized) {
    if (Handle<Node> light = Resources::LoadTemplate("CharactersOptimized/" + name)) return light;
  }
  return LoadWithPlainFallback(kTemplateFolder, name, Resources::LoadTemplate);
}

Ref<Texture> CharacterManager::LoadCharacterTexture(const std::string& name) const {
  return LoadWithPlainFallback("CharImg/", name, [](const std::string& path) { return Texture::Load(path); });
}

// `source` counts only at the first call for a usage and must not be null then. Later calls return
// the same copy whatever source they pass, so a change to it shows on everything that uses it.
Ref<Material> CharacterManager::GetMaterial(const std::string& usage, const Ref<Material>& source) {
  if (!cachedMaterial.Contains(usage)) {
    const Ref<Material> copy = source->Copy();
    copy->name = usage + "Material";
    cachedMaterial.Set(usage, copy);
  }
  return cachedMaterial[usage];
}
