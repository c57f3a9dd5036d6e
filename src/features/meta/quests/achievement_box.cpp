/*
 * Shows one achievement through three AchievementItem views and picks the visible ones from the
 * player's progress. AchievementBox::Apply has to come first: it fills the views and stores the
 * record whose Repeat and ID UpdateUserInfo reads. UpdateUserInfo then compares progress with
 * Repeat and looks the ID up in RewardedAchievement. The two scale tweens share one delay, which
 * Apply resets and SetTweenScaleDelay raises.
 */
#include "features/meta/quests/achievement_box.h"

#include "base/localization.h"
#include "core/local_text.h"
#include "data/master/master_achievement.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"
#include "features/meta/social/social_achieve_helper.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"

namespace {

void Show(const Handle<Node>& node, bool shown) {
  if (node) node->SetActive(shown);
}

}  // namespace

void AchievementItem::Apply(const Ref<MasterAchievement>& achievement) {
  data = achievement;
  title->SetText(achievement->GetName());
  desc->SetText(achievement->GetDesc());
  const std::string& type = achievement->RewardType;
  const bool card = type.find("Card") != std::string::npos;
  Show(cardImg ? cardImg->GetNode() : Handle<Node>(), card);
  Show(cardRewardImg ? cardRewardImg->GetNode() : Handle<Node>(), card);
  rewardValue->SetActive(!card);
  rewardType->SetActive(!card);
  if (cardTierText) {
    cardTierText->SetText(
        type == "RandomCard" ? ClientUtil::GetLocalStr("CARD_TIER_" + ToText(achievement->RewardValue)) : "???");
  }
  if (type == "UISkin") {
    rewardValue->SetText(ClientUtil::GetLocalStr("LABEL_SKIN"));
    rewardType->SetSprite(Text::ToLower(type));
  } else if (type == "UserTitle") {
    rewardValue->SetText("");
    rewardType->SetSprite("medal");
  } else {
    rewardValue->SetText(ToText(achievement->RewardValue));
    rewardType->SetSprite(type);
  }
  if (rewardBtn) rewardBtn->SetInteractable(true);
  // Without a title reward the method ends here, after clearing the title parts that an earlier
  // achievement may have filled.
  if (achievement->UserTitleReward < 1) {
    Show(userTitleRoot, false);
    if (userTitleDesc) userTitleDesc->SetText("");
    return;
  }
  const Ref<MasterUserTitle> userTitle =
      FindByID(MasterTable::Instance().MasterUserTitle, achievement->UserTitleReward);
  Show(userTitleRoot, static_cast<bool>(userTitle));
  if (userTitleDesc) {
    userTitleDesc->SetText(userTitle ? ClientUtil::GetLocalStr("LABEL_REWARD_USERTITLE", false, userTitle->GetName())
                                     : "");
  }
  // Has to stay last: the title's own icon replaces the sprite that the reward type chose above.
  if (userTitle && !userTitle->TitleIcon.empty()) rewardType->SetSprite(userTitle->TitleIcon);
}

void AchievementItem::UpdateInfo(int64_t progressValue) {
  // The count is capped at the goal, so 12 of 10 reads "10 / 10".
  if (progress) progress->SetText(ToText(std::min(progressValue, data->Repeat)) + " / " + ToText(data->Repeat));
}

void AchievementBox::OnCreate() {
  if (ShowOnAchieve) oriDelay = ShowOnAchieve->delay;
}

void AchievementBox::OnLateFrame() {
  const int now = Localization::Revision();
  // The first frame only records the revision, since an empty shownRevision counts as unchanged.
  // The exchange comes before the data test, so the revision is kept up to date even while the box
  // has no achievement.
  if (std::exchange(shownRevision, now).value_or(now) == now || !data) return;
  onGoingItem->Apply(data);
  onAchieveItem->Apply(data);
}

void AchievementBox::Apply(const Ref<MasterAchievement>& achievement) {
  UIListItem::Apply(achievement);
  onGoingItem->SetActive(true);
  onFinishItem->SetActive(true);
  onAchieveItem->SetActive(false);
  for (const Handle<ScaleTweener>& tween : {HideOnGoing, ShowOnAchieve}) {
    if (tween) tween->delay = oriDelay;
  }
  SocialAchieveHelper::Reveal(achievement->GooglePlay, false);
  for (const Handle<AchievementItem>& item : {onGoingItem, onAchieveItem, onFinishItem}) item->Apply(achievement);
}

void AchievementBox::UpdateUserInfo(const Ref<UserInfo>& player, int64_t progress) {
  user = player;
  onGoingItem->UpdateInfo(progress);
  onAchieveItem->UpdateInfo(progress);
  const bool reached = progress >= data->Repeat;
  const bool taken = user->RewardedAchievement.Contains(data->ID);
  onAchieveItem->SetActive(reached && !taken);
  onFinishItem->SetActive(reached && taken);
  // The on-going look stays active while the reward waits, because HideOnGoing still has to shrink
  // it; only the taken state removes it at once.
  onGoingItem->SetActive(!onFinishItem->IsActive());
  if (!HideOnGoing) return;
  // The tween is rewound only while nothing waits to be taken, so a repeated update in the waiting
  // state does not restart the shrinking.
  if (!onAchieveItem->IsActive()) HideOnGoing->ResetToBeginning();
  HideOnGoing->SetEnabled(reached);
}

void AchievementBox::SetTweenScaleDelay(float delay) {
  // Builds on the current delay, so calls add up until Apply restores oriDelay: from 0.2, a call
  // with 0.1 gives both tweens 0.3 and a second one 0.4.
  const float grown = ShowOnAchieve ? ShowOnAchieve->delay + delay : delay;
  for (const Handle<ScaleTweener>& tween : {HideOnGoing, ShowOnAchieve}) {
    if (tween) tween->delay = grown;
  }
}
