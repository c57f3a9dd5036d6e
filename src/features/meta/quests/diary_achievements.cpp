/*
 * Builds the diary's achievement tab, handles claims made there, switches tabs and opens the
 * related popups. UpdateAchieveList cuts the achievement table down to one row per group, sorts
 * the rows and then fills each with the player's progress. A claim in OnAchieveReward goes to the
 * server and sets holdUpdateAchieveList, so the list stays as it is until the reward popup has
 * finished; its callback then rebuilds the list and slides in the rows that were not there before.
 * SelectTab also counts quick presses of the achievement tab, which lead to the sync prompt.
 */
#include "base/localization.h"
#include "battle/model/card_info.h"
#include "core/bit_set.h"
#include "core/json_binding.h"
#include "core/local_text.h"
#include "core/server_clock.h"
#include "core/text_util.h"
#include "core/time_text.h"
#include "data/master/general_reward.h"
#include "data/master/master_abyss_crack.h"
#include "data/master/master_achievement.h"
#include "data/master/master_card.h"
#include "data/master/master_outpost.h"
#include "data/master/master_quest.h"
#include "data/master/master_table.h"
#include "data/master/monster_drop_info.h"
#include "data/player/local_user_info.h"
#include "data/player/mode_records.h"
#include "data/player/noti_data.h"
#include "data/player/pass_records.h"
#include "data/player/player_host.h"
#include "data/player/quest_records.h"
#include "data/player/user_info.h"
#include "features/meta/achievement_manager.h"
#include "features/meta/quests/day_progress_quest_popup.h"
#include "features/meta/quests/diary_menu.h"

#include "features/guild/guild_quest_viewer.h"
#include "features/meta/quests/season_pass_popup.h"
#include "features/meta/social/social_achieve_helper.h"
#include "features/meta/social/sync_social_achievement_popup.h"
#include "platform/device/preferences.h"
#include "platform/scene/clock.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/panel.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/screen.h"

using ClientUtil::GetLocalStr;
using ClientUtil::GetRemainTimeStr;

namespace {

// SelectTab compares these texts with the tab name it gets, and that same name with the button and
// page node names, so the scene's nodes and these constants must agree.
constexpr const char* kQuestTab = "퀘스트";
constexpr const char* kAchievementTab = "업적";

}  // namespace

// ---- the achievement tab ----

void DiaryMenu::UpdateAchieveList() {
  if (!user) return;
  // A hidden drawer builds no rows and records the request in the reserve flag. This test stands
  // before the hold test, so a call that meets only the hold leaves no record; the claim's own
  // callback makes up for it by calling again.
  if (!slider->panel->IsActive()) {
    reserveUpdateAchieveList = true;
    return;
  }
  if (holdUpdateAchieveList) return;
  List<Ref<MasterAchievement>> rows =
      RowsWhere(MasterTable::Instance().MasterAchievement,
                [](const MasterAchievement& row) { return !row.ConditionType.empty(); });
  const auto sortKey = [](const MasterAchievement& row) {
    // Accumulating and one-time feats of the same condition get different keys, such as LevelTrue
    // and LevelFalse, and so form separate groups.
    return row.ConditionType + (row.Accumulate ? "True" : "False");
  };
  rows.Sort([&](const Ref<MasterAchievement>& x, const Ref<MasterAchievement>& y) {
    const std::string kx = sortKey(*x), ky = sortKey(*y);
    if (kx != ky) return kx < ky;
    // Within a key the smaller goal comes first. The group walk below relies on this order to
    // offer the steps one after another.
    if (x->Repeat != y->Repeat) return x->Repeat < y->Repeat;
    return x->ConditionValue < y->ConditionValue;
  });
  const auto groupOf = [&](const MasterAchievement& row) {
    // Types that start with Hard and end with _OutpostClear share one group, whatever stands
    // between, so only one of them is on show at a time.
    const bool hard = row.ConditionType.starts_with("Hard") && row.ConditionType.ends_with("_OutpostClear");
    return hard ? std::string("Hard_OutpostClear") + (row.Accumulate ? "True" : "False") : sortKey(row);
  };
  List<Ref<MasterAchievement>> shown;
  List<std::string> groups;
  for (const Ref<MasterAchievement>& row : rows) {
    const std::string group = groupOf(*row);
    const int at = groups.IndexOf(group);
    if (at < 0) {
      groups.Add(group);
      shown.Add(row);
    } else if (user->RewardedAchievement.Contains(shown[at]->ID)) {
      shown[at] = row;
    }
  }
  // Display order is applied only now, because the walk above needs the rows by key and goal.
  shown.Sort([&](const Ref<MasterAchievement>& x, const Ref<MasterAchievement>& y) {
    return AchievementComesFirst(*x, *y, user);
  });
  achieveList->Apply(shown, user);
  // Apply writes the feat's fixed texts and reward; the progress, button and claimed look need the
  // player and come from this second pass.
  for (const Handle<UIListItemBase>& row : achieveList->GetAllItems()) {
    if (const Handle<UIListItemAchieve> achievement = row.As<UIListItemAchieve>()) achievement->UpdateUserInfo(user);
  }
}

void DiaryMenu::OnAchieveReward(const Handle<UIListItemAchieve>& row) {
  const Ref<MasterAchievement> achievement = row->GetData();
  if (!achievement) return;
  SendUp(EPopupMsg::WaitBoxOn);
  // The button goes dark before the request leaves, so a second press cannot send the same claim;
  // a failed reply lights it again.
  if (row->rewardBtn) row->rewardBtn->SetInteractable(false);
  // These are the feats on show before the claim. If 1 and 8 were shown and claiming 1 brings up
  // 2, only 2 is missing from this list and slides in.
  List<int> oldIDs;
  for (const Handle<UIListItemBase>& each : achieveList->GetAllItems()) {
    const Handle<UIListItemAchieve> shown = each.As<UIListItemAchieve>();
    if (shown && shown->IsActive() && shown->GetData()) oldIDs.Add(shown->GetData()->ID);
  }
  const Handle<UIListItemAchieve> claimed = row;
  user->CallCloudFunction(
      "ReqAchiReward", {{"ID", achievement->ID}},
      BindWeak([this, claimed, achievement, oldIDs](const CloudResult& result) {
        SendUp(EPopupMsg::WaitBoxOff);
        if (result.failed) {
          if (claimed && claimed->rewardBtn) claimed->rewardBtn->SetInteractable(true);
          return;
        }
        // Set before the popup starts and before the new user info is announced, so that an update
        // triggered by either does not swap the rows behind the popup.
        holdUpdateAchieveList = true;
        SocialAchieveHelper::Unlock(achievement->GooglePlay, false);
        const auto finished = BindWeak([this, oldIDs] {
          // The hold must be lifted before UpdateAchieveList, which would otherwise return without
          // doing anything.
          holdUpdateAchieveList = false;
          UpdateAchieveList();
          UpdateNoti();
          for (const Handle<UIListItemBase>& each : achieveList->GetAllItems()) {
            const Handle<UIListItemAchieve> shown = each.As<UIListItemAchieve>();
            if (shown && shown->IsActive() && shown->GetData() && !oldIDs.Contains(shown->GetData()->ID)) {
              shown->NewAchievement();
            }
          }
        });
        StartRoutine(
            ClientUtil::ShowRewardPopup(this, result.reply.GetOr("Rewards", List<Value>()).AsList(), {}, {}, finished));
        SendUp(EPopupMsg::NewUserInfoReceived, {user});
      }));
}

void DiaryMenu::SelectTab(const std::string& tabName) {
  curTabName = tabName;
  for (const Handle<Button>& tab : tabButtons) {
    const bool selected = tab->GetNode()->Name() == tabName;
    if (const Handle<Node> on = tab->GetNode()->Find("Select")) on->SetActive(selected);
    if (const Handle<Node> off = tab->GetNode()->Find("Normal")) off->SetActive(!selected);
  }
  for (const Handle<Node>& page : tabPages) page->SetActive(page->Name() == tabName);
  if (tabName == kQuestTab) return UpdateQuestGrid();
  if (tabName != kAchievementTab) {
    achieveBtnClickCount = 0;
    return;
  }
  achieveList->RePositionGrid();
  const double now = FrameClock::RealNow();
  // The gap is measured from the previous press, not from the first: presses at 0, 2 and 4 seconds
  // count as three, while a pause of more than 3 seconds starts again at one.
  if (now - lastAchieveBtnClick > 3) achieveBtnClickCount = 0;
  lastAchieveBtnClick = now;
  // The count rises before the test, so with MAX_ACHI_CLICK at 10 the tenth press is the one that
  // gets through.
  if (++achieveBtnClickCount < MAX_ACHI_CLICK) return;
  achieveBtnClickCount = 0;
  ClientUtil::ShowYesNoPopupBox(GetLocalStr("LABEL_SYNC_ACHIEVEMENT_CODE", false, GetLocalStr("LABEL_GOOGLE_PLAY")),
                                this, BindWeak([this] {
                                  // A player who is not signed in is asked to sign in first, and
                                  // the popup opens only if that succeeds.
                                  if (SocialAchieveHelper::IsSignedIn()) return ShowSyncSocialAchievementPopup();
                                  SocialAchieveHelper::SignIn(BindWeak([this](bool signedIn) {
                                    if (signedIn) ShowSyncSocialAchievementPopup();
                                  }));
                                }));
}

void DiaryMenu::ShowSyncSocialAchievementPopup() {
  // The lambda captures this reference rather than the menu, so Init does not depend on the menu
  // still being there when the callback runs.
  const Ref<UserInfo> player = user;
  ClientUtil::LoadScene<SyncSocialAchievementPopup>(
      "SyncSocialAchievementPopup", [player](Handle<SyncSocialAchievementPopup> sync) { sync->Init(player); }, this);
}

void DiaryMenu::ShowSocialAchievementUI() {
  // Without the phone's feat list, the player is told rather than left with a button that does nothing.
  SocialAchieveHelper::ShowAchieveUI(
      BindWeak([this] { SendUp(EPopupMsg::RequireToastMsg, {GetLocalStr("SOCIAL_NOT_SIGNED_IN")}); }));
}

void DiaryMenu::OpenSeasonPass() {
  const Ref<UserInfo> player = user;
  ClientUtil::LoadScene<SeasonPassPopup>(
      "SeasonPassPopup", [player](Handle<SeasonPassPopup> pass) { pass->Init(player, {}, {}); }, this);
}

void DiaryMenu::OpenMythQuest() { DayProgressQuestPopup::Open(user, user->MythQuest, this); }

int DiaryMenu::UpdateDayProgressNoti(const Ref<DayProgressEventInfo>& event, const Handle<Node>& badge,
                                     const Handle<Label>& label) {
  if (!event || event->Done) return 0;
  const int count = event->GetFinishedQuestCount();
  if (label) label->SetText(std::to_string(count));
  // A count of 0 hides the badge, though the label has already been given its text.
  if (badge) badge->SetActive(count > 0);
  return count;
}
