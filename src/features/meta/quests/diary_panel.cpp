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

constexpr const char* kQuestTab = "퀘스트";
constexpr const char* kAchievementTab = "업적";
constexpr double kRefreshSpacing = 60;
constexpr float kWatchSeconds = 0.25f;

List<int> FinishedQuests(const UserInfo& user) { return Util::ConvertBitArray(user.FinishedQuestHistory); }

bool PrevFinished(const MasterQuest& quest, const List<int>& finished) {
  return quest.PrevQuest.All([&](int id) { return finished.Contains(id); });
}

float Ratio(int64_t count, int64_t repeat) {
  return repeat <= 0 ? 1.0f : std::min(1.0f, static_cast<float>(count) / static_cast<float>(repeat));
}

// The chapters reached on the campaign and on each hard level, by the index that a quest's ReqHardLevel names.
List<int> ReachedChapters(const UserInfo& user) {
  const auto& tables = MasterTable::Instance();
  const auto chapterOf = [&](int outpostID) {
    const Ref<MasterOutpost> outpost = tables.MasterOutpost.GetOr(outpostID);
    return outpost ? outpost->ChapterNumber : 0;
  };
  List<int> reached{chapterOf(user.GetLastOutpostID(0, true))};
  for (const Ref<MasterHardOutpost>& hard : tables.MasterHardOutpost) {
    if (hard) reached.Add(chapterOf(user.GetLastOutpostID(hard->HardLevel, true)));
  }
  return reached;
}

// A reply brings new records in a new list; a count made here changes a record in place.
template <class T>
bool SameRecords(const List<Ref<T>>& a, const List<Ref<T>>& b) {
  if (a.Count() != b.Count()) return false;
  for (int index = 0; index < a.Count(); ++index) {
    if (a[index].Get() != b[index].Get()) return false;
  }
  return true;
}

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

void DiaryMenu::Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen) {
  SlidePanelMenu::Init(player, screen);
  cachedQuests = Ref<Object>();
  cachedQuestList = user->CurQuests;
  cachedAbyssCrackQuests = user->CurAbyssCrackQuests;
  cachedSeasonPassQuests = user->CurSeasonPassQuests;
  cachedMythQuestProgress = user->MythQuest ? user->MythQuest->Progress : Dict();
  cachedAchieveList = user->AchievementProgress;
  cachedGuideQuest = nullptr;
  prevCardCount = -1;
  if (toast) toast->diaryMenu = this;
  if (!seasonPassListener) seasonPassListener = New<SeasonPassQuestListener>();
  seasonPassListener->Init(user, father);
  AchievementManager::Instance().SetUserInfo(
      user, BindWeak([this](int id, int64_t prev, int64_t now) {
        if (toast) toast->ShowAchieveToast(FindByID(MasterTable::Instance().MasterAchievement, id), prev, now);
      }),
      BindWeak([this] {
        // The counter changes the player's progress where it stands: that is no news from the server for the watcher,
        // which would toast the feat a second time.
        cachedAchieveList = user->AchievementProgress;
        UpdateAchieveList();
      }));
  RefreshCardCountQuest(user);
  UpdateQuestList();
  UpdateAchieveList();
  UpdateUserInfo(user);
  UpdateGuildQuest();
  if (!tabButtons.Empty()) SelectTab(tabButtons[0]->GetNode()->Name());
  initialized = true;
  if (IsActiveInScene()) StartRoutines();
}

void DiaryMenu::StartRoutines() {
  StartRoutine(CheckChanged(), "CheckChanged");
  StartRoutine(UpdateTimer(), "UpdateTimer");
}

void DiaryMenu::OnEnable() {
  if (initialized && father) StartRoutines();
}

void DiaryMenu::OnDisable() {}

void DiaryMenu::OnLateFrame() {
  const int now = Localization::Revision();
  if (std::exchange(shownRevision, now).value_or(now) == now || !user) return;
  UpdateQuestList();
  UpdateAchieveList();
  UpdateUserInfo(user);
}

void DiaryMenu::OnEndOfFrame() {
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
  if (std::exchange(reserveUpdateQuestList, false)) UpdateQuestList();
  if (std::exchange(reserveUpdateAchieveList, false)) UpdateAchieveList();
  if (user) user->ReportLocalDataToServer();
  if (toast) toast->ClearToast();
  if (!std::exchange(decOtherPanelDepth, true)) {
    for (const Handle<Panel>& panel : otherPanel) {
      if (!panel || !panel->IsActive()) continue;
      panel->SetActive(false);
      --panel->depth;
      panel->SetActive(true);
    }
  }
  if (user) {
    user->FinishGuildQuest();
    user->GuildBattleSeasonEnd();
  }
}

void DiaryMenu::OnClose() { SlidePanelMenu::OnClose(); }

void DiaryMenu::SendUp(EPopupMsg msg, const List<Value>& param) {
  if (father) father->OnMessage(father.Lock(), msg, param);
}

void DiaryMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  const Ref<IPopup> from = sender ? sender : Ref<IPopup>(father.Lock());
  if (father) father->OnMessage(from, msg, param);
}

void DiaryMenu::OnEvent(const std::string& evt, int64_t, int64_t addCount, const std::string& condition) {
  AddQuestCount(evt, condition, addCount);
}

// ---- the quest tab ----

void DiaryMenu::UpdateQuestList() {
  if (!user) return;
  if (!slider->panel->IsActive()) {
    reserveUpdateQuestList = true;
    return;
  }
  if (holdUpdateQuestList) return;
  const List<int> finished = FinishedQuests(*user);
  List<Ref<UserQuestInfo>> visible = user->CurQuests.Where([&](const Ref<UserQuestInfo>& quest) {
    const Ref<MasterQuest> master = quest->GetMasterQuest();
    return master && !quest->Rewarded && !master->HideInDiary && PrevFinished(*master, finished) &&
           master->HideOnShowingQuestList.All([&](int id) { return finished.Contains(id); });
  });
  SortQuestList(visible, user->GetMembershipCount());
  if (guideQuestViewer) guideQuestViewer->ApplyGuideQuest(user);
  questList->Apply(visible, user);
  for (const Handle<UIListItemBase>& row : questList->GetAllItems()) {
    if (const Handle<UIListItemQuest> quest = row.As<UIListItemQuest>()) quest->UpdateUserInfo(user);
  }

  const List<int> reached = ReachedChapters(*user);
  const auto available = [&](const std::string& type) {
    return MasterTable::Instance().MasterQuest.Any([&](const Ref<MasterQuest>& quest) {
      return quest && quest->Enabled && quest->Type == type && quest->StartType != "None" &&
             PrevFinished(*quest, finished) && quest->ReqLevel <= user->Level &&
             reached.HasIndex(quest->ReqHardLevel) && reached[quest->ReqHardLevel] >= quest->ReqChapterNumber;
    });
  };
  const auto listed = [&](const std::string& type) {
    return visible.Any([&](const Ref<UserQuestInfo>& quest) { return quest->GetMasterQuest()->Type == type; });
  };
  dailyQuestFinished->SetActive(available("Daily") && !listed("Daily"));
  weeklyQuestFinished->SetActive(available("Weekly") && !listed("Weekly"));
  dailyQuestFinished->MoveToLast();
  weeklyQuestFinished->MoveToLast();
  UpdateQuestGrid();
  if (IsActiveInScene()) {
    StopRoutine("UpdateTimer");
    StartRoutine(UpdateTimer(), "UpdateTimer");
  }
}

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
    if (guideQuestViewer->GetNode()->SiblingIndex() < target) --target;
    guideQuestViewer->GetNode()->SetSiblingIndex(target);
  }
  questList->RePositionGrid();
  if (questList->empty) {
    const bool banners = dailyQuestFinished->IsActive() || weeklyQuestFinished->IsActive();
    const bool guild = guildQuest && guildQuest->IsActive();
    questList->empty->SetActive(rows.Empty() && !banners && !guild &&
                                !(guideQuestViewer && guideQuestViewer->IsActive()));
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
  for (const Handle<UIListItemBase>& row : questList->GetAllItems()) {
    if (const Handle<UIListItemQuest> quest = row.As<UIListItemQuest>()) quest->UpdateUserInfo(user);
  }
  UpdateQuestGrid();
  UpdateNoti();
  if (mythQuestBtn) {
    const Ref<DayProgressEventInfo>& myth = user->MythQuest;
    mythQuestBtn->SetActive(myth && !myth->Done && myth->GetMasterEvent());
    UpdateDayProgressNoti(myth, mythQuestNoti, mythQuestNotiNum);
  }
}

void DiaryMenu::UpdateNoti() {
  if (!user) return;
  const int quests = user->RewardableQuestCountInDiary();
  const int achievements = NotiData::IsAchievementNoti(user) ? NotiData::GetAchievementNotiCount(user) : 0;
  questNoti->SetActive(quests > 0);
  achievementNoti->SetActive(achievements > 0);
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
    if (shown) label->SetText(GetLocalStr("LABEL_NEXT_QUESTS", false, GetRemainTimeStr(rest, false, false)));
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
        if (master->ExpireDate.ToServerTime() > DateTime(2000, 1, 1))
          end = std::min(end, master->ExpireDate.ToServerTime());
        if (end > now) continue;
        if (quest->Count >= master->Repeat && user->GetMembershipCount() >= quest->MembershipCount) continue;
        reqUpdateQuestList = true;
        break;
      }
      // The dailies turn with the server's day, also for a player who has them all still running.
      const bool stale = user->CurQuests.Any([&](const Ref<UserQuestInfo>& quest) {
        const Ref<MasterQuest> master = quest->GetMasterQuest();
        return master && master->Type == "Daily" && quest->NextStartTime.ToServerTime() > DateTime(2000, 1, 1) &&
               quest->NextStartTime.ToServerTime() <= now;
      });
      if (stale) reqUpdateQuestList = true;
    }
    co_await RealSeconds(1);
  }
}

void DiaryMenu::ReqUpdateQuestList() {
  if (FrameClock::RealNow() - lastReqTime < kRefreshSpacing) return;
  lastReqTime = FrameClock::RealNow();
  user->CallCloudFunction("ReqUpdateQuestList", {}, BindWeak([this](const CloudResult& result) {
                            if (result.failed) return;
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
  if (row->rewardBtn) row->rewardBtn->SetInteractable(false);
  List<int> oldIDs;
  for (const Handle<UIListItemBase>& each : questList->GetAllItems()) {
    const Handle<UIListItemQuest> shown = each.As<UIListItemQuest>();
    if (shown && shown->IsActive() && shown->GetData()) oldIDs.Add(shown->GetData()->MasterQuestID);
  }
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
          if (claimed && claimed->rewardBtn) claimed->rewardBtn->SetInteractable(true);
          SendUp(EPopupMsg::RequireToastMsg, {GetLocalStr(result.error)});
          if (result.error == "NOT_ENOUGH_MEMBERSHIP_COUNT") UpdateQuestList();
          return;
        }
        holdUpdateQuestList = true;
        const auto finished = BindWeak([this, oldIDs] {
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
                            if (result.reply.Contains("Rewards")) {
                              StartRoutine(ClientUtil::ShowRewardPopup(father, result.reply["Rewards"].AsList()));
                            }
                          }));
}

// ---- the achievement tab ----

void DiaryMenu::UpdateAchieveList() {
  if (!user) return;
  if (!slider->panel->IsActive()) {
    reserveUpdateAchieveList = true;
    return;
  }
  if (holdUpdateAchieveList) return;
  List<Ref<MasterAchievement>> rows =
      RowsWhere(MasterTable::Instance().MasterAchievement,
                [](const MasterAchievement& row) { return !row.ConditionType.empty(); });
  const auto sortKey = [](const MasterAchievement& row) {
    return row.ConditionType + (row.Accumulate ? "True" : "False");
  };
  rows.Sort([&](const Ref<MasterAchievement>& x, const Ref<MasterAchievement>& y) {
    const std::string kx = sortKey(*x), ky = sortKey(*y);
    if (kx != ky) return kx < ky;
    if (x->Repeat != y->Repeat) return x->Repeat < y->Repeat;
    return x->ConditionValue < y->ConditionValue;
  });
  const auto groupOf = [&](const MasterAchievement& row) {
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
  shown.Sort([&](const Ref<MasterAchievement>& x, const Ref<MasterAchievement>& y) {
    return AchievementComesFirst(*x, *y, user);
  });
  achieveList->Apply(shown, user);
  for (const Handle<UIListItemBase>& row : achieveList->GetAllItems()) {
    if (const Handle<UIListItemAchieve> achievement = row.As<UIListItemAchieve>()) achievement->UpdateUserInfo(user);
  }
}

void DiaryMenu::OnAchieveReward(const Handle<UIListItemAchieve>& row) {
  const Ref<MasterAchievement> achievement = row->GetData();
  if (!achievement) return;
  SendUp(EPopupMsg::WaitBoxOn);
  if (row->rewardBtn) row->rewardBtn->SetInteractable(false);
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
        holdUpdateAchieveList = true;
        SocialAchieveHelper::Unlock(achievement->GooglePlay, false);
        const auto finished = BindWeak([this, oldIDs] {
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
  if (now - lastAchieveBtnClick > 3) achieveBtnClickCount = 0;
  lastAchieveBtnClick = now;
  if (++achieveBtnClickCount < MAX_ACHI_CLICK) return;
  achieveBtnClickCount = 0;
  ClientUtil::ShowYesNoPopupBox(GetLocalStr("LABEL_SYNC_ACHIEVEMENT_CODE", false, GetLocalStr("LABEL_GOOGLE_PLAY")),
                                this, BindWeak([this] {
                                  if (SocialAchieveHelper::IsSignedIn()) return ShowSyncSocialAchievementPopup();
                                  SocialAchieveHelper::SignIn(BindWeak([this](bool signedIn) {
                                    if (signedIn) return ShowSyncSocialAchievementPopup();
                                    if (socialStatus) socialStatus->SetText(GetLocalStr("SOCIAL_NOT_SIGNED_IN"));
                                  }));
                                }));
}

void DiaryMenu::ShowSyncSocialAchievementPopup() {
  const Ref<UserInfo> player = user;
  ClientUtil::LoadScene<SyncSocialAchievementPopup>(
      "SyncSocialAchievementPopup", [player](Handle<SyncSocialAchievementPopup> sync) { sync->Init(player); }, this);
}

void DiaryMenu::ShowSocialAchievementUI() {
  SocialAchieveHelper::ShowAchieveUI(BindWeak([this] {
    if (socialStatus) socialStatus->SetText(GetLocalStr("SOCIAL_NOT_SIGNED_IN"));
    SendUp(EPopupMsg::RequireToastMsg, {GetLocalStr("SOCIAL_NOT_SIGNED_IN")});
  }));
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
  if (badge) badge->SetActive(count > 0);
  return count;
}

// ---- the watcher ----

Routine DiaryMenu::CheckChanged() {
  while (true) {
    co_await RealSeconds(kWatchSeconds);
    if (user) CheckChangedOnce();
  }
}

void DiaryMenu::CheckChangedOnce() {
  bool changed = false;
  if (!SameRecords(cachedQuestList, user->CurQuests)) {
    const List<int> finished = FinishedQuests(*user);
    UpdateQuestList();
    SendUp(EPopupMsg::QuestProgressChanged);
    for (const Ref<UserQuestInfo>& quest : user->CurQuests) {
      const Ref<UserQuestInfo> old = cachedQuestList.Find(
          [&](const Ref<UserQuestInfo>& one) { return one->MasterQuestID == quest->MasterQuestID; });
      const Ref<MasterQuest> master = quest->GetMasterQuest();
      if (!old || !master || old->Count >= master->Repeat || quest->Count <= old->Count) continue;
      if (!master->CheckShowToast(old->Count, quest->Count) || !PrevFinished(*master, finished)) continue;
      if (toast) toast->ShowQuestToast(master, old->Count, quest->Count);
    }
    cachedQuestList = user->CurQuests;
    changed = true;
  }
  if (cachedAchieveList != user->AchievementProgress) {
    UpdateAchieveList();
    const auto& table = MasterTable::Instance().MasterAchievement;
    const List<int64_t>& now = user->AchievementProgress;
    for (int index = 0; index < now.Count() && index < table.Count(); ++index) {
      const Ref<MasterAchievement> row = table[index];
      if (!row) continue;
      const int64_t before = cachedAchieveList.HasIndex(index) ? cachedAchieveList[index] : 0;
      if (before < row->Repeat && now[index] >= row->Repeat && toast) toast->ShowAchieveToast(row, before, now[index]);
    }
    cachedAchieveList = user->AchievementProgress;
    changed = true;
  }
  // The pass's errands and the myth trail's counts are only noted here: their own menus raise their toasts.
  if (!SameRecords(cachedSeasonPassQuests, user->CurSeasonPassQuests))
    cachedSeasonPassQuests = user->CurSeasonPassQuests;
  if (const Dict myth = user->MythQuest ? user->MythQuest->Progress : Dict(); myth != cachedMythQuestProgress)
    cachedMythQuestProgress = myth;
  if (user->CurAbyssCrack && !SameRecords(cachedAbyssCrackQuests, user->CurAbyssCrackQuests)) {
    CheckAbyssCrackQuests();
    cachedAbyssCrackQuests = user->CurAbyssCrackQuests;  // also once the floors have closed
  }
  const Ref<UserGuideQuestInfo> guide = user->CurGuideQuest;
  if (guide && cachedGuideQuest != Ref<Object>(guide)) {
    const bool claimable = guide->IsRewardable(user);
    const Ref<MasterGuideQuest> master = guide->GetMasterQuest();
    if (cachedGuideQuest && !cachedGuideRewardable && claimable && master && toast) {
      toast->ShowGuideQuestToast(master, cachedGuideCount, guide->Count);
    }
    cachedGuideQuest = guide;
    cachedGuideCount = guide->Count;
    cachedGuideRewardable = claimable;
    if (guideQuestViewer && slider->panel->IsActive()) guideQuestViewer->ApplyGuideQuest(user);
  }
  if (user->allCards.Count() != prevCardCount) RefreshCardCountQuest(user);
  if (changed) UpdateNoti();
  if (reqUpdateQuestList) ReqUpdateQuestList();
}

// The abyss crack's tasks count only while its floors are open: a count that rose towards its goal there gets a toast.
void DiaryMenu::CheckAbyssCrackQuests() {
  if (Util::GetServerTime() > user->CurAbyssCrack->DungeonEndDate) return;
  for (const Ref<AbyssCrackQuestInfo>& quest : user->CurAbyssCrackQuests) {
    if (quest->IsRewarded) continue;
    const Ref<AbyssCrackQuestInfo> old = cachedAbyssCrackQuests.Find([&](const Ref<AbyssCrackQuestInfo>& one) {
      return one->MasterAbyssCrackQuestID == quest->MasterAbyssCrackQuestID;
    });
    const Ref<MasterAbyssCrackQuest> master = quest->GetMasterAbyssCrackQuest();
    if (!old || old->IsFinished() || quest->Count <= old->Count || !master) continue;
    if (!master->CheckShowToast(old->Count, quest->Count)) continue;
    SendUp(EPopupMsg::AbyssCrackQuestToast, {Value(Ref<Object>(master)), old->Count, quest->Count});
  }
}

// ---- counting ----

void DiaryMenu::AddQuestCount(const std::string& checkType, const std::string& condition, int64_t addValue) {
  if (addValue == 0 || !user) return;
  const List<int> finished = FinishedQuests(*user);
  bool changed = false;
  for (const Ref<UserQuestInfo>& quest : user->CurQuests) {
    const Ref<MasterQuest> master = quest->GetMasterQuest();
    if (!master || master->CheckOnServer || master->CheckType != checkType || quest->Count >= master->Repeat) continue;
    if (!QuestCounting::Accepts(*master, condition)) continue;
    const int64_t old = quest->Count;
    quest->Count += addValue;
    if (user->localInfo) QuestCounting::Keep(user->localInfo->QuestProgress, master->ID, quest->Count);
    if (master->CheckShowToast(old, quest->Count) && PrevFinished(*master, finished) && toast) {
      toast->ShowQuestToast(master, old, quest->Count);
    }
    changed = true;
  }
  if (!changed) return;
  updateQuestList = true;
  if (user->localInfo) {
    PlayerHost::Get().SetPreferenceText(LocalUserInfo::PreferenceKey(LocalUserInfo::KEY_QUEST_PROGRESS, user->objectId),
                                        Util::SerializeJson(user->localInfo->QuestProgress));
  }
  SendUp(EPopupMsg::QuestProgressChanged);
}

void DiaryMenu::SetQuestCount(const std::string& checkType, const std::string& condition, int value) {
  if (!user) return;
  const List<int> finished = FinishedQuests(*user);
  bool changed = false;
  for (const Ref<UserQuestInfo>& quest : user->CurQuests) {
    const Ref<MasterQuest> master = quest->GetMasterQuest();
    if (!master || master->CheckOnServer || master->CheckType != checkType || quest->Count >= master->Repeat) continue;
    if (!(Util::IsNullOrEmptyOrNone(master->Condition) || master->Condition == condition)) continue;
    if (quest->Count == value) continue;
    const int64_t old = quest->Count;
    quest->Count = value;
    if (user->localInfo) QuestCounting::Keep(user->localInfo->QuestProgress, master->ID, quest->Count);
    if (master->CheckShowToast(old, quest->Count) && PrevFinished(*master, finished) && toast) {
      toast->ShowQuestToast(master, old, quest->Count);
    }
    changed = true;
  }
  if (!changed) return;
  updateQuestList = true;
  if (user->localInfo) {
    PlayerHost::Get().SetPreferenceText(LocalUserInfo::PreferenceKey(LocalUserInfo::KEY_QUEST_PROGRESS, user->objectId),
                                        Util::SerializeJson(user->localInfo->QuestProgress));
  }
  SendUp(EPopupMsg::QuestProgressChanged);
}

void DiaryMenu::RefreshCardCountQuest(const Ref<UserInfo>& player) {
  List<std::pair<std::string, std::string>> pairs;
  const auto collect = [&](const Ref<MasterQuest>& master) {
    if (!master || !master->CheckType.starts_with("CardCount")) return;
    const std::pair<std::string, std::string> pair{master->CheckType, master->Condition};
    if (!pairs.Contains(pair)) pairs.Add(pair);
  };
  for (const Ref<UserQuestInfo>& quest : player->CurQuests) collect(quest->GetMasterQuest());
  for (const Ref<SeasonPassQuestInfo>& quest : player->CurSeasonPassQuests) collect(quest->GetMasterSeasonPassQuest());
  for (const auto& [checkType, condition] : pairs) {
    SendUp(EPopupMsg::SetQuestCount,
           {checkType, condition, QuestCounting::GetCardCountQuestValue(player, checkType, condition)});
  }
  prevCardCount = player->allCards.Count();
}

// ---- ordering ----

int DiaryMenu::GetQuestTypeScore(const std::string& type, int questMembershipCount, int userMembershipCount) {
  const bool wanting = questMembershipCount > 1 && questMembershipCount > userMembershipCount;
  if (type == "Event") return 1000;
  if (type == "Main") return 500;
  if (type == "Sub") return 400;
  if (type == "Guide") return 300;
  if (type == "Daily") return wanting ? 82 : 86;
  if (type == "Weekly") return wanting ? 81 : 84;
  return 0;
}

int DiaryMenu::GetRewardTypeScore(const std::string& rewardType, int rewardValue) {
  if (rewardType == "RandomCard") return rewardValue == 3 ? 200 : 0;
  if (rewardType == "Card") {
    const Ref<MasterCard> card = MasterTable::Instance().MasterCard.GetOr(rewardValue);
    return card && card->Tier == 3 ? 199 : 0;
  }
  if (rewardType == "Cash") return 100;
  if (rewardType == "FireGem" || rewardType == "WaterGem" || rewardType == "EarthGem" || rewardType == "SuperGem") {
    return -90;
  }
  if (rewardType == "Gold") return -100;
  return 0;
}

void DiaryMenu::SortQuestList(List<Ref<UserQuestInfo>>& quests, int membershipCount) {
  const auto firstReward = [](const MasterQuest& quest) {
    return quest.Rewards.Empty() ? Ref<GeneralReward>() : quest.Rewards[0];
  };
  quests.Sort([&](const Ref<UserQuestInfo>& x, const Ref<UserQuestInfo>& y) {
    const Ref<MasterQuest> mx = x->GetMasterQuest();
    const Ref<MasterQuest> my = y->GetMasterQuest();
    if (!mx || !my) return !mx && my;
    const float rx = Ratio(x->Count, mx->Repeat);
    const float ry = Ratio(y->Count, my->Repeat);
    if ((rx >= 1) != (ry >= 1)) return rx >= 1;
    const auto score = [&](const MasterQuest& m, const UserQuestInfo& q) {
      return m.CustomTypeScore != -1 ? m.CustomTypeScore
                                     : GetQuestTypeScore(m.Type, q.MembershipCount, membershipCount);
    };
    const int sx = score(*mx, *x), sy = score(*my, *y);
    if (sx != sy) return sx > sy;
    if (x->MembershipCount != y->MembershipCount) return x->MembershipCount > y->MembershipCount;
    if (rx != ry) return rx > ry;
    const Ref<GeneralReward> gx = firstReward(*mx), gy = firstReward(*my);
    const int tx = gx ? GetRewardTypeScore(gx->RewardType, gx->RewardValue) : 0;
    const int ty = gy ? GetRewardTypeScore(gy->RewardType, gy->RewardValue) : 0;
    if (tx != ty) return tx > ty;
    const int vx = gx ? gx->RewardValue : 0, vy = gy ? gy->RewardValue : 0;
    if (vx != vy) return vx > vy;
    return mx->ID < my->ID;
  });
}

bool DiaryMenu::AchievementComesFirst(const MasterAchievement& x, const MasterAchievement& y,
                                      const Ref<UserInfo>& player) {
  const bool takenX = player->RewardedAchievement.Contains(x.ID);
  const bool takenY = player->RewardedAchievement.Contains(y.ID);
  if (takenX != takenY) return !takenX;
  const auto ratio = [&](const MasterAchievement& a) {
    const int64_t goal = UIListItemAchieve::GetDetailRepeat(a);
    if (goal <= 0) return 1.0;
    return std::min(1.0,
                    static_cast<double>(UIListItemAchieve::GetDetailProgress(a, player)) / static_cast<double>(goal));
  };
  const double rx = ratio(x), ry = ratio(y);
  if (rx != ry) return rx > ry;
  const int sx = GetRewardTypeScore(x.RewardType, static_cast<int>(x.RewardValue));
  const int sy = GetRewardTypeScore(y.RewardType, static_cast<int>(y.RewardValue));
  if (sx != sy) return sx > sy;
  if (x.RewardValue != y.RewardValue) return x.RewardValue > y.RewardValue;
  return x.ID < y.ID;
}

// ---- listeners ----

void AchievementListener::OnEvent(const std::string& evt, int64_t customValue, int64_t, const std::string&) {
  AchievementManager::Instance().OnEvent(evt, customValue);
}

void MenuEventListener::OnEvent(const std::string& evt, int64_t customValue, int64_t addCount,
                                const std::string& condition) {
  if (menu_) menu_->OnEvent(evt, customValue, addCount, condition);
}

void SeasonPassQuestListener::Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& hub) {
  user = player;
  father = hub;
}

void SeasonPassQuestListener::OnEvent(const std::string& evt, int64_t, int64_t addCount, const std::string& condition) {
  OnEvnet_SeasonPassQuest(evt, condition, addCount, false);
}

void SeasonPassQuestListener::OnEvnet_SeasonPassQuest(const std::string& evt, const std::string& condition,
                                                      int64_t amount, bool set) {
  if (!user || !user->CurSeasonPass) return;
  const DateTime now = Util::GetServerTime();
  const Ref<SeasonPassInfo> pass = user->CurSeasonPass;
  if (pass->EndDate.ToServerTime() <= now || (amount == 0 && !set)) return;
  bool changed = false;
  bool reached = false;
  for (const Ref<SeasonPassQuestInfo>& quest : user->CurSeasonPassQuests) {
    const Ref<MasterSeasonPassQuest> master = quest->GetMasterSeasonPassQuest();
    if (quest->StartedAt.ToServerTime() > now || !master || master->CheckOnServer || master->CheckType != evt) continue;
    if (quest->Count >= master->Repeat || !QuestCounting::Accepts(*master, condition)) continue;
    const int64_t old = quest->Count;
    quest->Count = set ? amount : old + amount;
    if (user->localInfo) QuestCounting::Keep(user->localInfo->SeasonPassQuestProgress, master->ID, quest->Count);
    changed = true;
    reached |= quest->Count >= master->Repeat;
    if (!master->CheckShowToast(old, quest->Count)) continue;
    const bool periodic = master->Type == "Daily" || master->Type == "Weekly";
    if ((pass->GetMasterSeasonPass() && pass->IsMaxStep()) || (periodic && pass->IsOverPointInWeek())) continue;
    if (father)
      father->OnMessage(nullptr, EPopupMsg::SeasonPassQuestToast, {Value(Ref<Object>(master)), old, quest->Count});
  }
  if (changed && user->localInfo) {
    PlayerHost::Get().SetPreferenceText(
        LocalUserInfo::PreferenceKey(LocalUserInfo::KEY_SEASONPASS_QUEST_PROGRESS, user->objectId),
        Util::SerializeJson(user->localInfo->SeasonPassQuestProgress));
  }
  if (reached && father) father->OnMessage(nullptr, EPopupMsg::UpdatePassNoti, {});
}
