#pragma once

#include "platform/scene/component.h"

class Label;
class Picture;
class Sprite;
class TooltipBtn;
struct UserInfo;

// The player's account at a glance, for screens that want it: level and name, the gems and other currencies, and the
// representative hero. Every widget may be left out. It follows the player's data while it is shown.
class SimpleAccountInfo : public Component {
 public:
  Handle<Label> fireGem;              // [optional]
  Handle<Label> waterGem;             // [optional]
  Handle<Label> earthGem;             // [optional]
  Handle<Label> superGem;             // [optional]
  Handle<Label> soulStone;            // [optional] held / the most one can hold
  Handle<Label> mileage;              // [optional]
  Handle<Label> friendPoint;          // [optional]
  Handle<Label> userLevel;            // [optional]
  Handle<Label> nickname;             // [optional] the level, then the name with its tag
  Handle<Label> nicknameOnly;         // [optional]
  Handle<Picture> repCard;            // [optional]
  Handle<Picture> repCardShadow;      // [optional]
  Handle<Sprite> repAttb;             // [optional] the hero's element
  Handle<TooltipBtn> repCardTooltip;  // [optional]

  static constexpr const char* kTagColor = "33BBFF";

  void UpdateInfo(const Ref<UserInfo>& user);

 protected:
  void OnEnable() override;
  void OnDisable() override;
};
