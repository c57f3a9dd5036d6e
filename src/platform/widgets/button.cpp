/*
 * Gives a node's widget the behaviour of a control, a button or a toggle. Attributes pass from the
 * most derived class down to Control, and OnLoaded then lays out the content and sizes the face.
 * Pointer calls drive the press animation and the signals, both of which depend on whether the
 * control is interactable. A toggle adds a state that it shows through node visibility and keeps
 * exclusive within its group.
 */
#include "platform/scene/attribute.h"
#include "platform/widgets/controls.h"

namespace {

constexpr float kPressSeconds = 0.08f;
constexpr float kCaptionMargin = 10;
constexpr float kSmallestTarget = 44;

std::function<void(const std::string&)>& SoundPlayer() {
  static std::function<void(const std::string&)> play;
  return play;
}

}  // namespace

Handle<Widget> Control::Face() {
  if (Widget* widget = Widget::On(*GetNode())) return widget;
  // Remembered so that OnLoaded can pass the call on to the widget made here.
  brought_face_ = true;
  return Add<Plate>();
}

void Control::SetInteractable(bool interactable) {
  interactable_ = interactable;
  Face()->gray = !interactable;
  Face()->shade = interactable ? 1 : 0.75f;
}

bool Control::SetAttribute(const SceneAttribute& attribute) {
  Face();  // the loader offers it whatever is not taken here
  if (attribute.Is("interactable")) SetInteractable(attribute.AsBool());
  return attribute.Is("interactable");
}

void Control::OnLoaded() {
  const Handle<Widget> face = Face();
  if (brought_face_) face->OnLoaded();  // the loader does not know of it
}

void Control::CopyFrom(const Component& original, const CopyMap& map) {
  interactable_ = static_cast<const Control&>(original).interactable_;
}

void Button::SetSoundPlayer(std::function<void(const std::string& path)> play) { SoundPlayer() = std::move(play); }

void Button::SetText(std::string text) {
  const bool is_new = !caption;
  if (is_new) caption = Node::Create("caption", this)->Add<Label>();
  caption->SetText(std::move(text));
  // Only a caption made here is styled and placed by ArrangeContent; one bound by the scene keeps
  // its own look. The flag must be set before that call, which tests it, and a later SetText
  // leaves it as it is.
  own_caption_ |= is_new;
  if (is_new) ArrangeContent();
}

void Button::SetIcon(std::string_view sprite) {
  const bool is_new = !symbol;
  if (is_new) symbol = Node::Create("symbol", this)->Add<Sprite>();
  symbol->SetSprite(sprite);
  own_symbol_ |= is_new;
  if (is_new) ArrangeContent();
}

void Button::ArrangeContent() {
  if (own_symbol_ && symbol) {
    symbol->SetSize({style_.iconSize, style_.iconSize});
    symbol->anchors = Anchors::Parse("center");
    if (own_caption_) symbol->anchors = {.left = {true, 0, kCaptionMargin + 4}, .centerY = {true, 0.5f}};
  }
  if (!own_caption_ || !caption) return;
  caption->fontSize = style_.fontSize;
  caption->weight = FontWeight::Heavy;
  caption->color = style_.color;
  caption->outline = style_.outline;
  caption->alignment = TextAlignment::Center;
  // With an icon of 30 the caption starts at 10 + 4 + 30 = 44, just where the symbol ends; without
  // one it starts at 10.
  const float indent = own_symbol_ ? kCaptionMargin + 4 + style_.iconSize : kCaptionMargin;
  caption->anchors = {
      .left = {true, 0, indent}, .right = {true, 1, -kCaptionMargin}, .bottom = {true, 0, 4}, .top = {true, 1, -4}};
}

bool Button::SetAttribute(const SceneAttribute& attribute) {
  if (attribute.Is("text")) {
    // Creates the caption if need be, so that the label can read the attribute itself.
    SetText({});
    caption->SetAttribute(attribute);
  } else if (attribute.Is("icon")) {
    SetIcon(attribute.Text());
    if (attribute.IsChecking() && !symbol->GetTexture())
      throw KeyError(Format("there is no sprite '{0}'", attribute.Text()));
  } else if (attribute.Is("fontSize")) {
    // The style values are only stored here. OnLoaded applies them, so their order among the
    // attributes does not matter.
    style_.fontSize = attribute.AsFloat();
  } else if (attribute.Is("textColor")) {
    style_.color = attribute.AsColor();
  } else if (attribute.Is("textOutline")) {
    style_.outline = attribute.AsColor();
  } else if (attribute.Is("iconSize")) {
    style_.iconSize = attribute.AsFloat();
  } else {
    return Control::SetAttribute(attribute);
  }
  return true;
}

void Button::OnLoaded() {
  // Comes first because the printed width measured below depends on the font size and weight set
  // here.
  ArrangeContent();
  // With a caption or symbol but no size, it is as large as they need.
  const Handle<Widget> face = Face();
  if (own_caption_ || own_symbol_) {
    const float content = (own_caption_ ? caption->PrintedSize().x : 0) + (own_symbol_ ? style_.iconSize + 4 : 0);
    // A lone icon of 30 needs 34 + 20 = 54. A lone caption 15 wide would need 35 and gets the
    // minimum of 44.
    if (face->Width() == 0) face->SetWidth(std::max(content + 2 * kCaptionMargin, kSmallestTarget));
    if (face->Height() == 0) face->SetHeight(kSmallestTarget);
  }
  // Last, so that a plate brought by Face already has its size when its own OnLoaded runs.
  Control::OnLoaded();
}

void Button::CopyFrom(const Component& original, const CopyMap& map) {
  Control::CopyFrom(original, map);
  const auto& other = static_cast<const Button&>(original);
  style_ = other.style_;
  own_caption_ = other.own_caption_;
  own_symbol_ = other.own_symbol_;
  rest_scale_ = other.rest_scale_;
}

void Button::ShowPressed(bool pressed) {
  // The state is recorded even when nothing is animated, so IsPressed stays right with a
  // pressScale of 1.
  if (std::exchange(pressed_, pressed) == pressed || pressScale == 1) return;
  // A button that is still popping in has no size to return to yet, and its own tween must not be cut short.
  if (!rest_scale_ && (!pressed || Tween::IsAnyRunning(this))) return;
  // The full size is kept until the release tween completes. A second press while the button is
  // still growing back from 0.95 thus aims at 0.95 of the full size, not of the size it has just
  // then.
  if (!rest_scale_) rest_scale_ = GetNode()->LocalScale();
  // A tween cancels the one before it only once it runs, which a button put away by its own tap never lets happen.
  press_tween_.Cancel();
  press_tween_ = Tween::Scale(this, *rest_scale_ * (pressed ? pressScale : 1), kPressSeconds).Unscaled();
  // A cancelled tween never completes, so a new press in between leaves the remembered size in
  // place.
  if (!pressed) press_tween_.OnComplete(BindWeak([this] { rest_scale_.reset(); }));
}

void Button::OnPress(bool down) {
  // Only the press is refused. A release still passes, so a button switched off while held grows
  // back and reports onRelease.
  if (down && !IsInteractable()) return;
  ShowPressed(down);
  // The exchange pairs the signals: a release without an accepted press before it reports nothing.
  if (std::exchange(held_, down) != down) down ? onPress() : onRelease();
}

void Button::OnClick() {
  if (!IsInteractable()) return;
  if (!sound.empty() && SoundPlayer()) SoundPlayer()(sound);
  onClick();
}

bool Button::OnLongPress() {
  if (!IsInteractable() || onLongPress.IsEmpty()) return false;
  onLongPress();
  return true;
}

void Button::OnDisable() {
  // Clearing the flags here sends no onRelease, and a release that arrives later finds nothing
  // held.
  pressed_ = held_ = false;
  press_tween_.Cancel();
  // The tween is already cancelled, so the full size is set at once. Emptying the value lets the
  // next press measure the scale anew.
  if (rest_scale_) GetNode()->SetLocalScale(*std::exchange(rest_scale_, {}));
}

void Button::OnDestroy() {
  for (Signal<>* signal : {&onClick, &onPress, &onRelease, &onLongPress}) signal->Clear();
}

void Toggle::SetOn(bool on, bool notify) {
  if (on == on_) return;
  // Set before the others are switched off, so their handlers already see this toggle on. The
  // calls below pass false and therefore do not spread through the group again.
  on_ = on;
  Show();
  if (on && group != 0) {
    for (Handle<Toggle> other : GetNode()->Root()->GetAllInChildren<Toggle>(Search::WithInactive)) {
      // The handle is tested each time because a handler run by an earlier SetOn may have
      // destroyed a later toggle.
      if (other && other.Get() != this && other->group == group) other->SetOn(false, notify);
    }
  }
  // Before the first frame nothing is reported; OnFirstFrame then reports the state reached by
  // that time, once.
  if (notify && started_) Notify();
}

void Toggle::Show() {
  for (Handle<Node> node : whenOn) {
    if (node) node->SetActive(on_);
  }
  for (Handle<Node> node : whenOff) {
    if (node) node->SetActive(!on_);
  }
}

void Toggle::Notify() {
  // Copied because an onChange handler may switch the toggle. onSelected then still goes with the
  // value that was reported.
  const bool on = on_;
  onChange(on);
  if (on) onSelected();
}

bool Toggle::SetAttribute(const SceneAttribute& attribute) {
  if (!attribute.Is("value")) return Button::SetAttribute(attribute);
  // Stored directly, without signals or an effect on the group; OnLoaded shows it.
  on_ = attribute.AsBool();
  return true;
}

void Toggle::OnLoaded() {
  Show();
  Button::OnLoaded();
}

void Toggle::CopyFrom(const Component& original, const CopyMap& map) {
  Button::CopyFrom(original, map);
  on_ = static_cast<const Toggle&>(original).on_;
}

void Toggle::OnClick() {
  if (!IsInteractable()) return;
  // The chosen toggle of a group stays on when clicked unless canBeNone is set, but the click
  // still sounds and reports. The state changes first, so onClick handlers see the new one.
  if (!on_ || group == 0 || canBeNone) SetOn(!on_);
  Button::OnClick();
}

void Toggle::OnFirstFrame() {
  started_ = true;
  Notify();
}

void Toggle::OnDestroy() {
  Button::OnDestroy();
  onChange.Clear();
  onSelected.Clear();
}
