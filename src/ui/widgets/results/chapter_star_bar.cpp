#include "ui/widgets/results/chapter_star_bar.h"

#include "base/numbers.h"
#include "platform/scene/tween.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"

void ChapterStarBar::OnCreate() { starUp->SetActive(false); }

void ChapterStarBar::Init(int oldTotal, int maxTotal) {
  oldTotalStar = oldTotal;
  maxTotalStar = maxTotal;
  ShowCount(oldTotalStar);
}

void ChapterStarBar::ShowCount(int shown) {
  starCnt->SetText(Format("{0} / {1}", shown, maxTotalStar));
  // A chapter without stars to win shows an empty bar.
  const double share = maxTotalStar > 0 ? static_cast<double>(shown) / maxTotalStar : 0;
  progressForeground->SetWidth(static_cast<float>(RoundHalfEven(progressBackground->Width() * share)));
}

void ChapterStarBar::AddStar(int count) {
  constexpr float kDelay = 0.1f;
  constexpr float kSecondsAStar = 0.15f;
  starUp->SetText(Format("+{0}", count));
  starUp->SetActive(true);
  const int from = oldTotalStar;
  // The count and the bar climb together, a whole star at a time.
  const auto show = [this, from, count](float progress) { ShowCount(from + static_cast<int>(count * progress)); };
  Tween::Number(GetNode(), 0, 1, count * kSecondsAStar, show).Delay(kDelay).OnComplete([show] { show(1); });
}
