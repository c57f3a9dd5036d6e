/*
 * Drives the entry screen of the invasion boss together with the time and score helpers it uses.
 * Open loads the invasion's record, fills the screen and starts UpdateTimer, which counts down to
 * the end of the battles, then to the end of the invasion, and then closes the screen. User and
 * rank updates arrive through OnMessage and redraw the daily reward, the score gauges and the
 * ranking. The way to the battle goes through OpenFriendSelect, which collects the profiles of the
 * top three players, fetching them when the kept ones are missing or too old.
 */
#include "features/modes/invasion/invasion_boss.h"

#include "battle/rules/monsters/monster_info.h"
#include "battle/view/widgets/monster_viewer_base.h"
#include "core/math_util.h"
#include "core/server_clock.h"
#include "data/master/master_invasion.h"
#include "data/master/master_monster.h"
#include "data/master/master_table.h"
#include "data/master/rank_reward_data.h"
#include "data/player/refusal_text.h"
#include "data/player/user_event_rank_info.h"
#include "data/player/user_info.h"
#include "features/modes/invasion/invasion_menu.h"
#include "features/modes/mode_battle.h"
#include "features/modes/rank/user_event_rank_menu.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/lists/list_trackers.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/decks/battle_setting_selector.h"

namespace {

// Full length of the total gauge. ScoreStepOf scales to it and RankInfoUpdated passes it as the
// maximum, so both must use the same number.
constexpr double kLadder = 1000;

}  // namespace

std::string InvasionRemainText(const std::string& key, TimeSpan remaining) {
  constexpr int kShortenAboveDays = 2;  // whole days: two days and some hours still show the hours
  // Days() counts whole days: 2 days 23 hours gives 2 and keeps the long form, while 3 days gives
  // 3 and is shortened.
  return ClientUtil::GetLocalStr(key, false,
                                 ClientUtil::GetRemainTimeStr(remaining, false, remaining.Days() > kShortenAboveDays));
}

// Meant to be awaited: the caller goes on only when the battles are over, or at once if they
// already are.
Routine CountToBattlesEnd(Ref<MasterInvasion> invasion, Handle<Label> timer) {
  while (Util::GetServerTime() < invasion->DungeonEndDate.ToServerTime()) {
    timer->SetText(InvasionRemainText("CODE_DUNGEON_REMAIN_TIME",
                                      invasion->DungeonEndDate.ToServerTime() - Util::GetServerTime()));
    co_await RealSeconds(1);
  }
}

bool OwnsInvasionRecord(const UserInfo& player, const UserEventRankRecord& record) {
  // A record that carries another invasion's MasterID does not count as the player's standing in
  // this one.
  return record.MasterID == player.CurInvasionInfo->MasterID;
}

// The end instant itself still counts as Open. With battles ending at 12:00 and a
// CalcRankDurationM of 30, 12:10 looks back to 11:40 and is Counting, while 12:30 looks back to
// 12:00 and is Counted.
InvasionBossPeriod BossPeriodOf(const MasterInvasion& invasion, DateTime now) {
  const DateTime dungeonEnd = invasion.DungeonEndDate.ToServerTime();
  if (now <= dungeonEnd) return InvasionBossPeriod::Open;
  return now.AddMinutes(-invasion.CalcRankDurationM) < dungeonEnd ? InvasionBossPeriod::Counting
                                                                  : InvasionBossPeriod::Counted;
}

// Finds the first step whose score is still above the total, and its place on the whole ladder,
// where each step takes an equal part whatever its score. With steps at 100, 300, 600 and 1000, a
// total of 400 aims at 600 with index 2; the share is 400 / 600, and the ladder stands at 1000 *
// 2.667 / 4, about 667. A total equal to a score has passed that step.
InvasionScoreStep ScoreStepOf(const MasterInvasion& invasion, int64_t total) {
  List<Ref<MasterInvasionScoreReward>> steps = invasion.GetScoreRewards();
  steps.Sort([](const Ref<MasterInvasionScoreReward>& a, const Ref<MasterInvasionScoreReward>& b) {
    return a->Score < b->Score;
  });
  InvasionScoreStep result;
  // The target stays unset here, which RankInfoUpdated tests before it touches the gauges.
  if (steps.Empty()) return result;
  // Beyond the highest score the loop finds nothing, and the last step remains the target.
  result.index = steps.Count() - 1;
  for (int i = 0; i < steps.Count(); ++i) {
    if (steps[i]->Score > total) {
      result.index = i;
      break;
    }
  }
  result.target = steps[result.index];
  // A step with a score of 0 counts as full, which avoids a division by zero.
  const double share = result.target->Score > 0 ? static_cast<double>(total) / result.target->Score : 1;
  result.ladder = kLadder * (result.index + share) / steps.Count();
  return result;
}

// ---- The boss's entry screen ----

void InvasionBossBattleReady::OnCreate() {
  // The line is only a template: Open makes copies of it and switches on the copies.
  if (progressStepLine) progressStepLine->SetActive(false);
}

void InvasionBossBattleReady::Open(const Ref<UserInfo>& player) {
  user = player;
  mi = user->CurInvasionInfo->GetMasterInvasion();
  // Without a record there is nothing to show. The other entry points test mi for the same reason,
  // since they can run before Open or after this early return.
  if (!mi) return Close();
  const Ref<MasterMonster> boss = MasterTable::Instance().MasterMonster.GetOr(mi->BossID);
  title->SetText(boss ? boss->GetName() : "");
  if (!mi->BossDungeonDailyRewards.Empty()) dailyReward->SetBox(mi->BossDungeonDailyRewards.First());
  if (dungeonBuffIcon) ClientUtil::SetTexture(dungeonBuffIcon, "SkillIcon", mi->BuffIcon);
  if (dungeonBuffDesc) dungeonBuffDesc->TOOLTIP_STRING = mi->BuffDesc;
  if (dungeonBG) ClientUtil::LoadTexture("Map/" + mi->BossMapImage, dungeonBG);
  if (boss && bossViewer) ShowBossFigure();
  ShowPeriod();

  const int steps = mi->GetScoreRewards().Count();
  if (progressStepGrid && progressStepLine && steps > 0) {
    // Four steps need three dividing lines. On a gauge 500 wide each cell is 500 / 4 = 125, in
    // whole units so that a remainder is dropped.
    for (int i = 1; i < steps; ++i) Instantiate(progressStepLine, progressStepGrid)->SetActive(true);
    if (const Handle<Grid> grid = progressStepGrid.As<Grid>(); grid && totalProgress) {
      grid->cellWidth = static_cast<float>(static_cast<int>(totalProgress->GetNode()->Get<Widget>()->Size().x) / steps);
    }
    progressStepGrid->Reposition();
  }
  curStepProgress->SetStandardNumericFormat("N0");
  UserInfoUpdated();
  // On an inactive screen the timer is left to OnEnable, which starts it when the screen is shown.
  if (IsActiveInScene()) {
    RestartRoutine(UpdateTimer(), "UpdateTimer");
  }
}

// The boss as the battle would field it, without a battle behind it: outlined, idling at its own pace.
void InvasionBossBattleReady::ShowBossFigure() {
  const auto monster = New<MonsterInfo>();
  monster->Generate(nullptr, mi->BossID, 1, 1);
  bossViewer->SetMonsterInfo(monster);
  bossViewer->ShowOutline();
  if (const Handle<SpriteAnimation> figure = bossViewer->animViewer) {
    figure->PlayIdle("stand");
    // The speed belongs to the animation state, so it is set after PlayIdle has started one. A
    // random value of 0.25 gives 0.95.
    if (const auto idle = figure->GetCurAnimState()) {
      idle->SetSpeed(Lerp(0.9f, 1.1f, static_cast<float>(Util::RandomUnit())));
    }
    figure->SetActive(true);
  }
}

void InvasionBossBattleReady::OnEnable() {
  // The screen can be enabled before Open has set the invasion.
  if (!mi) return;
  UserInfoUpdated();
  RestartRoutine(UpdateTimer(), "UpdateTimer");
}

void InvasionBossBattleReady::ShowPeriod() {
  // One period is read once and drives all the buttons, so that no two of them can show together.
  const InvasionBossPeriod period = BossPeriodOf(*mi, Util::GetServerTime());
  enterBtn->SetActive(period == InvasionBossPeriod::Open);
  dailyRewardRoot->SetActive(period == InvasionBossPeriod::Open);
  calcRankBtn->SetActive(period == InvasionBossPeriod::Counting);
  endBtn->SetActive(period == InvasionBossPeriod::Counted);
}

void InvasionBossBattleReady::UserInfoUpdated() {
  const Ref<InvasionInfo> info = user->CurInvasionInfo;
  const int total = mi->BossDungeonDailyRewardTotalScore;
  // The score is capped for display only: 1500 of 1000 reads "1000 / 1000", while the description
  // below gets the full score.
  dailyRewardProgress->SetText(info->DailyBossReward
                                   ? ClientUtil::GetLocalStr("LABEL_MAILBOX_CLAIMED")
                                   : Format("{0} / {1}", std::min(info->DailyBossRewardScore, total), total));
  dailyReward->Acquired(info->DailyBossReward);
  if (dailyRewardDesc) {
    dailyRewardDesc->SetDesc(ClientUtil::GetLocalStr("TOOLTIP_INVASION_BOSS_DAILY_REWARD", false,
                                                     mi->BossDungeonDailyRewardBaseScore, info->DailyBossRewardScore,
                                                     total));
  }
  RankInfoUpdated();
}

void InvasionBossBattleReady::RankInfoUpdated() {
  const Ref<UserEventRankInfo> ranking = InvasionMenu::InvasionRankInfos();
  const int64_t total = ranking->TotalScore;
  const InvasionScoreStep target = ScoreStepOf(*mi, total);
  // The index counts from 0, the label from 1.
  step->SetText(ClientUtil::GetLocalStr("LABEL_INVASION_STEP_DESC", false, target.index + 1));
  if (target.target) {
    totalProgress->SetGauge(target.ladder, kLadder, true);
    curStepProgress->SetGauge(static_cast<double>(total), static_cast<double>(target.target->Score), true);
    if (!target.target->Rewards.Empty()) nextStepReward->SetBox(target.target->Rewards.First());
  }
  rankList->Apply(ranking->TopInfos);
  // A player without a record in this invasion sees the empty row, and the search for their place
  // in the list is skipped.
  if (!OwnsInvasionRecord(*user, *ranking->myRecord)) {
    myRankEmpty->SetActive(true);
    myRank->SetActive(false);
    return;
  }
  myRank->SetActive(true);
  myRankEmpty->SetActive(false);
  myRank->Apply(ranking->myRecord);
  // Rows are reused by the next fetch: the one that held the player may hold another player now.
  if (trackMyRank) trackMyRank->targetObj = {};
  // Has to follow rankList->Apply, because the rows are matched by the data they hold now.
  for (const Handle<UIListItem_UserEventRank>& row : rankList->GetAllItems<UIListItem_UserEventRank>()) {
    if (!row->data || row->data->OwnerID != ranking->myRecord->OwnerID) continue;
    if (trackMyRank) trackMyRank->targetObj = row->GetNode();
    if (rankBottomOffset) rankBottomOffset->SetActive(false);
  }
}

Routine InvasionBossBattleReady::UpdateTimer() {
  // The routine keeps its own reference, so that it counts down one and the same invasion
  // throughout.
  const Ref<MasterInvasion> invasion = mi;
  co_await CountToBattlesEnd(invasion, timer);
  // The battles are over: the ranks are being counted, or have been. Today's reward stays as it was last shown.
  UserInfoUpdated();
  const InvasionBossPeriod period = BossPeriodOf(*invasion, Util::GetServerTime());
  calcRankBtn->SetActive(period == InvasionBossPeriod::Counting);
  endBtn->SetActive(period == InvasionBossPeriod::Counted);
  enterBtn->SetActive(false);
  while (true) {
    const DateTime now = Util::GetServerTime();
    if (invasion->EndDate.ToServerTime() <= now) {
      Close();
      co_return;
    }
    // Testing the end button makes the change from counting to counted happen once instead of on
    // each tick.
    if (!endBtn->IsActive() && BossPeriodOf(*invasion, now) == InvasionBossPeriod::Counted) {
      calcRankBtn->SetActive(false);
      endBtn->SetActive(true);
    }
    timer->SetText(InvasionRemainText("CODE_INVASION_REMAIN_TIME", invasion->EndDate.ToServerTime() - now));
    co_await RealSeconds(1);
  }
}

void InvasionBossBattleReady::OpenFriendSelect() {
  List<Ref<UserEventRankRecord>> leaders = InvasionMenu::InvasionRankInfos()->TopInfos;
  leaders.Sort([](const Ref<UserEventRankRecord>& a, const Ref<UserEventRankRecord>& b) { return a->Rank < b->Rank; });
  List<std::string> topIds;
  // The first three after sorting by rank, or fewer when the list is shorter.
  for (int i = 0; i < leaders.Count() && i < 3; ++i) topIds.Add(leaders[i]->OwnerID);
  const double now = FrameClock::RealNow();
  // One missing or outdated profile is enough to fetch all of them again.
  const bool fresh = topIds.All([&](const std::string& id) {
    const Profile* kept = userBaseInfos.Find(id);
    return kept && now - kept->timeStamp <= kProfileSeconds;
  });
  if (fresh) return OpenSelection(topIds);

  Send(EPopupMsg::WaitBoxOn);
  const Handle<InvasionBossBattleReady> self = this;
  user->CallCloudFunction("GetUserInfos", {{"UserIDs", topIds}}, [self, topIds](const CloudResult& result) {
    // A closed screen can no longer send the message that removes the wait box, so it is taken
    // down directly. Each way out of this callback has to remove it, or it would stay up.
    if (!self || self->sceneClosed) return AppServices::Get().WaitBoxOff();
    self->Send(EPopupMsg::WaitBoxOff);
    if (!result.Succeeded()) return self->Toast(result.ErrNo());  // the server's message as it stands
    const Value profiles = result.reply.GetOr("UserInfos");
    // A reply that succeeded but carries no list is reported like a lost connection.
    if (!profiles.IsList()) return self->Toast(ClientUtil::GetLocalStr("UNABLE_TO_CONNECT_CHECK_NETWORK"));
    for (const Value& entry : profiles.AsList()) {
      const Ref<UserBase> profile = Util::RecordFrom<UserBase>(entry);
      if (profile->RepresentCard) {
        profile->RepresentCard->ID = -1;  // not one of the player's cards
        profile->RepresentCard->UpdateBasicInfo(profile->RepresentCard->RepresentTRSlotIdx, false);
      }
      // Kept under objectId and looked up by OwnerID, so the two must match for a profile to be
      // found. The time stamp is that of arrival, not of the request.
      self->userBaseInfos.Set(profile->objectId, Profile{profile, FrameClock::RealNow()});
    }
    self->OpenSelection(topIds);
  });
}

void InvasionBossBattleReady::OpenSelection(const List<std::string>& topIds) {
  List<Ref<UserBase>> profiles;
  for (const std::string& id : topIds) {
    // Leaders without a profile are skipped, so the selection may get fewer than three; those it
    // gets stay in rank order.
    if (const Profile* kept = userBaseInfos.Find(id)) profiles.Add(kept->userInfo);
  }
  ClientUtil::LoadScene<InvasionSelectCard>(
      "InvasionSelectCard",
      [player = user, profiles](Handle<InvasionSelectCard> selection) { selection->Init(player, profiles); }, this);
}

void InvasionBossBattleReady::ShowGameRule() { InvasionMenu::ShowRules(this); }

void InvasionBossBattleReady::ShowRewards() {
  if (mi) InvasionMenu::ShowRewardTables(*mi, this);
}

void InvasionBossBattleReady::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  const std::string senderName = sender ? sender->GetName() : "";
  switch (msg) {
    using enum EPopupMsg;
    case UserInfoUpdated:
      // The using enum above makes the bare name mean the message inside this switch, so the
      // method needs this-> to be reached.
      if (mi) this->UserInfoUpdated();
      break;
    case InvasionRankInfoFetched:
      if (mi) RankInfoUpdated();
      break;
    case Opened:
      // Only the first popup hides the screen; a message box or the reward list leaves it visible
      // behind.
      if (GetPopups().Count() == 1 && senderName != "PopupBox" && senderName != "RewardListTabPopup") SetActive(false);
      break;
    case Closed:
      // Showing the screen again after the last popup has gone leads to OnEnable, which refreshes
      // the numbers and restarts the timer. A screen that is closing must not come back.
      if (GetPopups().Empty() && !sceneClosed) SetActive(true);
      break;
    case GoToWorldMap: Close(); break;
    default: break;
  }
}
