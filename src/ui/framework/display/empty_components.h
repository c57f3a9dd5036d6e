#pragma once

#include "platform/scene/node.h"

// Components that older scenes and templates still carry. They hold their settings and do nothing with them, so a
// scene that places one loads as it always did.

class BufferLoader : public Component {
 public:
  List<Handle<Node>> objects;  // [optional]
};

class CustomSpriteSwapper : public Component {
 public:
  std::string spriteName;
};

class LevelUpEffect : public Component {};

class MenuCardController : public Component {};

class IllustrationTemplateFlip : public Component {};

class RoadToken : public Component {};

class NewBehaviourScript : public Component {};

// Says every frame that it is running: a scene that still has it shows it in the log.
class Dummy : public Component {
 private:
  void OnFrame() override;
};
