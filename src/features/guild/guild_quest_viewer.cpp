/*
 * Finds the guild quest whose period is running and shows it with the guild's progress, its reward
 * and the time left. The rules at the top pick quests by period and size the gauges, without any
 * state of their own. Init picks the running quest, lets Apply fill the widgets and then shows the
 * timer that Apply hid; Apply called alone shows any given quest without a countdown. When the
 * countdown ends, it calls Init again for the quest that follows.
 */
#include "features/guild/guild_quest_viewer.h"

#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/master/const_value.h"
#include "data/master/master_guild.h"
#include "data/master/master_table.h"
#include "data/player/guild_info.h"
#include "data/player/user_info.h"
#include "features/guild/guild_mark_viewer.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"

namespace {

constexpr Color kRankedTitle{1, 0.78f, 0.06f, 1};
constexpr Color kBehind{0.66f, 0.66f, 0.66f, 1};

}  // namespace

Ref<MasterGuildQuest> GuildQuestRules::Running(DateTime now) {
  return MasterTable::Instance().MasterGuildQuest.Find([&](const Ref<MasterGuildQuest>& quest) {
    // The beginning belongs to the period and the end does not, so at the moment one quest gives
    // way to the next only the new one matches. Null between periods.
    return quest->GetBeginDate(now) <= now && now < quest->GetEndDate(now);
  });
}

Ref<MasterGuildQuest> GuildQuestRules::Following(const MasterGuildQuest& quest, DateTime now) {
  const DateTime end = quest.GetEndDate(now);
  // Looks for the quest whose period holds the very moment this one ends. A quest that starts only
  // after a gap is not found.
  return MasterTable::Instance().MasterGuildQuest.Find(
      [&](const Ref<MasterGuildQuest>& next) { return next->GetBeginDate(now) <= end && end < next->GetEndDate(now); });
}

double GuildQuestRules::GaugeTimes(double share) {
  if (share <= 1) return 1;
  const List<double> steps = MasterTable::Const()->GuildQuestOverachieving;
  // Takes the first step above the share, so the steps have to be in rising order. With steps of
  // 2, 3 and 5, a share of 1.5 gives 2 and a share of exactly 2 already gives 3. Past the last
  // step the gauge stays at 5.
  for (const double step : steps) {
    if (step > share) return step;
  }
  return steps.Empty() ? 1 : steps.Last();
}

int64_t GuildQuestRules::GaugeMax(const MasterGuildQuest& quest, int64_t value) {
  const double share = quest.Repeat > 0 ? static_cast<double>(value) / static_cast<double>(quest.Repeat) : 0;
  // A goal of 100 with 150 done and a first step of 2 gives a gauge of 200.
  return static_cast<int64_t>(GaugeTimes(share) * static_cast<double>(quest.Repeat));
}

int64_t GuildQuestRules::Score(const MasterGuildQuest& quest, const GuildQuestInfo& record) {
  return quest.IsByElement() ? record.GetMinProgress() : record.Progress0;
}

void GuildQuestViewer::Init(const Ref<UserInfo>& player, std::function<void()> nextQuest) {
  user = player;
  onNextQuest = std::move(nextQuest);
  const DateTime now = Util::GetServerTime();
  curQuestInfo = GuildQuestRules::Running(now);
  // With no quest running, the widgets keep what they showed before, and no new countdown is
  // started.
  if (!curQuestInfo) return;
  if (guildMark && user->GuildInfo) guildMark->Apply(user->GuildInfo->Mark);
  Apply(user, curQuestInfo);
  timer->SetActive(true);
  if (tooltip) {
    const Ref<MasterGuildQuest> next = GuildQuestRules::Following(*curQuestInfo, now);
    tooltip->GetNode()->SetActive(bool(next));
    if (next) {
      // Whole days only, with the rest cut off: 6 days and 23 hours read as 6.
      const int days = static_cast<int>((next->GetEndDate(now) - next->GetBeginDate(now)).TotalDays());
      tooltip->TOOLTIP_STRING =
          ClientUtil::GetLocalStr("TOOLTIP_NEXT_GUILD_QUEST", false, next->GetName(int64_t{0}), next->GetDesc(), days);
    }
  }
  // On an inactive node the countdown is left to OnEnable, which starts it once the node is shown.
  if (!GetNode()->IsActiveInScene()) return;
  RestartRoutine(UpdateTimer(), "UpdateTimer");
}

void GuildQuestViewer::OnEnable() {
  if (curQuestInfo && user) StartRoutine(UpdateTimer(), "UpdateTimer");
}

void GuildQuestViewer::Apply(const Ref<UserInfo>& player, const Ref<MasterGuildQuest>& quest) {
  user = player;
  curProgress = user->GuildInfo ? user->GuildInfo->Quests.Find(
                                      [&](const Ref<GuildQuestInfo>& record) { return record->QuestID == quest->ID; })
                                : nullptr;
  title->SetText(quest->GetName(curProgress));
  title->SetColor(quest->ShowRank ? kRankedTitle : Color{1, 1, 1, 1});
  desc->SetText(quest->GetDesc());
  timer->SetActive(false);
  if (rewardMoney) rewardMoney->SetText(ToText(quest->RewardMoney));
  if (rankBtn) rankBtn->SetActive(quest->ShowRank);
  // Set before UpdateProgress, which takes the goal and the kind of quest from it.
  curQuestInfo = quest;
  UpdateProgress(curProgress);
  // A ranked quest wears the gradients that the scene gives these.
  for (const Handle<Label>& label : rankColorTextList) {
    if (label) label->applyGradient = quest->ShowRank;
  }
  for (const Handle<BasicSprite>& sprite : rankColorSpriteList) {
    if (sprite) sprite->applyGradient = quest->ShowRank;
  }
}

int64_t GuildQuestViewer::GetCurQuestMaxRepeat() const {
  if (!curQuestInfo) return 0;
  return GuildQuestRules::GaugeMax(*curQuestInfo, curProgress ? curProgress->Progress0 : 0);
}

void GuildQuestViewer::UpdateProgress(const Ref<GuildQuestInfo>& record) {
  if (!curQuestInfo) return;
  const MasterGuildQuest& quest = *curQuestInfo;
  const auto share = [&](int64_t value) {
    return quest.Repeat > 0 ? static_cast<double>(value) / static_cast<double>(quest.Repeat) : 0.0;
  };
  if (quest.IsByElement()) {
    progressBar->SetActive(false);
    // Without a record the counts are all 0, and the first element is highlighted.
    const int weakest = record ? record->GetMinProgressIndex() : 0;
    // The three bars share one scale, set by the weakest element. With a goal of 100, a first step
    // of 2 and progress of 250, 120 and 150, the weakest share is 1.2 and the scale 200, so the
    // bars get 1.25, 0.6 and 0.75. The texts still count against the goal of 100.
    const double times = GuildQuestRules::GaugeTimes(record ? share(record->GetMinProgress()) : 0);
    for (int i = 0; i < progressBarByElement.Count(); ++i) {
      const int64_t value = record ? record->GetProgress(i) : 0;
      progressBarByElement[i]->SetActive(true);
      progressBarByElement[i]->SetValue(static_cast<float>(value / (times * quest.Repeat)), false);
      if (const Handle<BasicSprite> fill = progressBarByElement[i]->foreground) {
        fill->SetAlpha(i == weakest ? 1 : 0.5f);
      }
      if (i < progressByElement.Count()) {
        progressByElement[i]->SetText(Format("{0:#,##0} / {1:#,##0}", value, quest.Repeat));
        progressByElement[i]->SetColor(i == weakest ? Color{1, 1, 1, 1} : kBehind);
      }
    }
    return;
  }
  progressBar->SetActive(true);
  for (const Handle<ProgressBar>& bar : progressBarByElement) bar->SetActive(false);
  const int64_t value = record ? record->Progress0 : 0;
  const double gauge = GuildQuestRules::GaugeTimes(share(value)) * static_cast<double>(quest.Repeat);
  // Here the text follows the stretched gauge, unlike the element texts: 150 of a goal of 100
  // reads "150 / 200" when the step is 2.
  progress->SetText(Format("{0:#,##0} / {1:#,##0}", value, static_cast<int64_t>(gauge)));
  progressBar->SetValue(gauge > 0 ? static_cast<float>(static_cast<double>(value) / gauge) : 0, false);
}

void GuildQuestViewer::OnChangeInfo(const Ref<GuildQuestInfoChange>& change) {
  // Changes to a quest other than the one on show are ignored. Otherwise Apply looks the record up
  // again, so the title and bars are drawn from what the guild holds now.
  if (curQuestInfo && change && curQuestInfo->ID == change->QuestID) Apply(user, curQuestInfo);
}

// At the end of the period the next quest takes the viewer, and whoever holds it hears so.
Routine GuildQuestViewer::UpdateTimer() {
  while (!user) co_await NextFrame();
  if (!curQuestInfo) co_return;
  // GetEndDate depends on the time it is given, so the end is fixed once here and the countdown
  // keeps to the same period.
  const DateTime end = curQuestInfo->GetEndDate(Util::GetServerTime());
  while (true) {
    const TimeSpan left = end - Util::GetServerTime();
    if (left <= TimeSpan()) {
      if (onNextQuest) onNextQuest();
      // Init starts a countdown of its own for the next quest, so this one returns. The callback
      // is handed over again because Init replaces the held one.
      Init(user, onNextQuest);
      co_return;
    }
    timer->SetText(ClientUtil::GetRemainTimeStr(left));
    co_await Seconds(1);
  }
}
