/*
 * Turns typed, pasted or assigned text into the content of an input field and draws it through
 * `display`. Typing, paste and backspace all end in SetText, which filters, limits and stores the
 * text, then calls Show and, if asked, onChange. Show derives what is visible from `text_` and the
 * focus, so a change of selection runs it too. The caret is handled apart from that in OnLateFrame
 * and blinks from the time in `edited_at_`.
 */
#include "platform/device/desktop.h"
#include "platform/scene/attribute.h"
#include "platform/widgets/controls.h"

namespace {

constexpr double kBlinkSeconds = 0.5;

bool Admits(TextFilter filter, char32_t character, bool is_first) {
  const bool digit = character >= '0' && character <= '9';
  const bool letter = (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
  switch (filter) {
    case TextFilter::Integer: return digit || (is_first && character == '-');
    case TextFilter::Alphanumeric: return digit || letter;
    default: return true;
  }
}

}  // namespace

void TextInput::SetText(std::string_view text, bool notify) {
  std::u32string kept;
  int length = 0;  // in UTF-16 units, as every limit is
  for (char32_t character : Text::ToCodePoints(Text::Repair(text))) {
    const bool printable = character >= ' ' || (character == '\n' && multiline);
    // A refused character is skipped and does not end the input. Under Integer, "a-5" becomes
    // "-5", since nothing has been kept yet when the minus comes.
    if (!printable || !Admits(filter, character, kept.empty())) continue;
    // With four ASCII characters kept and a limit of 5, an emoji makes 6, so it and all after it
    // are dropped.
    length += character > 0xFFFF ? 2 : 1;
    if (characterLimit > 0 && length > characterLimit) break;
    kept += character;
  }
  const std::string result = Text::FromCodePoints(kept);
  if (result == text_) return;
  text_ = result;
  edited_at_ = FrameClock::UnscaledNow();
  Show();
  if (notify) onChange(result);
}

bool TextInput::IsFocused() const { return IsInteractable() && Input::Selected() == GetNode(); }

void TextInput::SetFocused(bool focused) {
  // Without this comparison, taking the focus from a field that does not have it would clear
  // another node's selection.
  if (focused != IsFocused()) Input::Select(focused ? GetNode() : Handle<Node>());
}

void TextInput::Submit() {
  SetFocused(false);
  onSubmit(std::string(text_));
}

void TextInput::Show() {
  if (hint) hint->SetActive(text_.empty() && !IsFocused());
  if (!display) return;
  std::u32string shown = Text::ToCodePoints(text_);
  if (password) shown.assign(shown.size(), U'•');
  display->markup = false;
  display->maxLines = multiline ? 0 : 1;
  if (!multiline) display->minFontSize = display->fontSize;
  display->SetText(Text::FromCodePoints(shown));
  // While the player types, it is the end of a long text that must show.
  while (IsFocused() && shown.size() > 1 && display->IsTruncated()) {
    // Drops more at once from a long text, to measure it less often: 4 of 100 characters, but one
    // at a time below 32.
    shown.erase(0, 1 + shown.size() / 32);
    display->SetText(Text::FromCodePoints(shown));
  }
}

void TextInput::OnLateFrame() {
  if (!caret) return;
  // Every edit or selection restarts the cycle, so the caret is lit at once: at 0.7 s it is dark,
  // at 1.2 s lit again.
  const bool lit = std::fmod(FrameClock::UnscaledNow() - edited_at_, 2 * kBlinkSeconds) < kBlinkSeconds;
  caret->SetActive(lit && display && IsFocused());
  if (!caret->IsActive()) return;
  const Vec2 middle = display->EndOfText() + Vec2{1.5f, display->fontSize * 0.36f};
  caret->GetNode()->SetWorldPosition(display->GetNode()->ToWorld(Vec3::From(middle)));
}

bool TextInput::SetAttribute(const SceneAttribute& attribute) {
  if (!attribute.Is("text")) return Control::SetAttribute(attribute);
  text_ = attribute.Text();
  return true;
}

void TextInput::OnLoaded() {
  Control::OnLoaded();
  if (caret) caret->SetActive(false);
  Show();
}

void TextInput::CopyFrom(const Component& original, const CopyMap& map) {
  Control::CopyFrom(original, map);
  text_ = static_cast<const TextInput&>(original).text_;
}

void TextInput::OnSelect(bool selected) {
  edited_at_ = FrameClock::UnscaledNow();
  Show();
  if (!selected) onDeselect();
}

void TextInput::OnText(const std::string& text) {
  if (IsInteractable()) SetText(text_ + text);
}

bool TextInput::OnKey(Key key) {
  if (!IsInteractable()) return false;
  switch (key) {
    case Key::Back: SetFocused(false); break;
    case Key::Enter: multiline ? OnText("\n") : Submit(); break;
    case Key::Paste: OnText(Clipboard::GetText()); break;
    case Key::Backspace: {
      // Works on code points, as cutting a byte off the UTF-8 text could leave a broken character.
      std::u32string characters = Text::ToCodePoints(text_);
      if (!characters.empty()) characters.pop_back();
      SetText(Text::FromCodePoints(characters));
      break;
    }
  }
  return true;
}

void TextInput::OnDisable() { SetFocused(false); }

void TextInput::OnDestroy() {
  onChange.Clear();
  onSubmit.Clear();
  onDeselect.Clear();
}
