/*
 * A set of small widget behaviours that work independently of one another. Some poll: the slider
 * followers read their slider each frame, and the growing widget measures its scroll view in the
 * late frame step. Others wait for a call: a tab reports through the callback that Apply stored,
 * and the page dots must be built by Init before a page can be lit or faded.
 */
#include "ui/framework/parts/small_controls.h"

#include "platform/widgets/controls.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"

void SliderState::OnFrame() {
  // The stored value starts at -1, so the first value from 0 to 1 already counts as a change.
  if (value == slider->GetValue()) return;
  value = slider->GetValue();
  if (slider->numberOfSteps >= 1) step = slider->numberOfSteps;
  // With 5 steps, 0.5 gives ceil(1.5) = 2, the third child; 0.125 gives ceil(0) = 0, the first.
  const int nearest = SaturateToInt32(std::ceil(value * (step - 1) - 0.5f));  // a half rounds down
  for (const Handle<Node>& child : GetNode()->Children()) child->SetActive(child->SiblingIndex() == nearest);
}

void SlideThumbSpacer::OnFrame() {
  const FillDirection direction = slider->fillDirection;
  const int sign = direction == FillDirection::BottomToTop ? 1 : direction == FillDirection::TopToBottom ? -1 : 0;
  GetNode()->SetLocalPosition({0, (0.5f - slider->GetValue()) * widget->Height() * sign, 0});
}

void TabBtn::Apply(const std::string& text, int index, std::function<void(int)> selected) {
  idx = index;
  onSelected = std::move(selected);
  title->SetText(text);
}

void TabBtn::OnSelect() {
  // Called through a copy, so that a callback which replaces or clears onSelected does not destroy
  // itself while it runs.
  if (const auto selected = onSelected) selected(idx);
}

bool FallThrough::CheckFallThrough(const Handle<Node>& selected) {
  return selected && (selected == Input::FallThrough() || selected->Get<FallThrough>());
}

void UILongPress::OnPress(bool down) {
  // A release cancels the pending report, and a second press starts the wait anew.
  CancelCalls();
  if (down) After(HOLD_TIME, [this] { onLongPress(); });
}

void ShowPageDot::OnCreate() { dotTemplate->SetActive(false); }

void ShowPageDot::Init(int maxPage) {
  for (int i = 0; i < maxPage; ++i) {
    createdDots.Add(Instantiate(dotTemplate, grid));
    createdDots.Last()->GetNode()->ResetLocalPose();
    createdDots.Last()->SetActive(true);
  }
  grid->Reposition();
  SetPageDot(0);
}

void ShowPageDot::SetPageDot(int page) {
  // The loop ends at the first missing entry; a page outside the list leaves all dots off.
  for (int i = 0; createdDots.GetOr(i); ++i) createdDots[i]->SetSprite(i == page ? "pagedot_on" : "pagedot_off");
}

void ShowPageDot::SetDotAlpha(float a) {
  for (int i = 0; createdDots.GetOr(i); ++i) createdDots[i]->SetAlpha(a);
}

void GrowWithScroll::OnCreate() { baseHeight = Get<Widget>()->Height(); }

// The view grows and shrinks with the widget, so the height wanted is the widget's less what the view has spare.
void GrowWithScroll::OnLateFrame() {
  if (!scroll) return;
  const Handle<Widget> widget = Get<Widget>();
  const Handle<Node> parent = GetNode()->Parent();
  const Handle<Widget> room = parent ? parent->Get<Widget>() : nullptr;
  // Never below baseHeight, since std::clamp needs its upper bound to be no less than its lower.
  const float most = room ? std::max(room->Height(), baseHeight) : baseHeight;
  // A widget of 300 with a view of 280 and content of 400 wants 300 + 400 - 280 = 420.
  const float wanted = widget->Height() + scroll->ContentBounds().height - scroll->Height();
  const float next = std::clamp(std::ceil(wanted), baseHeight, most);
  if (std::abs(next - widget->Height()) >= 0.5f) widget->SetHeight(next);
}
