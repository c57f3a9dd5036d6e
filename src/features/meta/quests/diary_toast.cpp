/*
 * Feeds one strip of progress toasts from several sources. Each Show method turns away a toast
 * whose menu is open, some also one whose like is already waiting, and Queue appends the rest to
 * toastQueue. OnFrame takes the head as curToastInfo, fills its widget and starts the slide; tween
 * and timer callbacks then carry it out again, and Finish frees the strip for the next. A newer
 * count for the quest on show is folded into its toast instead of following it. An entry names the
 * widget to fill, and entries of one kind share that widget, so a widget is filled when its toast
 * comes up.
 */
#include "features/meta/quests/diary_menu.h"

#include "features/meta/quests/day_progress_quest_popup.h"
#include "features/meta/quests/guide_quest.h"

#include "battle/model/card_info.h"
#include "core/bit_set.h"
#include "core/json_binding.h"
#include "core/local_text.h"
#include "core/server_clock.h"
#include "core/services/sound_manager.h"
#include "core/text_util.h"
#include "core/time_text.h"
#include "data/master/general_reward.h"
#include "data/master/illustration_info.h"
#include "data/master/master_abyss_crack.h"
#include "data/master/master_achievement.h"
#include "data/master/master_card.h"
#include "data/master/master_guild.h"
#include "data/master/master_quest.h"
#include "data/master/master_raid_pass.h"
#include "data/master/master_season_pass.h"
#include "data/master/master_table.h"
#include "data/master/monster_drop_info.h"
#include "data/master/reward_text.h"
#include "data/player/guild_info.h"
#include "data/player/local_user_info.h"
#include "data/player/noti_data.h"
#include "data/player/pass_records.h"
#include "data/player/player_host.h"
#include "data/player/quest_records.h"
#include "data/player/user_info.h"
#include "features/guild/guild_quest_toast.h"
#include "features/guild/guild_quest_viewer.h"
#include "features/meta/achievement_manager.h"
#include "features/meta/quests/abyss_crack_quest_toast.h"
#include "features/meta/quests/day_progress_quest_popup.h"
#include "features/meta/quests/season_pass_quest_toast.h"
#include "features/meta/social/social_achieve_helper.h"
#include "features/modes/raid/raid_pass.h"
#include "platform/scene/clock.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/framework/ui_infos.h"
#include "ui/widgets/cards/card_viewer_base.h"

using ClientUtil::GetLocalStr;
using ClientUtil::GetRemainTimeStr;

namespace {

constexpr float kToastSlide = 0.1f;
constexpr float kToastStay = 2.5f;
constexpr float kToastGap = 0.2f;

// Seconds of real time since start-up, in single precision, as the strip keeps them.
float RealNow() { return static_cast<float>(FrameClock::RealNow()); }

// Each toast slides by its own width, from just off the strip's left edge.
float SlideWidth(const Handle<Component>& item) { return item->GetNode()->Get<Widget>()->Size().x; }

}  // namespace

void DiaryToast::ShowQuestToast(const Ref<MasterQuest>& questInfo, int64_t prevCount, int64_t count) {
  // While the diary is open the toast is dropped, not kept for later. Without a diaryMenu the
  // check passes and the toast is queued.
  if (!questInfo || (diaryMenu && diaryMenu->IsOpen())) return;
  // Quests without a ToastGroup skip the check; GroupWaits compares the values for equality, so
  // they would otherwise count as one group and block each other.
  if (!questInfo->ToastGroup.empty() && GroupWaits(quest, *questInfo)) return;
  Queue(quest, questInfo, prevCount, count);
}

// A quest's toast waits behind a quest of its group, of whatever kind; the other kinds behind one that counts the same.
bool DiaryToast::GroupWaits(const Handle<Component>& item, const MasterQuest& questInfo) const {
  // A true answer makes the callers return before Queue, so the new toast is dropped. The toast on
  // the strip is not considered, because OnFrame has already taken it out of toastQueue.
  return toastQueue.Any([&](const Ref<ToastInfo>& waiting) {
    const Ref<MasterQuest> other = waiting->info.As<MasterQuest>();
    // Further counts of the same quest must get through, since OnFrame merges them into the toast
    // on show. If quest 7 waits with 1 to 2, its 2 to 3 is queued as well, while quest 8 of the
    // same group is turned away.
    if (!other || other->ID == questInfo.ID) return false;
    if (item == quest) return other->ToastGroup == questInfo.ToastGroup;
    return waiting->item == item && other->CheckType == questInfo.CheckType;
  });
}

void DiaryToast::ShowAchieveToast(const Ref<MasterAchievement>& achievement, int64_t prevCount, int64_t count) {
  if (!achievement || (diaryMenu && diaryMenu->IsOpen())) return;
  Queue(achieve, achievement, prevCount, count);
}

void DiaryToast::ShowSeasonPassQuestToast(const Ref<MasterQuest>& questInfo, int64_t prevCount, int64_t count) {
  if (!questInfo || (passMenu && passMenu->slider && passMenu->slider->IsOpen())) return;
  // No test for an empty ToastGroup is needed here: for widgets other than quest, GroupWaits
  // compares CheckType.
  if (GroupWaits(seasonPassQuest, *questInfo)) return;
  Queue(seasonPassQuest, questInfo, prevCount, count);
}

void DiaryToast::ShowMythQuestToast(const Ref<MasterDayProgressQuest>& questInfo, int64_t prevCount, int64_t count) {
  if (!questInfo || (passMenu && passMenu->slider && passMenu->slider->IsOpen())) return;
  // GroupWaits sees MasterQuest entries, so this kind makes the same test on its own type: another
  // ID with the same CheckType blocks, the same ID does not.
  const bool kindWaits = toastQueue.Any([&](const Ref<ToastInfo>& waiting) {
    const Ref<MasterDayProgressQuest> other = waiting->info.As<MasterDayProgressQuest>();
    return other && other->ID != questInfo->ID && other->CheckType == questInfo->CheckType;
  });
  if (kindWaits) return;
  Queue(mythQuest, questInfo, prevCount, count);
}

void DiaryToast::ShowGuideQuestToast(const Ref<MasterQuest>& questInfo, int64_t prevCount, int64_t count) {
  if (!questInfo || (diaryMenu && diaryMenu->IsOpen())) return;
  if (GroupWaits(guideQuest, *questInfo)) return;
  Queue(guideQuest, questInfo, prevCount, count);
}

void DiaryToast::ShowRaidPassToast(const Ref<MasterRaidPass>& pass, int monsterID, int points) {
  if (!pass || (passMenu && passMenu->slider && passMenu->slider->IsOpen())) return;
  // The count fields carry other things for this kind: prevCount holds the monster ID and count
  // the points. Fill passes them on in that order.
  Queue(raidPassToast, pass, monsterID, points);
}

void DiaryToast::ShowAbyssCrackQuestToast(const Ref<MasterAbyssCrackQuest>& questInfo, int64_t prevCount,
                                          int64_t count) {
  if (!questInfo || (diaryMenu && diaryMenu->IsOpen())) return;
  if (GroupWaits(abyssCrackQuest, *questInfo)) return;
  Queue(abyssCrackQuest, questInfo, prevCount, count);
}

// The records before and after give the toast its gauge and its colours; the counts are what the quest shows.
void DiaryToast::ShowGuildQuestToast(const Ref<GuildQuestInfo>& oldInfo, const Ref<GuildQuestInfo>& newInfo) {
  // The master data comes from the old record, so a missing old record ends the call just as a
  // missing quest does. Both scores below are measured against this one quest.
  const Ref<MasterGuildQuest> questInfo = oldInfo ? oldInfo->GetMasterData() : nullptr;
  if (!questInfo || !newInfo || (diaryMenu && diaryMenu->IsOpen())) return;
  Queue(guildQuest, questInfo, GuildQuestRules::Score(*questInfo, *oldInfo),
        GuildQuestRules::Score(*questInfo, *newInfo));
  // Queue adds at the end, so the last entry is the one just made. Nothing may be queued between
  // that call and these two lines.
  toastQueue.Last()->before = oldInfo;
  toastQueue.Last()->after = newInfo;
}

// Appends without looking for duplicates; the callers have done their checks by now. The before
// and after records stay unset except for guild quests.
void DiaryToast::Queue(const Handle<Component>& item, const Ref<Object>& info, int64_t prevCount, int64_t count) {
  const auto toastInfo = New<ToastInfo>();
  toastInfo->item = item;
  toastInfo->info = info;
  toastInfo->prevCount = prevCount;
  toastInfo->count = count;
  toastQueue.Add(toastInfo);
}

// A toast is queued with the count that raised it and may come up only later: after the battle that counted it, or
// behind other toasts. The counts made meanwhile may raise no toast of their own (an errand that tells only its marks,
// a guild quest moved by another member's deed), so the strip shows the count the record holds when it comes up: the
// figure the errand's page shows then.
int64_t DiaryToast::CountOnShow(const ToastInfo& toastInfo) const {
  const Ref<UserInfo> player = diaryMenu ? diaryMenu->User() : nullptr;
  const Ref<MasterData> shown = toastInfo.info.As<MasterData>();
  // Without a player, or with info that is not master data, there is no record to look up and the
  // queued count stands.
  if (!player || !shown) return toastInfo.count;
  std::optional<int64_t> held;
  if (toastInfo.item == seasonPassQuest) {
    const Ref<SeasonPassQuestInfo> record = player->CurSeasonPassQuests.Find(
        [&](const Ref<SeasonPassQuestInfo>& each) { return each && each->MasterSeasonPassQuestID == shown->ID; });
    if (record) held = record->Count;
  } else if (toastInfo.item == quest) {
    const Ref<UserQuestInfo> record = player->CurQuests.Find(
        [&](const Ref<UserQuestInfo>& each) { return each && each->MasterQuestID == shown->ID; });
    if (record) held = record->Count;
  } else if (toastInfo.item == abyssCrackQuest) {
    const Ref<AbyssCrackQuestInfo> record = player->CurAbyssCrackQuests.Find(
        [&](const Ref<AbyssCrackQuestInfo>& each) { return each && each->MasterAbyssCrackQuestID == shown->ID; });
    if (record) held = record->Count;
  } else if (toastInfo.item == guildQuest) {
    // The guild's record itself, which every member's deed moves where it stands.
    const Ref<GuildQuestInfo> record = toastInfo.after.As<GuildQuestInfo>();
    const Ref<MasterGuildQuest> master = toastInfo.info.As<MasterGuildQuest>();
    if (record && master) held = GuildQuestRules::Score(*master, *record);
  }
  // The larger figure wins, so a record that has been set back cannot lower the count that raised
  // the toast. Queued with 3, a record at 5 shows 5, while a record at 0 or none at all shows 3.
  return held ? std::max(toastInfo.count, *held) : toastInfo.count;
}

// The widget's type picks the branch, and info is cast to the master type that goes with it. A new
// kind of toast needs a branch here, or its widget slides in unfilled. append is true when OnFrame
// refreshes the toast already on the strip and false for a fresh one.
void DiaryToast::Fill(const ToastInfo& toastInfo, bool append) {
  if (const Handle<UIListItemQuest> row = toastInfo.item.As<UIListItemQuest>()) {
    row->ApplyForToast(toastInfo.info.As<MasterQuest>(), toastInfo.prevCount, CountOnShow(toastInfo), append);
    if (diaryMenu) row->UpdateUserInfo(diaryMenu->User());
  } else if (const Handle<UIListItemAchieve> row = toastInfo.item.As<UIListItemAchieve>()) {
    row->ApplyForToast(toastInfo.info.As<MasterAchievement>(), toastInfo.prevCount, toastInfo.count);
  } else if (const Handle<RaidPassAddScoreToast> pass = toastInfo.item.As<RaidPassAddScoreToast>()) {
    pass->Apply(toastInfo.info.As<MasterRaidPass>(), toastInfo.prevCount, toastInfo.count);
  } else if (const Handle<QuestCountToast> task = toastInfo.item.As<QuestCountToast>()) {
    task->Apply(toastInfo.info.As<MasterQuest>(), toastInfo.prevCount, CountOnShow(toastInfo), append);
  } else if (const Handle<GuideQuestToast> guide = toastInfo.item.As<GuideQuestToast>()) {
    guide->Apply(toastInfo.info.As<MasterQuest>(), toastInfo.prevCount, toastInfo.count, append);
  } else if (const Handle<GuildQuestToast> guild = toastInfo.item.As<GuildQuestToast>()) {
    const Ref<MasterGuildQuest> questInfo = toastInfo.info.As<MasterGuildQuest>();
    const auto colorOf = [&](const Ref<Object>& record) {
      // For a quest counted by element the colour follows the record's least advanced index, so
      // before and after can differ; other quests use the plain colour for both. An index past the
      // end of the list gives white.
      const int index =
          questInfo->IsByElement() ? record.As<GuildQuestInfo>()->GetMinProgressIndex() : GuildQuestToast::kPlainColor;
      return index < guild->progressBarColor.Count() ? guild->progressBarColor[index] : Color{1, 1, 1, 1};
    };
    guild->gaugeMax = GuildQuestRules::GaugeMax(*questInfo, toastInfo.prevCount);
    guild->oldColor = colorOf(toastInfo.before);
    guild->newColor = colorOf(toastInfo.after);
    guild->Apply(questInfo, toastInfo.prevCount, CountOnShow(toastInfo), append);
  } else if (const Handle<DayProgressQuestToast> myth = toastInfo.item.As<DayProgressQuestToast>()) {
    myth->Apply(toastInfo.info.As<MasterDayProgressQuest>(), toastInfo.prevCount, toastInfo.count, append);
  }
}

// Stops every widget's slide, and the slide-out that waits to start.
void DiaryToast::CancelToastTween() {
  for (const Handle<Component>& each : List<Handle<Component>>{quest, achieve, seasonPassQuest, mythQuest, guideQuest,
                                                               raidPassToast, abyssCrackQuest, guildQuest}) {
    if (each) Tween::CancelMoves(each);
  }
  // The stay is a named call, not a tween, so stopping the moves does not reach it. Left pending,
  // it would slide a refreshed toast out on the old schedule.
  CancelCalls("toastOut");
}

void DiaryToast::OnFrame() {
  // A toast on the strip needs nothing from here to leave; its own callbacks finish it. The checks
  // below therefore hold back new toasts and merges, and the queue keeps its entries until they
  // pass.
  if (toastQueue.Empty()) return;
  if (isHeld && isHeld()) return;
  if (diaryMenu && diaryMenu->slider && !diaryMenu->slider->GetNode()->IsActiveInScene()) return;
  if (diaryMenu && diaryMenu->menuBtn && !diaryMenu->menuBtn->IsInteractable()) return;
  if (curToastInfo) {
    const Handle<UIListItemQuest> row = curToastInfo->item.As<UIListItemQuest>();
    const Handle<QuestCountToast> task = curToastInfo->item.As<QuestCountToast>();
    const Handle<DayProgressQuestToast> myth = curToastInfo->item.As<DayProgressQuestToast>();
    const Handle<GuildQuestToast> guild = curToastInfo->item.As<GuildQuestToast>();
    const Handle<GuideQuestToast> guide = curToastInfo->item.As<GuideQuestToast>();
    if (!row && !task && !myth && !guild && !guide) return;  // achievements and raid passes are never merged
    const bool animating = row     ? row->IsAnimating()
                           : task  ? task->IsAnimating()
                           : myth  ? myth->IsAnimating()
                           : guide ? guide->IsAnimating()
                                   : guild->IsAnimating();
    // The newer entry stays in the queue while the widget still animates, and the next frame tries
    // again.
    if (animating) return;
    const Ref<MasterData> shown = curToastInfo->info.As<MasterData>();
    // Both widget and ID must match, as quests of different kinds may have equal IDs.
    const Ref<ToastInfo> newer = toastQueue.Find([&](const Ref<ToastInfo>& waiting) {
      const Ref<MasterData> other = waiting->info.As<MasterData>();
      return waiting->item == curToastInfo->item && other && shown && other->ID == shown->ID;
    });
    if (!newer) return;
    toastQueue.Remove(newer);
    // The newer entry takes over the strip without the gap, the sound or a fresh start position.
    // With 2 to 3 on show and 3 to 4 waiting, the widget is refilled in append mode, slides back
    // to 0 from wherever it stands, and its 2.5 second stay begins anew.
    curToastInfo = newer;
    CancelToastTween();
    Fill(*curToastInfo, true);
    SlideInAndOut(curToastInfo->item);
    return;
  }
  // closedAt is set by Finish. If that was at 10.0, the next toast comes up on the first frame
  // after 10.2.
  if (RealNow() - closedAt <= kToastGap) return;
  curToastInfo = toastQueue[0];
  // Leaving the queue here lets a toast of the same group be queued while this one is showing.
  toastQueue.RemoveAt(0);
  CancelToastTween();
  const Handle<Component> item = curToastInfo->item;
  item->SetActive(true);
  Fill(*curToastInfo, false);
  // The width is read after Fill, so any resizing done there counts. A widget 300 wide starts at x
  // = -300; y and z keep their values.
  const float width = SlideWidth(item);
  Vec3 position = item->GetNode()->LocalPosition();
  position.x = -width;
  item->GetNode()->SetLocalPosition(position);
  if (audioToast) SoundManager::Instance()->PlaySfx(audioToast);
  SlideInAndOut(item);
}

// Chains slide in, stay and slide out through callbacks, all in unscaled time, so a changed game
// speed does not stretch or freeze a toast. It starts from the present position, which lets
// OnFrame use it for fresh and refreshed toasts alike.
void DiaryToast::SlideInAndOut(const Handle<Component>& item) {
  const float width = SlideWidth(item);
  Tween::MoveX(item, 0, kToastSlide).Eased(Ease::OutSine).Unscaled().OnComplete(BindWeak([this, item, width] {
    AfterRealSeconds(kToastStay, [this, item, width] {
      if (!item) return;
      Tween::MoveX(item, -width, kToastSlide).Eased(Ease::OutSine).Unscaled().OnComplete(BindWeak([this, item] {
        // The strip counts as busy until this call; OnFrame takes no other quest's toast while
        // curToastInfo is set.
        Finish(item);
      }));
    }).Named("toastOut");
  }));
}

void DiaryToast::Finish(Handle<Component> item) {
  if (item) item->SetActive(false);
  // Starts the gap that OnFrame measures before the next toast.
  closedAt = RealNow();
  curToastInfo = nullptr;
}
