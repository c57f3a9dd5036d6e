/*
 * Watches the dragged list frame by frame and turns a long enough pull into one refresh request.
 * While a list is dragged, each frame redraws the tip from the overrun, then times how long the
 * pull has stayed beyond its limit. Once a request is made, `refreshing_` holds back the next
 * until the owner calls Done.
 */
#include "ui/framework/parts/pull_to_refresh.h"

#include "base/numbers.h"
#include "platform/scene/clock.h"
#include "platform/widgets/scroll_view.h"

namespace {

constexpr float kTipFrom = 15;  // a smaller overrun is the list's own give

}  // namespace

// Full past the top from 80, past the bottom from 110; nothing within the list's give.
float PullToRefresh::TipAlpha(float overrun) {
  if (std::abs(overrun) <= kTipFrom) return 0;
  const float side = overrun < -kTipFrom ? -1.0f : 1.0f;
  const float reach = 10 * side - overrun;
  return Clamp(-reach / (side < 0 ? -100.0f : 70.0f), 0.0f, 1.0f);
}

float PullToRefresh::TipHeight(float overrun, float minAreaHeight) {
  const float side = overrun < -kTipFrom ? -1.0f : 1.0f;
  // An overrun of 50 with an area 40 high gives -40 + 20, so the tip stands 20 below the middle.
  return Clamp(10 * side - overrun, -100.0f, 70.0f) + minAreaHeight * side * 0.5f;
}

void PullToRefresh::OnFrame() {
  const Handle<ScrollView> dragged =
      scrollViews.Find([](const Handle<ScrollView>& view) { return view && view->IsActive() && view->IsDragging(); });
  if (!dragged) {
    heldSince_ = -1;
    Hide();
    return;
  }
  const float overrun = dragged->Overscroll().y;
  if (loadingTip) {
    loadingTip->GetNode()->SetActive(std::abs(overrun) > kTipFrom);
    loadingTip->SetAlpha(TipAlpha(overrun));
    loadingTip->GetNode()->SetLocalPosition({0, TipHeight(overrun, minArea ? minArea->Height() : 0), 0});
  }
  const bool beyond = overrun > startLimit || overrun < -endLimit;
  if (!beyond) {
    // Slipping back within the limit starts the hold over, so short pulls do not add up.
    heldSince_ = -1;
    if (loadingIndicator) loadingIndicator->SetActive(false);
    return;
  }
  if (refreshing_) return;
  if (heldSince_ < 0) heldSince_ = FrameClock::Now();
  if (loadingIndicator) {
    // An unset place is NAN, so 0 stays usable; a list 600 high then gets 260 or -260.
    const float edge = dragged->Height() / 2 - 40;
    const float set = overrun > 0 ? startSpinnerY : endSpinnerY;
    loadingIndicator->SetLocalPosition({0, !std::isnan(set) ? set : overrun > 0 ? edge : -edge, 0});
    loadingIndicator->SetActive(true);
  }
  if (FrameClock::Now() - heldSince_ < holdSeconds - FrameClock::kTolerance) return;
  // Both are set before the signal runs, so that a listener calling Done at once can clear them.
  refreshing_ = true;
  pulled_ = dragged;
  onRefresh();
}

// The list that was pulled lets go as if the finger had lifted, and springs back within its ends.
void PullToRefresh::Done() {
  refreshing_ = false;
  heldSince_ = -1;
  if (const Handle<ScrollView> view = std::exchange(pulled_, {})) view->OnDragEnd();
  Hide();
}

void PullToRefresh::Hide() {
  if (loadingTip) loadingTip->GetNode()->SetActive(false);
  if (loadingIndicator) loadingIndicator->SetActive(false);
}
