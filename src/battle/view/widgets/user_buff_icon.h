#pragma once

#include "battle/model/enums.h"
#include "platform/scene/node.h"

class Label;
class Picture;
struct UserBuff;

// One of the player's buffs, with its turns and its value.
class UserBuffIcon : public Component {
 public:
  Handle<Label> turnLabel;
  Handle<Label> valueLabel;
  Handle<Picture> icon;
  BuffType buffType = BuffType::NONE;
  int ID = 0;

  void Apply(const Ref<UserBuff>& buff);
  void UpdateInfo(const Ref<UserBuff>& buff);
  const std::string& GetDesc() const { return desc; }
  void AddEffect(const std::string& effectName);

 private:
  void SetDesc(const UserBuff& buff);
  void UpdateIcon(const UserBuff& buff);

  std::string desc;
  std::optional<std::string> buffIconName;
};

// Explains the buff under the finger.
class UserbuffTooltip : public Component {
 public:
  Handle<Label> desc;

  void Apply(const Handle<UserBuffIcon>& icon);
};
