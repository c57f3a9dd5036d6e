#pragma once

#include "platform/render/material.h"
#include "platform/scene/node.h"

class Button;
class MeshRenderer;
class Sprite;
struct MasterUISkin;
struct UISkinData;

// A stored skin id of 4 and a stored card back id of 0 mean "the default of the moment", which an event can change.
constexpr int kStandardSkinID = 4;
constexpr int kStandardCardBackID = 0;
int GetDefaultSkinID();
int GetDefaultCardBackID();

using SkinList = List<Ref<MasterUISkin>>;

// An element that changes with the skin. To dress a set of them, ask GetSkinChangeData once and Apply that to each.
class UISkinBase : public Component {
 public:
  std::string type;  // the kind of element; empty or "None" takes part in nothing

  // The chosen skin, then those that running events lay over it. Empty for an unknown id.
  static SkinList GetSkinChangeData(int skinID);
  // From the skin of the highest priority that has a value for the kind; empty when none has.
  static Ref<UISkinData> GetChangeData(const std::string& type, const SkinList& skins);

  virtual void Apply(const SkinList& skins);

 protected:
  UISkinBase() = default;
  virtual void ApplyValue(const std::string& param) = 0;

  SkinList skinSettings;
};

class UISkinSprite : public UISkinBase {
 public:
  Handle<Sprite> sprite;  // [optional] that of its node unless set

 protected:
  void ApplyValue(const std::string& param) override;
};

// Its kind is the name of the sprite it colours, unless set.
class UISkinSpriteColor : public UISkinBase {
 public:
  Handle<Sprite> sprite;  // [optional] that of its node

  void Apply(const SkinList& skins) override;

 protected:
  void OnCreate() override { FindSprite(); }
  void ApplyValue(const std::string& param) override;

 private:
  void FindSprite();
};

// A light is a glow drawn by its node.
class UISkinLightColor : public UISkinBase {
 protected:
  void ApplyValue(const std::string& param) override;
};

class UISkinTexture : public UISkinBase {
 public:
  const std::string& GetTextureName() const { return prevTexture; }

 protected:
  UISkinTexture() = default;
  void ApplyValue(const std::string& param) override;
  virtual void ApplyTexture(const Ref<Texture>& texture) = 0;
  virtual Ref<Texture> ShownTexture() const = 0;

 private:
  FilterMode GetFilterMode() const;

  std::string prevTexture;
};

class UISkinMaterial : public UISkinTexture {
 public:
  Ref<Material> mat;  // [optional] that of its node's drawable unless set

 protected:
  void ApplyTexture(const Ref<Texture>& texture) override;
  Ref<Texture> ShownTexture() const override;

 private:
  Ref<Material> Target() const;
};

class UISkinMeshRenderer : public UISkinTexture {
 public:
  Handle<MeshRenderer> meshRenderer;

 protected:
  void ApplyTexture(const Ref<Texture>& texture) override;
  Ref<Texture> ShownTexture() const override;
};

// Keeps one copy of the skin's template under its node.
class UISkinObject : public UISkinBase {
 public:
  Handle<Node> created;  // [optional]

 protected:
  void ApplyValue(const std::string& param) override;
};

// Knows the skin's template, for others to copy.
class UISkinPrefab : public UISkinBase {
 public:
  Handle<Node> prefab;  // [optional]

  Handle<Node> GetPrefab() const { return prefab; }

 protected:
  void ApplyValue(const std::string& param) override;
};

class UISkinBGM : public UISkinBase {
 public:
  std::string clipName;

  // Hears the present name at once, and every later one.
  void SetMainMenuBGMCallback(std::function<void(const std::string&)> callback);

 protected:
  void OnDestroy() override { setMainMenuBGM = nullptr; }
  void ApplyValue(const std::string& param) override;

 private:
  std::function<void(const std::string&)> setMainMenuBGM;
};

// What skins need of the home card table, whose component implements this.
class SkinnedTable {
 public:
  virtual void SetCardDrag(float drag, float angularDrag) = 0;
  virtual void GoToDeck(bool immediately) = 0;  // gathers the cards, which bares the table

 protected:
  ~SkinnedTable() = default;
};

// Owns the world's gravity while it is enabled. Its value is "x,z,down" and, on the card table, ",drag,angular drag".
class UISkinPhysicSetting : public UISkinBase {
 public:
  Vec3 oriGravity;
  Vec3 skinGravity;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void ApplyValue(const std::string& param) override;
};

// Of its children, each named "Skin<id>", shows the one the player has items for, with the player's engraving.
class UISkinEngrave : public UISkinBase {
 public:
  void Apply(const SkinList& skins) override;

 protected:
  void ApplyValue(const std::string& param) override {}  // the text is the player's, not the skin's
};
