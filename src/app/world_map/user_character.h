#pragma once

#include "platform/scene/node.h"

class SpriteAnimation;
struct UserInfo;

// The player's figure on the map: the hero of their representative card. All places are in the world's space.
class WorldMapUserCharacter : public Component {
 public:
  Handle<Node> charRoot;
  Handle<SpriteAnimation> spriteAni;  // [optional]

  static std::string GetSpriteName(const Ref<UserInfo>& user);
  static float GetImgScale(const Ref<UserInfo>& user);

  void Initialize(const Ref<UserInfo>& user) { CreateCharacter(GetSpriteName(user), GetImgScale(user)); }
  void Apply(const Ref<UserInfo>& user);  // follows a change of the card
  void CreateCharacter(const std::string& img, float scale);
  void SetInitPos(Vec3 position) { GetNode()->SetWorldPosition(position); }

  void Move(Vec3 position, float time) { MovePath({position}, time); }
  // At even speed along cubic curves of four points each; with fewer points, straight to the last.
  void MovePath(const List<Vec3>& path, float time);
  void SetDir(bool isRight);
  void PlayAnimation(const std::string& state);
};
