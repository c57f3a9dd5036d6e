#pragma once

#include "data/player/user_base.h"
#include "platform/scene/node.h"

class Label;
struct UserInfo;

// One membership of the player: while it runs, the time it has left, counted down each second.
class MembershipBox : public Component {
 public:
  using Type = MembershipType;

  Type type = Type::DiaMembership;
  Handle<Label> timeLabel;
  Handle<Node> activeRoot;    // [optional] shown while the membership runs
  Handle<Node> inactiveRoot;  // [optional] shown while it does not

  void Apply(const Ref<UserInfo>& player);
  bool IsRunning() const;

 private:
  void OnEnable() override;
  void Refresh();
  Routine Tick();
  Ref<UserInfo> user;
};
