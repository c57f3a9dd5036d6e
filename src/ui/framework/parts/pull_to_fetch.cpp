/*
 * Stateless helpers that draw a pulled list's tip and spinner; the caller owns both, and the fetch
 * that Drop stops.
 */
#include "ui/framework/parts/pull_to_fetch.h"

#include "base/numbers.h"
#include "platform/render/screen.h"
#include "platform/scene/routine.h"
#include "platform/widgets/widget.h"

namespace PullToFetch {

void ShowTip(Widget& tip, float pull, const Widget* minArea) {
  tip.SetActive(pull < -kGive || pull > kGive);
  const float side = pull < -kGive ? -1.0f : 1.0f;
  // A pull of 50 gives a reach of -40: opacity 40/70, about 0.57, and a place below the middle.
  const float reach = 10 * side - pull;
  tip.SetAlpha(Clamp(-reach / (side < 0 ? -100.0f : 70.0f), 0.0f, 1.0f));
  const float apart = minArea ? minArea->Height() * side * 0.5f : 0;
  tip.GetNode()->SetLocalPosition({0, Clamp(reach, -100.0f, 70.0f) + apart, 0});
}

float SpinnerPlace(float fromMiddle) {
  // With 100 units of extra height, 200 becomes 250 and -200 becomes -250.
  const float extra = Screen::SafeArea().height / Screen::Scale() - Screen::kDesignHeight;
  return fromMiddle + (fromMiddle < 0 ? -extra : extra) / 2;
}

void Drop(RoutineHandle& fetch, Node& spinner, Widget* tip) {
  if (fetch.IsRunning()) fetch.Stop();
  fetch = {};
  spinner.SetActive(false);
  if (tip) tip->SetActive(false);
}

void Hide(Node& spinner, Widget& tip) {
  spinner.SetActive(false);
  tip.SetActive(false);
}

}  // namespace PullToFetch
