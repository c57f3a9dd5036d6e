#pragma once

#include "platform/scene/node.h"
#include "platform/scene/signal.h"
#include "platform/widgets/input.h"

class BindSlot;
class Sprite;

// The myth card's slot on the battle board, covered while it holds no card to play: the template "Cards/MythPlace".
class MythCardPlace : public Component, public PointerListener {
 public:
  Handle<Sprite> closedImg;
  Handle<BindSlot> bind;       // shown while the slot is locked
  Handle<Node> cardddd;        // [optional] the card that lies in it
  Signal<bool> onMythPressed;  // for the board's input

  void SetState(bool open);
  void ChangeState(bool open, float delay);
  void OnPress(bool down) override;

 protected:
  void OnDestroy() override { onMythPressed.Clear(); }
};
