#pragma once

#include "data/player/user_base.h"
#include "platform/scene/component.h"

// The marks of the memberships that run for a player, one for each kind, as rows of players show them.
class MembershipCountViewer : public Component {
 public:
  struct MembershipIconSet : Object {
    MembershipType type = MembershipType::LoginMembership;
    Handle<Node> icon;
  };

  List<Ref<MembershipIconSet>> iconSetList;

  void Init(const UserBase& player);
};
