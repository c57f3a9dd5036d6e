/*
 * Reports the player's claimed feats to the phone's achievement list while a progress bar runs.
 * Init starts Sync, which first asks what the service already shows as done, lets ToSend work out
 * the rest and unlocks those one by one. The bar's tween, not the sending loop, leads to
 * SyncCompleted, so the two must keep the same pace.
 */
#include "features/meta/social/sync_social_achievement_popup.h"

#include "core/local_text.h"
#include "data/master/master_achievement.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "features/meta/social/social_achieve_helper.h"
#include "platform/scene/tween.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/framework/load_scene.h"

List<std::string> SyncSocialAchievementPopup::ToSend(const List<int>& claimed, const List<std::string>& completed) {
  List<std::string> ids;
  for (const Ref<MasterAchievement>& row : MasterTable::Instance().MasterAchievement) {
    if (!row || !claimed.Contains(row->ID)) continue;
    const std::string id = row->GetSocialID();
    // Rows may share a service id or have none. Claimed rows with the ids a, b, b and an empty
    // one, where a is completed, give just b.
    if (!id.empty() && !completed.Contains(id) && !ids.Contains(id)) ids.Add(id);
  }
  return ids;
}

void SyncSocialAchievementPopup::Init(const Ref<UserInfo>& player) {
  // With nothing claimed, the closing message comes at once and no routine starts.
  if (player->RewardedAchievement.Empty()) return SyncCompleted();
  user = player;
  StartRoutine(Sync(), "Sync");
}

Routine SyncSocialAchievementPopup::Sync() {
  SendToFather(EPopupMsg::WaitBoxOn);
  const auto answer = New<std::optional<List<std::string>>>();
  SocialAchieveHelper::LoadAchievements([answer](const List<SocialAchieveHelper::Entry>* entries) {
    List<std::string> done;
    // No list, as when nobody is signed in, counts as nothing completed, so the ids of all claimed
    // feats are sent.
    if (entries) {
      for (const SocialAchieveHelper::Entry& entry : *entries) {
        if (entry.completed) done.Add(entry.id);
      }
    }
    *answer = done;
  });
  while (!answer->has_value()) co_await NextFrame();
  SendToFather(EPopupMsg::WaitBoxOff);
  progress->SetActive(true);
  const List<std::string> ids = ToSend(user->RewardedAchievement, **answer);
  if (ids.Empty()) co_return SyncCompleted();
  const int count = ids.Count();
  const auto step = BindWeak([this, count](float value) {
    // Rounded up, so the text names the feat under way: at 1.2 of 4 it reads "2 / 4" while the bar
    // stands at 0.3. The cap keeps the text from passing the count.
    progressText->SetText(Format("{0} / {1}", std::min(static_cast<int>(std::ceil(value)), count), count));
    progress->SetValue(value / static_cast<float>(count));
  });
  // Half a second for each id, as in the loop below: six ids take three seconds, and the last is
  // sent at 2.5, before the tween completes.
  Tween::Number(progress, 0, static_cast<float>(count), 0.5f * static_cast<float>(count), step)
      .OnComplete(BindWeak([this] { SyncCompleted(); }));
  for (const std::string& id : ids) {
    SocialAchieveHelper::Unlock(id, false);
    co_await Seconds(0.5f);
  }
}

// The popup hides first but stays alive, because it closes from the callback that it gives the
// message box.
void SyncSocialAchievementPopup::SyncCompleted() {
  SetActive(false);
  ClientUtil::LoadScene<OkPopupBox>("PopupBox", BindWeak([this](Handle<OkPopupBox> box) {
                                      box->SetText(ClientUtil::GetLocalStr("LABEL_SYNC_ACHIEVEMENT_COMPLETE_CODE"),
                                                   BindWeak([this] { Close(); }));
                                    }),
                                    this);
}
