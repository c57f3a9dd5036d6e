#include "ui/widgets/results/chapter_star_bar.h"

#include "platform/scene/tween.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/label.h"
#include "ui/framework/counters/count.h"

void ChapterStarBar::Init(int oldTotal, int maxTotal) {
  stars = oldTotal;
  maxStars = maxTotal;
  starCount->SetText(Format("{0} / {1}", stars, maxStars));
  starUp->SetActive(false);
  if (starGauge) starGauge->SetGauge(stars, std::max(maxStars, 1), true);
}

void ChapterStarBar::AddStar(int count) {
  constexpr float kDelay = 0.1f;
  constexpr float kSecondsAStar = 0.15f;
  starUp->SetText(Format("+{0}", count));
  starUp->SetActive(true);
  if (const auto pop = starUp->Get<ScaleTweener>()) pop->Replay();
  const int from = stars;
  stars = from + count;
  // The count and the bar climb together, a whole star at a time.
  const auto show = [this, from, count](float progress) {
    const int shown = from + static_cast<int>(count * progress);
    starCount->SetText(Format("{0} / {1}", shown, maxStars));
    if (starGauge) starGauge->SetGauge(shown, std::max(maxStars, 1), true);
  };
  Tween::Number(GetNode(), 0, 1, count * kSecondsAStar, show).Delay(kDelay).OnComplete([show] { show(1); });
}
