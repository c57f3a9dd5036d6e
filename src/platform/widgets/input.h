#pragma once

#include "platform/scene/node.h"
#include "platform/scene/signal.h"

class Camera;

// A component that derives from this hears of the pointer on its node's widget or BoxCollider. Distances are design
// units. A press that has become a drag or a long press ends without a click.
class PointerListener {
 public:
  virtual void OnPress(bool down) {}
  virtual void OnClick() {}
  virtual bool OnLongPress() { return false; }  // answer true to have used the press up
  virtual void OnHover(bool over) {}            // with a mouse
  virtual void OnSelect(bool selected) {}       // the last node pressed is the selected one

  // The pressed node always hears of a drag. Besides, it is offered to that node and then to each one above it until
  // one takes it: that is how a list scrolls when a row is dragged, and how a slider in it prevents that.
  virtual bool TakesDrag(Vec2 direction) { return false; }
  virtual void OnDragStart() {}
  virtual void OnDrag(Vec2 delta) {}
  virtual void OnDragEnd() {}
  virtual void OnDrop(const Handle<Node>& dragged) {}  // a drag ended over this node
  // Offered upwards in the same way. Untaken, the wheel pinches.
  virtual bool OnWheel(float notches) { return false; }

 protected:
  ~PointerListener() = default;
};

enum class Key { Back, Enter, Backspace, Paste };

// A component on the selected node that derives from this gets the keyboard.
class KeyListener {
 public:
  virtual void OnText(const std::string& text) = 0;
  virtual bool OnKey(Key key) = 0;  // answer true to have used it up

 protected:
  ~KeyListener() = default;
};

// The finger or mouse, and the keys. Points are screen pixels from the lower left corner. The state changes only at the
// start of a frame.
namespace Input {

constexpr float kDragThreshold = 10;  // design units
constexpr float kLongPressSeconds = 0.5f;

Vec2 Position();
Vec2 PressPosition();
bool IsDown();
bool WentDown();  // in this frame
bool WentUp();
int TouchCount();
// By how many screen pixels two fingers moved apart in this frame; less than 0 as they close, 0 for not at all.
float Spread();
bool BackPressed();  // in this frame

Handle<Node> Pressed();
Handle<Node> Selected();
void Select(const NodeLike& node);
Handle<Camera> PressCamera();  // through which the pressed node was hit
// The node that gets the events that hit nothing, and is then the pressed and the selected one. Add listeners to it.
Handle<Node> FallThrough();

// The frontmost touchable widget or listening collider at a point; empty when there is none.
Handle<Node> HitTest(Vec2 point);
// Ends the present press without a click.
void CancelPress();
// While switched off, presses and the back key reach nothing.
void SetEnabled(bool enabled);
bool IsEnabled();

// The window calls these, and so may a test. They take effect in order, from the next frame.
void InjectPointer(Vec2 point, bool down);
void InjectSecondFinger(Vec2 point, bool down);
void InjectWheel(float notches);  // positive is away from the player
void InjectText(std::string text);
void InjectKey(Key key);

}  // namespace Input
