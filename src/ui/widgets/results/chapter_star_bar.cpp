#include "ui/widgets/results/chapter_star_bar.h"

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
  stars += count;
  starCount->SetText(Format("{0} / {1}", stars, maxStars));
  starUp->SetText(Format("+{0}", count));
  starUp->SetActive(true);
  if (const auto pop = starUp->Get<ScaleTweener>()) pop->Replay();
  if (starGauge) starGauge->SetGauge(stars, std::max(maxStars, 1));
}
