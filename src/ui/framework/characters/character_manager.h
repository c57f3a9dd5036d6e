#pragma once

#include <atomic>

#include "platform/render/material.h"
#include "platform/scene/main_queue.h"
#include "platform/scene/node.h"

class SpriteAnimation;

// One part in the sheet of all characters' parts.
struct spriteMeta {
  std::string name;  // "warrior_1.body"
  Rect rect;
};

// The asset that once listed the characters; the sheet and the templates say all there is, so it holds nothing.
struct CharacterList : Object {};

// Hands out the figures of heroes and monsters by image name, and keeps those that come back for the next taker.
// A name ending in "_T" asks for the transcended look, and falls back to the plain one.
class CharacterManager : public Component {
 public:
  std::string sheetAtlas = "CharAnimAtlas";

  // The one in the start scene. Where there is none, as in a test of one screen, one is made and is ready at once.
  static Handle<CharacterManager> Instance();

  void Ready();  // starts reading the sheet on a worker
  bool IsReady() const { return state_.load(std::memory_order_acquire) == SheetState::Ready; }
  bool HasFailed() const { return state_.load(std::memory_order_acquire) == SheetState::Failed; }

  // Empty when there is no such figure. A reused one keeps its place, size, facing and order. Throws before IsReady.
  Handle<SpriteAnimation> CreateCharacter(const std::string& name, bool optimized = false);
  void TakeBack(const Handle<SpriteAnimation>& character);
  void ClearCreatedObjects();

  Ref<Texture> GetSpritePart(const std::string& partName) const;
  Handle<Node> LoadCharacter(const std::string& name, bool optimized = false) const;  // the template, not a copy
  Ref<Texture> LoadCharacterTexture(const std::string& name) const;                   // the flat picture
  // One for each usage, copied from the first source that asked for it.
  Ref<Material> GetMaterial(const std::string& usage, const Ref<Material>& source);

 protected:
  void OnCreate() override;
  void OnDestroy() override { reader_.reset(); }
  void OnLowMemory() override { ClearCreatedObjects(); }

 private:
  enum class SheetState { Unread, Ready, Failed };

  void ReadSheet();
  Handle<SpriteAnimation> TakeFromPool(const std::string& name);

  Map<std::string, List<Handle<SpriteAnimation>>> createdObjects;
  Map<std::string, spriteMeta> metaMap;  // the worker's until `state_` changes
  Map<std::string, Ref<Material>> cachedMaterial;
  std::atomic<SheetState> state_ = SheetState::Unread;
  std::optional<Worker> reader_;
};
