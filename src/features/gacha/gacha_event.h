#pragma once

#include "platform/scene/component.h"

class Label;
class Sprite;
class TooltipBtn;
struct EnchantEvent;
struct MasterCard;
struct UserInfo;

// A part of a summon screen that an event fills: it is handed the player and the event, and told when the player's
// state changed.
class GachaEventBase : public Component {
 public:
  std::string EventAction;  // the action of the events a layout means it for
  Ref<UserInfo> user;
  Ref<EnchantEvent> eventInfo;

  virtual void Init(const Ref<UserInfo>& player, const Ref<EnchantEvent>& event);
  virtual void UserInfoUpdated() {}
};

// The note of an event that adds a hero to summons: the hero's name, the time left, and how many of its pieces the
// player holds against those a summon by pieces takes.
class GachaEventAddCard : public GachaEventBase {
 public:
  Handle<Label> title;
  Handle<Label> timer;
  Handle<TooltipBtn> tooltip;
  Handle<Node> popCardRoot;        // [optional]
  Handle<Sprite> showCardBtn;      // [optional]
  Handle<Sprite> showCardBtnIcon;  // [optional]
  Ref<MasterCard> masterCard;

  void Init(const Ref<UserInfo>& player, const Ref<EnchantEvent>& event) override;
  void UserInfoUpdated() override;
  void ApplyUIInfo() {}
  void ShowEventCard() {}

 protected:
  void OnEnable() override;

 private:
  void RestartTimer();
  Routine UpdateUIByTime();
};
