#pragma once

#include "platform/scene/node.h"

class BoxCollider2D;
class ClipPlayer;
class RigidBody2D;
class SpriteRenderer;
class Texture;
struct MonsterItemInfo;

// A piece that a monster wears and that can be broken off. Its template lies under "MonsterItem/".
class MonsterItem : public Component {
 public:
  Handle<ClipPlayer> anim;  // [optional]
  Handle<RigidBody2D> r;
  Handle<BoxCollider2D> boxCollider;
  // A range that a falling piece draws from.
  struct MinMaxValue {  // [no-reflect]
    float Min = 0;
    float Max = 0;
  };
  MinMaxValue VelX{0.3f, 0.5f};      // [no-reflect] no scene sets the ranges
  MinMaxValue VelY{0.8f, 1.1f};      // [no-reflect]
  MinMaxValue AngularVel{100, 200};  // [no-reflect] degrees a second
  List<Handle<SpriteRenderer>> parts;
  List<std::string> partSpriteNames;
  Ref<MonsterItemInfo> info;  // [optional]

  void Apply(const Ref<MonsterItemInfo>& item);
  void PlayStartAnim();
  void BreakItem(const Handle<Node>& parent);
  void SetAlpha(float alpha);
  void UpdatePartsWithPartSpriteNames(const List<Ref<Texture>>& sprites);

 protected:
  void OnCreate() override;

 private:
  void SetFalling(bool falling);
};
