#pragma once

#include "platform/widgets/input.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"

// A behaviour of the widget on its node. On a node without one it brings a Plate, which then takes the attributes of a
// plate: <Button fill="gold" size="160 56"/>.
class Control : public Component {
 public:
  // When false it still catches the pointer, but does not answer and is drawn grey.
  void SetInteractable(bool interactable);
  bool IsInteractable() const { return interactable_; }
  Handle<Widget> Face();

  bool SetAttribute(const SceneAttribute& attribute) override;
  void OnLoaded() override;
  void CopyFrom(const Component& original, const CopyMap& map) override;

 protected:
  Control() = default;

 private:
  bool interactable_ = true;
  bool brought_face_ = false;
};

// In a scene `text` and `icon` give it a caption and a symbol; `fontSize`, `textColor`, `textOutline` and `iconSize`
// style them.
class Button : public Control, public PointerListener {
 public:
  Signal<> onClick;
  Signal<> onPress;
  Signal<> onRelease;
  Signal<> onLongPress;  // with a handler, a long press is no click
  float pressScale = 0.95f;
  std::string sound = "Sound/tap";  // none when empty
  Handle<Label> caption;            // [optional]
  Handle<Sprite> symbol;            // [optional]

  void SetText(std::string text);
  void SetIcon(std::string_view sprite);
  bool IsPressed() const { return pressed_; }
  // How buttons sound; the game sets it once.
  static void SetSoundPlayer(std::function<void(const std::string& path)> play);

  bool SetAttribute(const SceneAttribute& attribute) override;
  void OnLoaded() override;
  void CopyFrom(const Component& original, const CopyMap& map) override;
  void OnPress(bool down) override;
  void OnClick() override;
  bool OnLongPress() override;
  void OnDragStart() override { ShowPressed(false); }

 protected:
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct CaptionStyle {
    float fontSize = 20;
    Color color;
    Color outline{0, 0, 0, 0};
    float iconSize = 30;
  };

  void ArrangeContent();
  void ShowPressed(bool pressed);

  CaptionStyle style_;
  bool own_caption_ = false;  // made here, rather than bound by the scene
  bool own_symbol_ = false;
  bool pressed_ = false;
  bool held_ = false;  // unlike `pressed_`, it lasts through a drag
  std::optional<Vec3> rest_scale_;
  Tween press_tween_;
};

// A button that is on or off. Of the toggles with the same non-zero `group` under one root, one is on.
class Toggle : public Button {
 public:
  int group = 0;
  bool canBeNone = false;      // a click on the group's chosen one switches it off
  List<Handle<Node>> whenOn;   // shown only while it is on
  List<Handle<Node>> whenOff;  // and only while it is off
  Signal<bool> onChange;       // also once before its first frame
  Signal<> onSelected;         // whenever onChange reports "on"

  bool IsOn() const { return on_; }  // value="true" in a scene
  void SetOn(bool on, bool notify = true);

  bool SetAttribute(const SceneAttribute& attribute) override;
  void OnLoaded() override;
  void CopyFrom(const Component& original, const CopyMap& map) override;
  void OnClick() override;

 protected:
  void OnFirstFrame() override;
  void OnDestroy() override;

 private:
  void Show();
  void Notify();

  bool on_ = false;
  bool started_ = false;
};

// Fills `foreground` by its value, 0..1. In a scene bar="earth" makes that foreground, with that paint.
class ProgressBar : public Control {
 public:
  Handle<BasicSprite> foreground;  // [optional]
  Handle<Node> thumb;              // [optional] kept at the end of the fill
  FillDirection fillDirection = FillDirection::LeftToRight;
  int numberOfSteps = 0;   // above 1, the value snaps to that many stops
  Signal<float> onChange;  // also once before its first frame

  float GetValue() const { return value_; }
  void SetValue(float value, bool notify = true);

  bool SetAttribute(const SceneAttribute& attribute) override;
  void OnLoaded() override;
  void CopyFrom(const Component& original, const CopyMap& map) override;

 protected:
  void OnFirstFrame() override;
  void OnDestroy() override { onChange.Clear(); }

 private:
  void OnLateFrame() override { Show(); }
  void Show();

  float value_ = 0;
  bool started_ = false;
};

// A bar that the player sets.
class Slider : public ProgressBar, public PointerListener {
 public:
  Signal<> onPressed;  // a finger came down on it
  Signal<> onDragFinished;

  void OnPress(bool down) override;
  bool TakesDrag(Vec2 direction) override { return IsInteractable(); }
  void OnDrag(Vec2 delta) override { FollowPointer(); }

 protected:
  void OnDestroy() override;

 private:
  void FollowPointer();
};

enum class TextFilter { Any, Integer, Alphanumeric };

// A field to type in; use it through the <TextField> template.
class TextInput : public Control, public PointerListener, public KeyListener {
 public:
  Handle<Label> display;
  Handle<Label> hint;    // [optional] shown while it is empty
  Handle<Widget> caret;  // [optional]
  int characterLimit = 0;
  TextFilter filter = TextFilter::Any;
  bool password = false;
  bool multiline = false;  // Enter then breaks the line
  Signal<std::string> onChange;
  Signal<std::string> onSubmit;
  Signal<> onDeselect;

  const std::string& GetText() const { return text_; }
  void SetText(std::string_view text, bool notify = true);  // filtered and cut like typed text
  bool IsFocused() const;
  void SetFocused(bool focused);
  void Submit();

  bool SetAttribute(const SceneAttribute& attribute) override;
  void OnLoaded() override;
  void CopyFrom(const Component& original, const CopyMap& map) override;
  void OnSelect(bool selected) override;
  void OnText(const std::string& text) override;
  bool OnKey(Key key) override;

 protected:
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void OnLateFrame() override;
  void Show();

  std::string text_;
  double edited_at_ = 0;
};

// Lets the pointer move a node in its plane.
class DragObject : public Component, public PointerListener {
 public:
  static inline bool allowed = true;  // switches all of them

  Handle<Node> target;   // [optional] its own node unless set
  Handle<Widget> limit;  // [optional] the target's widgets stay inside this
  Vec2 axes{1, 1};
  Signal<> onDragStart;
  Signal<> onDragEnd;

  bool IsDragging() const { return grip_.has_value(); }
  void CancelDrag() { grip_.reset(); }

  bool TakesDrag(Vec2 direction) override { return allowed; }
  void OnDragStart() override;
  void OnDrag(Vec2 delta) override;
  void OnDragEnd() override;

 protected:
  void OnDisable() override { CancelDrag(); }
  void OnDestroy() override;

 private:
  std::optional<Vec3> PointerInWorld(Vec2 point) const;

  std::optional<Vec3> grip_;  // the pointer's last place in the world
};
