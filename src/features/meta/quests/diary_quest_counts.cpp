/*
 * Notices progress and counts it. CheckChanged polls the player's records and compares them with
 * the cached ones, sending toasts for what a server reply has moved forward. Game events take the
 * other path: OnEvent or a direct call reaches ChangeQuestCounts, which changes the records in
 * place, keeps the counts on the device and leaves the redraw to the end of the frame. Both paths
 * share the same quest records, and that is what keeps a count made here from being toasted again
 * when the reply confirms it. The season pass listener does the same counting for its own quests,
 * and the ordering rules for the lists stand in between.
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
#include "data/player/quest_order.h"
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

constexpr float kWatchSeconds = 0.25f;

// A reply brings new records in a new list; a count made here changes a record in place.
template <class T>
bool SameRecords(const List<Ref<T>>& a, const List<Ref<T>>& b) {
  if (a.Count() != b.Count()) return false;
  for (int index = 0; index < a.Count(); ++index) {
    if (a[index].Get() != b[index].Get()) return false;
  }
  return true;
}

}  // namespace

// ---- the watcher ----

Routine DiaryMenu::CheckChanged() {
  while (true) {
    // The wait comes first, so a pass never runs in the same step that started the routine.
    co_await RealSeconds(kWatchSeconds);
    if (user) CheckChangedOnce();
  }
}

void DiaryMenu::CheckChangedOnce() {
  bool changed = false;
  if (!SameRecords(cachedQuests, user->CurQuests)) {
    const List<int> finished = QuestCounting::FinishedQuests(*user);
    UpdateQuestList();
    SendUp(EPopupMsg::QuestProgressChanged);
    for (const Ref<UserQuestInfo>& quest : user->CurQuests) {
      const Ref<UserQuestInfo> old =
          cachedQuests.Find([&](const Ref<UserQuestInfo>& one) { return one->MasterQuestID == quest->MasterQuestID; });
      const Ref<MasterQuest> master = quest->GetMasterQuest();
      // Quests that are new, were already complete or did not rise get no toast. The cached list
      // holds the very records that local counting changes: if a count went from 3 to 4 here and
      // was toasted, old->Count is already 4 when the reply brings 4, and the quest is skipped.
      if (!old || !master || old->Count >= master->Repeat || quest->Count <= old->Count) continue;
      if (!master->CheckShowToast(old->Count, quest->Count) || !QuestCounting::PrevFinished(*master, finished))
        continue;
      SendUp(EPopupMsg::QuestToast, {Value(Ref<Object>(master)), old->Count, quest->Count});
    }
    // Replaced only after the loop, which still needs the old counts.
    cachedQuests = user->CurQuests;
    changed = true;
  }
  // A reply's list counts as new, whatever it holds; the counter's own counts change the list where it stands.
  if (cachedAchieveStamp != user->achievementProgressStamp) {
    UpdateAchieveList();
    const auto& table = MasterTable::Instance().MasterAchievement;
    const List<int64_t>& now = user->AchievementProgress;
    for (int index = 0; index < now.Count() && index < table.Count(); ++index) {
      const Ref<MasterAchievement> row = table[index];
      if (!row) continue;
      // Progress is matched to the achievement table by index; an entry the cache does not reach
      // yet counts from 0.
      const int64_t before = cachedAchieveProgress.HasIndex(index) ? cachedAchieveProgress[index] : 0;
      // Only crossing the goal is news. With a goal of 10, going from 7 to 12 sends a toast, while
      // 7 to 9 or 10 to 12 does not.
      if (before < row->Repeat && now[index] >= row->Repeat) {
        SendUp(EPopupMsg::AchievementToast, {Value(Ref<Object>(row)), before, now[index]});
      }
    }
    cachedAchieveProgress = user->AchievementProgress;
    cachedAchieveStamp = user->achievementProgressStamp;
    changed = true;
  }
  // The pass's errands and the myth trail's counts are only noted here: their own menus raise their toasts.
  if (!SameRecords(cachedSeasonPassQuests, user->CurSeasonPassQuests))
    cachedSeasonPassQuests = user->CurSeasonPassQuests;
  if (const Dict myth = user->MythQuest ? user->MythQuest->Progress : Dict(); myth != cachedMythQuestProgress)
    cachedMythQuestProgress = myth;
  // CheckAbyssCrackQuests reads the crack's end date without a test of its own, so the null check
  // has to stay here.
  if (user->CurAbyssCrack && !SameRecords(cachedAbyssCrackQuests, user->CurAbyssCrackQuests)) {
    CheckAbyssCrackQuests();
    cachedAbyssCrackQuests = user->CurAbyssCrackQuests;  // also once the floors have closed
  }
  const Ref<UserGuideQuestInfo> guide = user->CurGuideQuest;
  if (guide && cachedGuideQuest != Ref<Object>(guide)) {
    const bool claimable = guide->IsRewardable(user);
    const Ref<MasterGuideQuest> master = guide->GetMasterQuest();
    // The toast is for a reward that has become claimable since the last record. A guide quest
    // that is seen first, or could be claimed before, is only noted.
    if (cachedGuideQuest && !cachedGuideRewardable && claimable && master) {
      SendUp(EPopupMsg::GuideQuestToast, {Value(Ref<Object>(master)), cachedGuideCount, guide->Count});
    }
    cachedGuideQuest = guide;
    cachedGuideCount = guide->Count;
    cachedGuideRewardable = claimable;
    if (guideQuestViewer && slider->panel->IsActive()) guideQuestViewer->ApplyGuideQuest(user);
  }
  if (user->allCards.Count() != prevCardCount) RefreshCardCountQuest(user);
  // The badges are counted once per pass, after the quest and achievement steps have both run.
  if (changed) UpdateNoti();
  // The flag comes from UpdateTimer and stays up until a request succeeds; ReqUpdateQuestList
  // itself keeps the calls apart.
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
    // A task without a cached counterpart has no earlier count to rise from, so it passes
    // silently, as does one that was finished before.
    if (!old || old->IsFinished() || quest->Count <= old->Count || !master) continue;
    if (!master->CheckShowToast(old->Count, quest->Count)) continue;
    SendUp(EPopupMsg::AbyssCrackQuestToast, {Value(Ref<Object>(master)), old->Count, quest->Count});
  }
}

// ---- counting ----

// Each open quest of the check type that the client counts moves to the count `next` gives it (none: it stays); the
// counts are kept on the device, a quest whose earlier ones are done sends its toast up, and the diary is told.
void DiaryMenu::ChangeQuestCounts(const std::string& checkType, const QuestCountChange& next) {
  // Taken before any count moves: a quest completed in this call does not yet open the toasts of
  // the quests that follow it.
  const List<int> finished = QuestCounting::FinishedQuests(*user);
  bool changed = false;
  for (const Ref<UserQuestInfo>& quest : user->CurQuests) {
    const Ref<MasterQuest> master = quest->GetMasterQuest();
    // Quests the server checks are left to its replies, and a completed quest keeps its count,
    // even if the new value would be lower.
    if (!master || master->CheckOnServer || master->CheckType != checkType || quest->Count >= master->Repeat) continue;
    const std::optional<int64_t> count = next(*master, quest->Count);
    if (!count) continue;
    const int64_t old = quest->Count;
    // The count is not capped at the goal: with a goal of 5, a count of 4 and 3 added, it becomes
    // 7 and the quest counts as complete from then on.
    quest->Count = *count;
    if (user->localInfo) QuestCounting::Keep(user->localInfo->QuestProgress, master->ID, quest->Count);
    if (master->CheckShowToast(old, quest->Count) && QuestCounting::PrevFinished(*master, finished)) {
      SendUp(EPopupMsg::QuestToast, {Value(Ref<Object>(master)), old, quest->Count});
    }
    changed = true;
  }
  // Without a change there is no redraw, no write to the device and no message.
  if (!changed) return;
  updateQuestList = true;
  if (user->localInfo) {
    // Written once after the loop, not per quest. The key contains the player's objectId, so
    // accounts on one device keep separate counts.
    PlayerHost::Get().SetPreferenceText(LocalUserInfo::PreferenceKey(LocalUserInfo::KEY_QUEST_PROGRESS, user->objectId),
                                        Util::SerializeJson(user->localInfo->QuestProgress));
  }
  SendUp(EPopupMsg::QuestProgressChanged);
}

void DiaryMenu::AddQuestCount(const std::string& checkType, const std::string& condition, int64_t addValue) {
  if (addValue == 0 || !user) return;
  ChangeQuestCounts(checkType, [&](const MasterQuest& master, int64_t count) -> std::optional<int64_t> {
    if (!QuestCounting::Accepts(master, condition)) return std::nullopt;
    return count + addValue;
  });
}

// Sets an absolute value where AddQuestCount adds to the old one. It can also lower an open quest,
// say from 5 to 3 after cards were given up.
void DiaryMenu::SetQuestCount(const std::string& checkType, const std::string& condition, int value) {
  if (!user) return;
  ChangeQuestCounts(checkType, [&](const MasterQuest& master, int64_t count) -> std::optional<int64_t> {
    // The match is stricter than in AddQuestCount: a quest without a condition takes any value,
    // any other needs exactly the same text.
    if (!(Util::IsNullOrEmptyOrNone(master.Condition) || master.Condition == condition)) return std::nullopt;
    // An equal value counts as no change, so repeated refreshes cause no writes or redraws.
    if (count == value) return std::nullopt;
    return value;
  });
}

void DiaryMenu::RefreshCardCountQuest(const Ref<UserInfo>& player) {
  List<std::pair<std::string, std::string>> pairs;
  const auto collect = [&](const Ref<MasterQuest>& master) {
    if (!master || !master->CheckType.starts_with("CardCount")) return;
    const std::pair<std::string, std::string> pair{master->CheckType, master->Condition};
    // Quests that share check type and condition need the value only once, so two alike lead to
    // one message.
    if (!pairs.Contains(pair)) pairs.Add(pair);
  };
  for (const Ref<UserQuestInfo>& quest : player->CurQuests) collect(quest->GetMasterQuest());
  for (const Ref<SeasonPassQuestInfo>& quest : player->CurSeasonPassQuests) collect(quest->GetMasterSeasonPassQuest());
  for (const auto& [checkType, condition] : pairs) {
    // The value goes up as a message because the pairs also come from season pass quests, which
    // SetQuestCount in this menu does not touch.
    SendUp(EPopupMsg::SetQuestCount,
           {checkType, condition, QuestCounting::GetCardCountQuestValue(player, checkType, condition)});
  }
  // The watcher compares the number of cards with this and calls again when it differs; until this
  // is set, each pass would refresh.
  prevCardCount = player->allCards.Count();
}

// ---- ordering ----

// The diary and the world map's quest marks list quests in one order.
int DiaryMenu::GetQuestTypeScore(const std::string& type, int questMembershipCount, int userMembershipCount) {
  // The leading :: picks the free function. Without it the name would find this method again and
  // the call would never end; the same holds for the two below.
  return ::GetQuestTypeScore(type, questMembershipCount, userMembershipCount);
}

int DiaryMenu::GetRewardTypeScore(const std::string& rewardType, int rewardValue) {
  return ::GetRewardTypeScore(rewardType, rewardValue);
}

void DiaryMenu::SortQuestList(List<Ref<UserQuestInfo>>& quests, int membershipCount) {
  ::SortQuestList(quests, membershipCount);
}

// Sorts rewards already taken to the end, then puts the achievement nearest its goal first, then
// the better reward type and the higher value.
bool DiaryMenu::AchievementComesFirst(const MasterAchievement& x, const MasterAchievement& y,
                                      const Ref<UserInfo>& player) {
  const bool takenX = player->RewardedAchievement.Contains(x.ID);
  const bool takenY = player->RewardedAchievement.Contains(y.ID);
  if (takenX != takenY) return !takenX;
  const auto ratio = [&](const MasterAchievement& a) {
    const int64_t goal = UIListItemAchieve::GetDetailRepeat(a);
    // A goal of zero or less counts as reached, which also avoids a division by zero.
    if (goal <= 0) return 1.0;
    // Progress of 8 out of 10 (0.8) comes before 3 out of 4 (0.75). The cap makes 12 out of 10
    // equal to 10 out of 10, so that the reward decides between completed ones.
    return std::min(1.0,
                    static_cast<double>(UIListItemAchieve::GetDetailProgress(a, player)) / static_cast<double>(goal));
  };
  const double rx = ratio(x), ry = ratio(y);
  if (rx != ry) return rx > ry;
  const int sx = GetRewardTypeScore(x.RewardType, static_cast<int>(x.RewardValue));
  const int sy = GetRewardTypeScore(y.RewardType, static_cast<int>(y.RewardValue));
  if (sx != sy) return sx > sy;
  if (x.RewardValue != y.RewardValue) return x.RewardValue > y.RewardValue;
  // The ID settles the remaining ties, so rows that are otherwise equal keep a fixed order between
  // rebuilds.
  return x.ID < y.ID;
}

// ---- listeners ----

void MenuEventListener::OnEvent(const std::string& evt, int64_t customValue, int64_t addCount,
                                const std::string& condition) {
  // Events that arrive when there is no menu are dropped.
  if (menu_) menu_->OnEvent(evt, customValue, addCount, condition);
}

void SeasonPassQuestListener::Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& hub) {
  user = player;
  father = hub;
}

void SeasonPassQuestListener::OnEvent(const std::string& evt, int64_t, int64_t addCount, const std::string& condition) {
  OnEvnet_SeasonPassQuest(evt, condition, addCount, false);
}

// Counts an event for the season pass quests. With `set` the amount replaces the count, otherwise
// it is added.
void SeasonPassQuestListener::OnEvnet_SeasonPassQuest(const std::string& evt, const std::string& condition,
                                                      int64_t amount, bool set) {
  if (!user || !user->CurSeasonPass) return;
  const DateTime now = Util::GetServerTime();
  const Ref<SeasonPassInfo> pass = user->CurSeasonPass;
  // Nothing counts once the pass has ended. An added amount of 0 is pointless and dropped, but
  // setting a count to 0 is a real change and goes through.
  if (pass->EndDate.ToServerTime() <= now || (amount == 0 && !set)) return;
  bool changed = false;
  bool reached = false;
  for (const Ref<SeasonPassQuestInfo>& quest : user->CurSeasonPassQuests) {
    const Ref<MasterSeasonPassQuest> master = quest->GetMasterSeasonPassQuest();
    // The list can hold quests that start later; they collect nothing before their start.
    if (quest->StartedAt.ToServerTime() > now || !master || master->CheckOnServer || master->CheckType != evt) continue;
    if (quest->Count >= master->Repeat || !QuestCounting::Accepts(*master, condition)) continue;
    const int64_t old = quest->Count;
    quest->Count = set ? amount : old + amount;
    if (user->localInfo) QuestCounting::Keep(user->localInfo->SeasonPassQuestProgress, master->ID, quest->Count);
    changed = true;
    // Collected over the loop, so several quests completed by one event send a single pass
    // notification at the end.
    reached |= quest->Count >= master->Repeat;
    if (!master->CheckShowToast(old, quest->Count)) continue;
    const bool periodic = master->Type == "Daily" || master->Type == "Weekly";
    // These cases silence only the toast, when the pass is at its last step or a daily or weekly
    // quest falls in a week whose points are used up. The count has been kept by then.
    if ((pass->GetMasterSeasonPass() && pass->IsMaxStep()) || (periodic && pass->IsOverPointInWeek())) continue;
    if (father)
      father->OnMessage(nullptr, EPopupMsg::SeasonPassQuestToast, {Value(Ref<Object>(master)), old, quest->Count});
  }
  if (changed && user->localInfo) {
    // The pass counts have a key of their own, apart from the diary's quest counts.
    PlayerHost::Get().SetPreferenceText(
        LocalUserInfo::PreferenceKey(LocalUserInfo::KEY_SEASONPASS_QUEST_PROGRESS, user->objectId),
        Util::SerializeJson(user->localInfo->SeasonPassQuestProgress));
  }
  // Sent even if the toast was held back, since a completed quest can still change the pass's
  // notification.
  if (reached && father) father->OnMessage(nullptr, EPopupMsg::UpdatePassNoti, {});
}
