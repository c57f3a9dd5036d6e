/*
 * Drives a toast's label and bar from one tween, so that number and fill follow the same value.
 * The starting count is written at once, before the delayed roll.
 */
#include "features/meta/quests/toast_count.h"

#include "platform/scene/tween.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"

void RollToastCount(const Handle<ProgressBar>& bar, const Handle<Label>& label, const Handle<Node>& finishEff,
                    int64_t from, int64_t to, int64_t repeat, bool append, Callback done, const char* format) {
  if (finishEff) finishEff->SetActive(false);
  // A roll still running on this bar would go on writing its older count.
  Tween::CancelAll(bar);
  const auto share = [repeat](double count) {
    // A goal of zero or less counts as full, which also avoids the division.
    return repeat <= 0 ? 1.0f : static_cast<float>(count / static_cast<double>(repeat));
  };
  label->SetText(Format(format, from, repeat));
  bar->SetValue(share(static_cast<double>(from)));
  const auto step = [bar, label, finishEff, repeat, share, format](float value) {
    if (!bar || !label) return;
    const float before = bar->GetValue();
    // Rounded up, then capped: with a goal of 5, 3.2 reads as 4 and 6.1 as 5.
    label->SetText(Format(format, std::min(static_cast<int64_t>(std::ceil(value)), repeat), repeat));
    const float filled = share(value);
    bar->SetValue(filled);
    if (finishEff && before < 1 && filled >= 1) finishEff->SetActive(true);
  };
  Tween::Number(bar, static_cast<float>(from), static_cast<float>(to), 0.5f, step)
      .Eased(Ease::OutSine)
      .Delay(append ? 0.05f : 0.6f)
      .Unscaled()
      .OnComplete(std::move(done));
}
