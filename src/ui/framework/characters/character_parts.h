#pragma once

#include "platform/render/renderers.h"
#include "ui/framework/characters/figure_view.h"

// The components on a figure's parts, and the records from which a tool assembles a figure.

struct CharHierarchyNode : Object {
  int id = 0;
  int parentId = 0;
  std::string name;
  std::string partType;  // "group.slot"
  Vec3 pos;
  Vec3 angle;
  Vec3 scale{1, 1, 1};
  int order = 0;
  bool hideWhenFirst = false;
  bool effMaterial = false;
  float alpha = 1;
};

struct CharHierarchy : Object {
  List<Ref<CharHierarchyNode>> nodes;

  void Add(const Ref<CharHierarchyNode>& node) { nodes.Add(node); }
  int GetNodeCount() const { return nodes.Count(); }
  Ref<CharHierarchyNode> GetNode(int index) const { return nodes[index]; }
  int CurNodeID() const { return nodes.Count(); }  // of the next node
};

// One chosen variant of one group of parts.
struct CharPartData : Object {
  enum class PartType { cs_hat, cs_pant, cs_top, glass, hair, mst, skin, wp_1, wp_2, wp_sh, wp_st };

  std::string charType;  // CharacterData::CharType
  PartType type = PartType::cs_hat;
  std::string name;
  Color color;
};

// The rest pose of one node.
struct BasePoseData : Object {
  std::string name;  // "this", or a path below the part
  Vec3 pos;
  Vec3 angle;
  Vec3 scale{1, 1, 1};

  BasePoseData() = default;
  BasePoseData(std::string path, const Node& node);
  void Load(const Handle<Node>& node) const;
};

// A part of a figure. The game reads only its `partType`.
class CharAnimationPart : public Component {
 public:
  std::string partType;
  bool hideWhenFirst = false;
  Handle<SpriteRenderer> main;     // [optional]
  Handle<SpriteRenderer> outline;  // [optional]
  Handle<SpriteRenderer> shadow;   // [optional]
  // The materials in use, chosen from the sets below.
  Ref<Material> matDefault;
  Ref<Material> matEffect;
  Ref<Material> matEventScene;
  Ref<Material> outlineEffect;
  Ref<Material> CharDefault = New<Material>();
  Ref<Material> CharEffect = New<Material>("Additive");
  Ref<Material> CharEventScene = New<Material>();
  Ref<Material> MonOutline = New<Material>();
  Ref<Material> CharOutline = New<Material>();
  Color oriColor;
  Ref<CharHierarchyNode> info;  // [optional]

  static Ref<Texture> GetSprite(const std::string& fullName);

  // A monster's part takes the heroes' materials too.
  void Init(const Ref<CharHierarchyNode>& node, bool isMonster = false);
  void Apply(const CharPartData& choice, int baseOrder);
  void SetColor(Color color);
  void SetAlpha(float alpha);
  void SetSortingLayerName(const std::string& layer);
  void AddSortingOrder(int amount);
  void ShowShadow(bool show);
  void ShowOutline(bool show);
  void SetMaterial(const std::string& type);
  void SetFreeze(bool on, float duration, float from, float to);

 private:
  bool IsEffect() const { return main->material == matEffect; }
  bool HasCopies() const { return main->sprite && !IsEffect() && oriColor.a >= 1; }
  Routine Freeze(float duration, float from, float to);

  RoutineHandle freezing_;
};

// A part with material sets for heroes and monsters, and the rest poses of the nodes below it.
class CharParts : public Component {
 public:
  std::string partName;
  Ref<Material> material_default;     // [optional]
  Ref<Material> material_effect;      // [optional]
  Ref<Material> material_eventScene;  // [optional]
  Handle<SpriteRenderer> mainSprite;
  Handle<SpriteRenderer> outlineSprite;   // [optional]
  Handle<SpriteRenderer> shadowSprite;    // [optional]
  Ref<Material> Mon_material_default;     // [optional]
  Ref<Material> Mon_material_effect;      // [optional]
  Ref<Material> Mon_material_eventScene;  // [optional]
  Color oriColor;
  List<Ref<BasePoseData>> basePoseData;

  void SetSprite(const Ref<Texture>& sprite, Color color, const std::string& layer);
  void SetMaterial(const std::string& type, bool isCharacter);
  void ShowShadow(bool force);
  void HideShadow();
  void ShowOutline(const Ref<Material>& material);
  void HideOutline();
  void Show(bool show) { mainSprite->SetActive(show); }
  void SetAlpha(float alpha);
  void SetColor(Color color);
  void AddSortingOrder(int amount);
  void LoadBasePose();
};

// The sprites of all parts, grouped by their names up to the last dot.
class CharAnimAtlas : public Component {
 public:
  Handle<CharParts> charParts;  // [optional] the template of a part

  void Init();
  List<Ref<Texture>> GetSprites(const std::string& group) const { return sprites.GetOr(group); }

 private:
  Map<std::string, List<Ref<Texture>>> sprites;
};

// An effect that follows one part of the figure of the view it is in: the monster's around it, else the card's.
class AnimViewerEffectFollower : public Component {
 public:
  std::string partType;
  float damping = 0;
  Vec3 offset;

 protected:
  void OnCreate() override;
};
