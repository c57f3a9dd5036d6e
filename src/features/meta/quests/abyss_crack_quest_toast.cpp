#include "features/meta/quests/abyss_crack_quest_toast.h"

#include "data/master/master_abyss_crack.h"
#include "data/master/record_helpers.h"
#include "platform/scene/tween.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"

void AbyssCrackQuestToast::Apply(const Ref<MasterAbyssCrackQuest>& info, int64_t oldVal, int64_t newVal, bool append) {
  if (finishEff) finishEff->SetActive(false);
  Tween::CancelAll(progressBar);
  const int64_t repeat = info->Repeat;
  const auto share = [repeat](double count) {
    return repeat <= 0 ? 1.0f : static_cast<float>(count / static_cast<double>(repeat));
  };
  prefix->SetText(ClientUtil::GetLocalStr(info->DescPrefix));
  desc->SetText(info->GetDesc(info->Desc));  // the prefix has its own line
  progress->SetText(Format("{0} / {1}", oldVal, repeat));
  progressBar->SetValue(share(static_cast<double>(oldVal)));
  animating = true;
  const auto step = BindWeak([this, repeat, share](float value) {
    const float before = progressBar->GetValue();
    const auto whole = std::min(static_cast<int64_t>(std::ceil(value)), repeat);
    progress->SetText(Format("{0} / {1}", whole, repeat));
    const float bar = share(value);
    progressBar->SetValue(bar);
    if (finishEff && before < 1 && bar >= 1) finishEff->SetActive(true);
  });
  Tween::Number(progressBar, static_cast<float>(oldVal), static_cast<float>(newVal), 0.5f, step)
      .Eased(Ease::OutSine)
      .Delay(append ? 0.05f : 0.6f)
      .Unscaled()
      .OnComplete(BindWeak([this] { animating = false; }));
}
