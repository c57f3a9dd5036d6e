/*
 * Runs the diary drawer's main side: it builds the quest list, places the guide and guild quest
 * views, updates the badges and claims rewards through cloud calls. Work that cannot be done at
 * once waits in flags. A list change that comes while the panel is inactive is reserved for
 * OnOpen, counts made during a frame wait for OnEndOfFrame, and the timer raises
 * reqUpdateQuestList when a day, a week or a quest has run out. The watcher routine CheckChanged
 * polls that last flag and asks the server. Init has to fill the caches before the routines start,
 * because the watcher compares the player's records with them.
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
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/screen.h"

using ClientUtil::GetLocalStr;
using ClientUtil::GetRemainTimeStr;

namespace {

// Seconds that must pass between two list requests; a successful reply lifts the wait early, see
// ReqUpdateQuestList.
constexpr double kRefreshSpacing = 60;

// The chapters reached on the campaign and on each hard level, by the index that a quest's ReqHardLevel names.
List<int> ReachedChapters(const UserInfo& user) {
  const auto& tables = MasterTable::Instance();
  const auto chapterOf = [&](int outpostID) {
    const Ref<MasterOutpost> outpost = tables.MasterOutpost.GetOr(outpostID);
    return outpost ? outpost->ChapterNumber : 0;
  };
  // Index 0 is the campaign and the hard levels follow in table order, so reached[2] answers for
  // hard level 2 only while the table lists the levels from 1 upwards without a gap. An outpost
  // that is not in the table counts as chapter 0.
  List<int> reached{chapterOf(user.GetLastOutpostID(0, true))};
  for (const Ref<MasterHardOutpost>& hard : tables.MasterHardOutpost) {
    if (hard) reached.Add(chapterOf(user.GetLastOutpostID(hard->HardLevel, true)));
  }
  return reached;
}

// Gives midnight of the first Monday after today. With Sunday as 0, Sunday gives 0 + 1 = 1 day,
// Saturday (6) gives 1 + 1 = 2 and Monday (1) gives 6 + 1 = 7, so on a Monday the result is a week
// away and not the day itself. Without the modulo a Sunday would give 8.
DateTime NextMonday(DateTime now) {
  const int weekday = now.DayOfWeek();
  return now.Date().AddDays(((7 - weekday) % 7) + 1);
}

}  // namespace

// ---- life ----

void DiaryMenu::OnCreate() {
  if (slider) slider->onOpen.Add(BindWeak(&DiaryMenu::OnOpen));
  if (googlePlay) googlePlay->SetActive(true);
  if (gameCenter) gameCenter->SetActive(false);
}

// The counter changes the player's progress where it stands: that is no news from the server for the watcher, which
// would toast the feat a second time.
void DiaryMenu::AchievementsCounted() {
  cachedAchieveProgress = user->AchievementProgress;
  // The stamp is left alone, so the next server reply is still noticed, and its toasts are then
  // measured from the counts just copied.
  UpdateAchieveList();
}

void DiaryMenu::Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen) {
  SlidePanelMenu::Init(player, screen);
  // The caches start out equal to the player's records, so the watcher's first pass does not take
  // the whole diary for news. The guide quest starts as null instead: the first pass then takes it
  // in without a toast.
  cachedQuests = user->CurQuests;
  cachedAbyssCrackQuests = user->CurAbyssCrackQuests;
  cachedSeasonPassQuests = user->CurSeasonPassQuests;
  cachedMythQuestProgress = user->MythQuest ? user->MythQuest->Progress : Dict();
  cachedAchieveProgress = user->AchievementProgress;
  cachedAchieveStamp = user->achievementProgressStamp;
  cachedGuideQuest = nullptr;
  prevCardCount = -1;
  if (toast) toast->diaryMenu = this;
  RefreshCardCountQuest(user);
  UpdateQuestList();
  UpdateAchieveList();
  UpdateUserInfo(user);
  UpdateGuildQuest();
  if (!tabButtons.Empty()) SelectTab(tabButtons[0]->GetNode()->Name());
  // Set before the routines start and read by OnEnable. If Init runs while the menu is not active
  // in the scene, OnEnable starts the routines later.
  initialized = true;
  if (IsActiveInScene()) StartRoutines();
}

void DiaryMenu::StartRoutines() {
  StartRoutine(CheckChanged(), "CheckChanged");
  StartRoutine(UpdateTimer(), "UpdateTimer");
}

void DiaryMenu::OnEnable() {
  // Enabling can come before Init, when there are no caches to compare with yet; Init then starts
  // the routines itself.
  if (initialized && father) StartRoutines();
}

void DiaryMenu::OnDisable() {}

void DiaryMenu::OnLateFrame() {
  const int now = Localization::Revision();
  // The exchange stores the current revision in any case. On the first frame there is no earlier
  // value, so value_or(now) compares equal and nothing is redrawn; later a changed language
  // revision rebuilds the texts once.
  if (std::exchange(shownRevision, now).value_or(now) == now || !user) return;
  UpdateQuestList();
  UpdateAchieveList();
  UpdateUserInfo(user);
}

void DiaryMenu::OnEndOfFrame() {
  // Several counts in one frame lead to a single rebuild here, because ChangeQuestCounts only
  // raises the flag.
  if (!std::exchange(updateQuestList, false)) return;
  UpdateQuestList();
  UpdateNoti();
}

bool DiaryMenu::IsOpen() const { return slider && slider->IsOpen(); }

void DiaryMenu::Toggle() {
  if (!slider) return;
  slider->Toggle();
}

void DiaryMenu::OnOpen() {
  if (!tabButtons.Empty()) SelectTab(tabButtons[0]->GetNode()->Name());
  // The flag is cleared before the update runs, since UpdateQuestList sets it again if the panel
  // is still inactive; clearing it afterwards would lose that reservation.
  if (std::exchange(reserveUpdateQuestList, false)) UpdateQuestList();
  if (std::exchange(reserveUpdateAchieveList, false)) UpdateAchieveList();
  if (user) user->ReportLocalDataToServer();
  if (toast) toast->ClearToast();
  LowerOtherPanels();
  if (user) {
    user->FinishGuildQuest();
    user->GuildBattleSeasonEnd();
  }
}

void DiaryMenu::OnClose() { SlidePanelMenu::OnClose(); }

void DiaryMenu::OnWillSaveScene() {
  SlidePanelMenu::OnWillSaveScene();
  if (!toast) return;
  if (toast->quest) toast->quest->SetActive(false);
  if (toast->achieve) toast->achieve->SetActive(false);
}

void DiaryMenu::SendUp(EPopupMsg msg, const List<Value>& param) {
  if (father) father->OnMessage(father.Lock(), msg, param);
}

void DiaryMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  // A message without a sender goes up with the father itself as its sender.
  const Ref<IPopup> from = sender ? sender : Ref<IPopup>(father.Lock());
  if (father) father->OnMessage(from, msg, param);
}

void DiaryMenu::OnEvent(const std::string& evt, int64_t, int64_t addCount, const std::string& condition) {
  AddQuestCount(evt, condition, addCount);
}

// ---- the quest tab ----

void DiaryMenu::UpdateQuestList() {
  if (!user) return;
  // Rows are not built for an inactive panel. This test stands before the hold below, so a change
  // during a reward popup is still reserved if the drawer is shut.
  if (!slider->panel->IsActive()) {
    reserveUpdateQuestList = true;
    return;
  }
  // Nothing is reserved here: whoever sets the hold has to release it and call UpdateQuestList
  // afterwards, as OnQuestReward does.
  if (holdUpdateQuestList) return;
  const List<int> finished = QuestCounting::FinishedQuests(*user);
  List<Ref<UserQuestInfo>> visible = user->CurQuests.Where([&](const Ref<UserQuestInfo>& quest) {
    const Ref<MasterQuest> master = quest->GetMasterQuest();
    return master && !quest->Rewarded && !master->HideInDiary && QuestCounting::PrevFinished(*master, finished) &&
           master->HideOnShowingQuestList.All([&](int id) { return finished.Contains(id); });
  });
  SortQuestList(visible, user->GetMembershipCount());
  if (guideQuestViewer) guideQuestViewer->ApplyGuideQuest(user);
  questList->Apply(visible, user);
  for (const Handle<UIListItemBase>& row : questList->GetAllItems()) {
    if (const Handle<UIListItemQuest> quest = row.As<UIListItemQuest>()) quest->UpdateUserInfo(user);
  }

  const List<int> reached = ReachedChapters(*user);
  // Tells whether the player qualifies for at least one enabled quest of the type, by earlier
  // quests, level and chapter. HasIndex comes before the lookup, so a hard level beyond the list
  // counts as not reached.
  const auto available = [&](const std::string& type) {
    return MasterTable::Instance().MasterQuest.Any([&](const Ref<MasterQuest>& quest) {
      return quest && quest->Enabled && quest->Type == type && quest->StartType != "None" &&
             QuestCounting::PrevFinished(*quest, finished) && quest->ReqLevel <= user->Level &&
             reached.HasIndex(quest->ReqHardLevel) && reached[quest->ReqHardLevel] >= quest->ReqChapterNumber;
    });
  };
  const auto listed = [&](const std::string& type) {
    return visible.Any([&](const Ref<UserQuestInfo>& quest) { return quest->GetMasterQuest()->Type == type; });
  };
  // The "finished" banner needs both tests. Without the first, a player who has not unlocked daily
  // quests yet would be told that they are done; without the second, it would show next to open
  // ones.
  dailyQuestFinished->SetActive(available("Daily") && !listed("Daily"));
  weeklyQuestFinished->SetActive(available("Weekly") && !listed("Weekly"));
  dailyQuestFinished->MoveToLast();
  weeklyQuestFinished->MoveToLast();
  UpdateQuestGrid();
  if (IsActiveInScene()) {
    // The timer fixes its day and week when it starts, so it is started anew with each rebuild to
    // count down to the next ones.
    RestartRoutine(UpdateTimer(), "UpdateTimer");
  }
}

// Places the guide quest among the rows. It normally goes right after the last active row; when
// its reward can be claimed, it goes before the first row whose own reward button is not
// interactable, and so joins the claimable ones.
void DiaryMenu::UpdateQuestGrid() {
  const List<Handle<UIListItemBase>> rows =
      questList->GetAllItems().Where([](const auto& row) { return row->IsActive(); });
  if (guideQuestViewer && guideQuestViewer->IsActive() && !rows.Empty()) {
    int target = rows.Last()->GetNode()->SiblingIndex() + 1;
    if (guideQuestViewer->rewardBtn && guideQuestViewer->rewardBtn->IsInteractable()) {
      const Handle<UIListItemBase> waiting = rows.Find([](const Handle<UIListItemBase>& row) {
        const Handle<UIListItemQuest> quest = row.As<UIListItemQuest>();
        return quest && quest->rewardBtn && !quest->rewardBtn->IsInteractable();
      });
      if (waiting) target = waiting->GetNode()->SiblingIndex();
    }
    // Taking the guide view out of its old place shifts the later siblings down by one. With the
    // guide at 0 and rows at 1 to 3, the target 4 becomes 3, which is the place after the last
    // row; with the guide already at 4 nothing is subtracted.
    if (guideQuestViewer->GetNode()->SiblingIndex() < target) --target;
    guideQuestViewer->GetNode()->SetSiblingIndex(target);
  }
  questList->RePositionGrid();
  // With the guide quest on show the list is not empty for the player either.
  if (questList->empty) {
    const bool guild = guildQuest && guildQuest->IsActive();
    questList->empty->SetActive(rows.Empty() && !guild && !(guideQuestViewer && guideQuestViewer->IsActive()));
  }
}

void DiaryMenu::UpdateGuildQuest() {
  if (guildQuest) {
    const bool member = user && user->HasGuild();
    guildQuest->SetActive(member);
    if (member) {
      guildQuest->Init(user, {});
      if (!guildQuest->curQuestInfo) guildQuest->SetActive(false);  // no quest runs
    }
  }
  UpdateQuestGrid();
}

void DiaryMenu::UpdateUserInfo(const Ref<UserInfo>& player) {
  user = player;
  UpdateQuestGrid();
  UpdateNoti();
}

void DiaryMenu::UpdateNoti() {
  if (!user) return;
  const int quests = user->RewardableQuestCountInDiary();
  const int achievements = NotiData::IsAchievementNoti(user) ? NotiData::GetAchievementNotiCount(user) : 0;
  questNoti->SetActive(quests > 0);
  achievementNoti->SetActive(achievements > 0);
  // Each number is capped on its own and the sum again below: 60 quests and 70 achievements show
  // as 60, 70 and 99.
  questNotiNum->SetText(std::to_string(std::min(quests, 99)));
  achievementNotiNum->SetText(std::to_string(std::min(achievements, 99)));
  isActiveNoti = quests > 0 || achievements > 0;
  targetNoti()->SetActive(isActiveNoti);
  if (notiNum) notiNum->SetText(std::to_string(std::min(quests + achievements, 99)));
}

// The banners' labels are written only while the drawer is out; their day ends whether it is or not.
void DiaryMenu::UpdateCountdowns(DateTime tomorrow, DateTime nextMonday) {
  const bool shown = slider->panel->IsActive();
  const DateTime now = Util::GetServerTime();
  const auto show = [&](const Handle<Node>& banner, const Handle<Label>& label, DateTime next) {
    if (!banner->IsActive()) return;
    const TimeSpan rest = next - now;
    if (shown) label->SetText(GetRemainTimeStr(rest, false, false));
    // Hiding the banner also ends its part in the countdown, so one expired day raises the request
    // once and not on each tick.
    if (rest.TotalSeconds() < 0) {
      reqUpdateQuestList = true;
      banner->SetActive(false);
    }
  };
  show(dailyQuestFinished, nextDailyQuest, tomorrow);
  show(weeklyQuestFinished, nextWeeklyQuest, nextMonday);
}

Routine DiaryMenu::UpdateTimer() {
  // The day and the week that the banners count down to are those of the routine's start.
  const DateTime started = Util::GetServerTime();
  const DateTime tomorrow = started.Date().AddDays(1);
  const DateTime nextMonday = NextMonday(started);
  while (true) {
    if (user) {
      UpdateCountdowns(tomorrow, nextMonday);
      const DateTime now = Util::GetServerTime();
      for (const Ref<UserQuestInfo>& quest : user->CurQuests) {
        const Ref<MasterQuest> master = quest->GetMasterQuest();
        if (!master || master->Duration <= 0) continue;
        DateTime end = quest->StartedAt.ToServerTime() + TimeSpan::FromHours(master->Duration);
        // An expiry date up to the start of 2000 counts as not set. Otherwise the earlier end
        // wins: a 24-hour quest begun at 10:00 that expires at midnight ends at midnight.
        if (master->ExpireDate.ToServerTime() > DateTime(2000, 1, 1))
          end = std::min(end, master->ExpireDate.ToServerTime());
        if (end > now) continue;
        // A completed quest whose membership demand is met does not ask for a new list, even past
        // its end, while its reward is still to be claimed.
        if (quest->Count >= master->Repeat && user->GetMembershipCount() >= quest->MembershipCount) continue;
        reqUpdateQuestList = true;
        break;
      }
    }
    co_await RealSeconds(1);
  }
}

void DiaryMenu::ReqUpdateQuestList() {
  // The watcher calls this on each pass while the flag is up, so the spacing also keeps a second
  // request from going out while the first is on its way.
  if (FrameClock::RealNow() - lastReqTime < kRefreshSpacing) return;
  lastReqTime = FrameClock::RealNow();
  user->CallCloudFunction("ReqUpdateQuestList", {}, BindWeak([this](const CloudResult& result) {
                            // A failure leaves both the flag and the time standing, so the watcher
                            // tries again once the spacing has passed.
                            if (result.failed) return;
                            // A time far in the past lets the next expiry ask at once.
                            lastReqTime = -1e30;
                            reqUpdateQuestList = false;
                            UpdateQuestList();
                            UpdateNoti();
                            SendUp(EPopupMsg::NewUserInfoReceived, {user});
                          }));
}

void DiaryMenu::OnQuestReward(const Handle<UIListItemQuest>& row) {
  const Ref<UserQuestInfo> quest = row->GetData();
  if (!quest) return;
  SendUp(EPopupMsg::WaitBoxOn);
  // Blocks a second claim of the same row while the reply is awaited; the failure branch enables
  // it again.
  if (row->rewardBtn) row->rewardBtn->SetInteractable(false);
  // The quests on show before the claim; rows that appear afterwards with another ID are presented
  // as new.
  List<int> oldIDs;
  for (const Handle<UIListItemBase>& each : questList->GetAllItems()) {
    const Handle<UIListItemQuest> shown = each.As<UIListItemQuest>();
    if (shown && shown->IsActive() && shown->GetData()) oldIDs.Add(shown->GetData()->MasterQuestID);
  }
  // The quest's device count is taken out for the length of the call and kept in the callback, so
  // that a failed claim can put the same entry back.
  Ref<LocalData> heldBack;
  if (user->localInfo) {
    List<Ref<LocalData>>& local = user->localInfo->QuestProgress;
    heldBack = local.Find([&](const Ref<LocalData>& entry) { return entry->Key == quest->MasterQuestID; });
    if (heldBack) local.Remove(heldBack);
  }
  const Handle<UIListItemQuest> claimed = row;
  user->CallCloudFunction(
      "ClaimQuestReward", {{"ID", quest->MasterQuestID}},
      BindWeak([this, claimed, heldBack, oldIDs](const CloudResult& result) {
        SendUp(EPopupMsg::WaitBoxOff);
        if (result.failed) {
          if (heldBack && user->localInfo) user->localInfo->QuestProgress.Add(heldBack);
          // The row may be gone by the time the reply arrives, so the handle is tested before its
          // button.
          if (claimed && claimed->rewardBtn) claimed->rewardBtn->SetInteractable(true);
          SendUp(EPopupMsg::RequireToastMsg, {GetLocalStr(result.error)});
          if (result.error == "NOT_ENOUGH_MEMBERSHIP_COUNT") UpdateQuestList();
          return;
        }
        // The watcher soon sees the reply's new records and would rebuild the list behind the
        // reward popup. The hold keeps the old rows until the popup's callback runs.
        holdUpdateQuestList = true;
        const auto finished = BindWeak([this, oldIDs] {
          // The hold must be released first, or the UpdateQuestList below would return without
          // doing anything.
          holdUpdateQuestList = false;
          UpdateQuestList();
          UpdateNoti();
          for (const Handle<UIListItemBase>& each : questList->GetAllItems()) {
            const Handle<UIListItemQuest> shown = each.As<UIListItemQuest>();
            if (shown && shown->IsActive() && shown->GetData() && !oldIDs.Contains(shown->GetData()->MasterQuestID)) {
              shown->NewQuest();
            }
          }
        });
        StartRoutine(ClientUtil::ShowRewardPopup(this, result.reply.GetOr("Rewards", List<Value>()).AsList(),
                                                 GetLocalStr("LABEL_QUEST_REWARD"), {}, finished));
        SendUp(EPopupMsg::NewUserInfoReceived, {user});
      }));
}

void DiaryMenu::ClaimGuideQuestReward() {
  SendUp(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("ClaimGuideQuestReward", {}, BindWeak([this](const CloudResult& result) {
                            SendUp(EPopupMsg::WaitBoxOff);
                            if (result.failed) return SendUp(EPopupMsg::RequireToastMsg, {GetLocalStr(result.error)});
                            if (guideQuestViewer) guideQuestViewer->ApplyGuideQuest(user);
                            UpdateQuestGrid();
                            // A reply without this key still counts as a success; there is just no
                            // popup to show.
                            if (result.reply.Contains("Rewards")) {
                              StartRoutine(ClientUtil::ShowRewardPopup(father, result.reply["Rewards"].AsList()));
                            }
                          }));
}
