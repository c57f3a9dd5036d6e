/*
 * Rolls a quest toast's count, gauge and colour from an old value to a new one. Apply first sets
 * the starting state, then leaves the rest to a tween on the bar; IsAnimating holds from the call
 * until that tween completes, its delay included.
 */
#include "features/guild/guild_quest_toast.h"

#include "core/local_text.h"
#include "data/master/master_guild.h"
#include "platform/scene/tween.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"

void GuildQuestToast::Apply(const Ref<MasterGuildQuest>& quest, int64_t oldValue, int64_t newValue, bool append) {
  if (finishEff) finishEff->SetActive(false);
  // An earlier roll would otherwise go on writing to the same bar, and its end would clear
  // animating_ while the new one still runs.
  Tween::CancelAll(progressBar);
  const double most = static_cast<double>(std::max<int64_t>(gaugeMax, 1));
  questName->SetText("[" + ClientUtil::GetLocalStr("TITLE_GUILD") + "] " + quest->GetName(oldValue));
  progress->SetText(Format("{0} / {1}", oldValue, gaugeMax));
  progressBar->SetValue(static_cast<float>(static_cast<double>(oldValue) / most));
  if (progressBar->foreground) progressBar->foreground->SetColor(oldColor);
  animating_ = true;
  const Handle<GuildQuestToast> self = this;
  const float from = static_cast<float>(oldValue);
  const float span = static_cast<float>(newValue - oldValue);
  // The fill's colour reaches the new one as the count reaches the new value.
  Tween::Number(progressBar, from, static_cast<float>(newValue), 0.5f,
                [self, most, from, span](float value) {
                  if (!self) return;
                  const float before = self->progressBar->GetValue();
                  // Rounded down, so a number appears only once it is reached: 4.9 still shows 4.
                  self->progress->SetText(Format("{0} / {1}", static_cast<int64_t>(std::floor(value)), self->gaugeMax));
                  const float filled = static_cast<float>(value / most);
                  self->progressBar->SetValue(filled);
                  // Halfway from 10 to 20 the share is 0.5. Without a change there is nothing to
                  // divide by, and the new colour is used at once.
                  const float share = span == 0 ? 1.0f : std::clamp((value - from) / span, 0.0f, 1.0f);
                  if (self->progressBar->foreground)
                    self->progressBar->foreground->SetColor(Lerp(self->oldColor, self->newColor, share));
                  // Compares the bar before and after this step, so a bar that was already full at
                  // the start does not set off the effect.
                  if (self->finishEff && before < 1 && filled >= 1) self->finishEff->SetActive(true);
                })
      .Eased(Ease::OutSine)
      .Delay(append ? 0.05f : 0.6f)
      .Unscaled()
      .OnComplete([self] {
        if (self) self->animating_ = false;
      });
}
