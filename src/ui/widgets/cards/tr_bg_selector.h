#pragma once

#include "platform/scene/node.h"

struct CardInfo;
class Sprite;

// One sprite that wears another picture while the card shown has transcended.
struct SpriteChangeInfo : Object {
  std::string originalSpriteName;
  std::string changeSpriteName;
  Handle<Sprite> sprite;

  void Change(bool change);
};

// Sprites that take another colour while the card shown has transcended.
struct ColorChangeInfo : Object {
  Color originalCol;
  Color changeCol;
  List<Handle<Sprite>> sprites;

  void Change(bool change);
};

// Puts a group of backgrounds and frames into the look of a transcended card, or back into their normal one.
class TrBGSelector : public Component {
 public:
  List<Ref<SpriteChangeInfo>> spriteInfos;
  List<Ref<ColorChangeInfo>> changeInfos;

  // No card, or one that has not transcended, gets the normal look. A card that stands at a transcendence grade has
  // transcended even while its form is turned off.
  void Apply(const Ref<CardInfo>& ci);
};
