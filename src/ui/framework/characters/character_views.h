#pragma once

#include "platform/scene/node.h"

class Panel;
class Picture;
class SpriteAnimation;
struct MasterCard;
struct SceneCharInfo;

// Puts the figure that the record describes under `charRoot`. Empty when it has no art.
Handle<SpriteAnimation> CreateSceneCharacter(const SceneCharInfo& info, const NodeLike& charRoot, int baseOrder,
                                             const std::string& sortingLayerName);

// The figures of a screen's master data under `charRoot`, the one standing highest first, each drawn a hundred orders
// above the one before from the sorting of `charPanel`, on its layer. Those of `created` go back to the pool first.
void CreateSceneCharacters(const List<Ref<SceneCharInfo>>& infos, const NodeLike& charRoot,
                           const Handle<Panel>& charPanel, List<Handle<SpriteAnimation>>& created);

// One figure in a screen, which idles and now and then plays a clip of a list:
//   <SimpleCharAnimator charName="warrior_1" randomAnimName="win attack" simpleShadowScale="75 30"/>
class SimpleCharAnimator : public Component {
 public:
  float charScale = 1;
  bool initOnCreate = true;
  Handle<SpriteAnimation> charAni;  // [optional]
  bool isTr = false;
  std::string charName = "warrior_1";
  std::string idleAnimName = "stand";  // empty: it stands still
  List<std::string> randomAnimName;
  float minTerm = 3;
  float maxTerm = 10;
  int sortOrder = 0;  // added to its panel's
  std::string sortingLayerName;
  Vec3 simpleShadowScale;  // zero: no shadow
  bool showOutline = false;
  Color outlineColor;
  bool hideWeapon = false;
  Handle<Node> charRoot;  // [optional] its own node unless set

  void Init();
  void ChangeChar(const std::string& name, bool transcended);  // for the next Init
  void SetDirection(bool isRight);

 protected:
  void OnCreate() override;
  void OnEnable() override { StartRoutine(PlayAnimRandomTerm(), "PlayAnimRandomTerm"); }
  void OnDisable() override { StopRoutine("PlayAnimRandomTerm"); }

 private:
  Routine PlayAnimRandomTerm();
};

// Shows a card's illustration: a picture, or a template.
class SimpleIllustViewer : public Component {
 public:
  Handle<Node> imgRoot;
  Handle<Picture> image;

  void Apply(const Ref<MasterCard>& card);  // none hides the viewer
};
