#pragma once

#include "platform/scene/node.h"
#include "platform/scene/signal.h"

class Button;
class LayoutContainer;
struct UserInfo;

// Switches an entry point off while the server blocks its feature, or once the offer behind it is over:
//   <Button component="ContentBlocker" UITag="Shop" additionalCondition="CheckEventShop"/>
class ContentBlocker : public Component {
 public:
  std::string UITag;
  Handle<Node> target;                  // [optional] its own node unless set
  Handle<Node> blocked;                 // [optional] shown while the target is off
  bool hideWhenBlocking = false;        // instead of disabling its button; always so without one
  Signal<> additionalCondition;         // any of the checks below
  Handle<LayoutContainer> refreshGrid;  // [optional]

  // The tags that the server has sent. "AllContents" blocks every feature.
  static void Apply(const List<std::string>& tags);
  static bool CheckBlocking(const std::string& tag);

  void UpdateBlocking();
  void UpdateBlocking_(const Ref<UserInfo>& user);
  void SetTargetEnabled(bool enabled);
  bool GetEnabled() const;

  // A check can only switch the target off.
  void CheckLevelupPack(int step);
  void CheckLevelupPack1() { CheckLevelupPack(1); }
  void CheckLevelupPack2() { CheckLevelupPack(2); }
  void CheckLevelupPack3() { CheckLevelupPack(3); }
  void CheckSpecialPriceProduct() { Require(false); }
  void CheckNewUserPresent();
  void CheckNotice();
  void CheckEventShop();

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void Require(bool condition);
  Routine WatchEventShop();

  static inline List<std::string> blockContents;

  Handle<Button> button;
  Ref<UserInfo> userInfo;
  bool updating = false;
};
