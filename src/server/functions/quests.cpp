#include "battle/model/card_info.h"
#include "core/bit_set.h"
#include "core/text_util.h"
#include "data/master/general_reward.h"
#include "data/master/master_achievement.h"
#include "data/master/master_attendance.h"
#include "data/master/master_card.h"
#include "data/master/master_quest.h"
#include "data/master/master_season_pass.h"
#include "data/player/event_records.h"
#include "data/player/pass_records.h"
#include "data/player/quest_records.h"
#include "server/calls/cloud_call.h"
#include "server/calls/quest_book.h"
#include "server/calls/wallet.h"

// The claims of the quest diary, the achievements, the attendance events, the day-progress events and the season pass.
// Each pays only for what the server itself holds to be done, and marks it paid before it pays; a claim of something
// paid is refused.

namespace {

template <class Record, class Field>
Ref<Record> FindBy(const List<Ref<Record>>& records, Field field, int id) {
  return records.Find([&](const Ref<Record>& record) { return record && std::invoke(field, *record) == id; });
}

constexpr const char* kSeasonPassPoint = "SeasonPassPoint";

const Ref<SeasonPassInfo>& RunningPass(CloudCall& call) {
  const Ref<SeasonPassInfo>& pass = call.user()->CurSeasonPass;
  call.Require(pass && pass->GetMasterSeasonPass() && call.now < pass->EndDate.ToServerTime(), "SEASONPASS_ENDED");
  return pass;
}

// A season pass quest's points go to the pass; its other rewards are granted as usual.
List<Value> PaySeasonPassQuest(CloudCall& call, const MasterSeasonPassQuest& quest) {
  List<Value> paid;
  const bool weekly = quest.Type == "Daily" || quest.Type == "Weekly";
  for (const Ref<GeneralReward>& reward : quest.Rewards) {
    if (reward->RewardType != kSeasonPassPoint) {
      paid.AddRange(GrantEach(call, *reward));
      continue;
    }
    AddSeasonPassPoints(*call.user(), reward->RewardValue, weekly);
    paid.Add(Dict{{kSeasonPassPoint, reward->RewardValue}});
  }
  return paid;
}

bool IsOfPage(const MasterSeasonPassQuest& quest, const std::string& page) {
  const bool periodic = quest.Type == "Daily" || quest.Type == "Weekly";
  return page == "Etc" ? !periodic : quest.Type == page;
}

Ref<DayProgressEventInfo> EventOf(UserInfo& user, const std::string& type) {
  if (type == "MythQuest") return user.MythQuest;
  if (type == "JumpingQuest") return user.JumpingQuest;
  return nullptr;
}

int64_t DayProgressOf(const DayProgressEventInfo& event, const std::string& key) {
  const Value value = event.Progress.GetOr(key);
  if (value.IsNone()) return 0;
  return value.IsText() ? Text::TryParseInt(value.AsText()).value_or(0) : value.To<int64_t>();
}

}  // namespace

// Hands out the quests that are due and starts the dailies afresh once the server's day has turned.
CLOUD_FUNCTION(ReqUpdateQuestList) { KeepQuests(call); }

// The same for the season pass, its quests and the week's limit of its points.
CLOUD_FUNCTION(ReqUpdateSeasonPass) { KeepQuests(call); }

CLOUD_FUNCTION(ClaimQuestReward) {
  KeepQuests(call);
  UserInfo& user = *call.user();
  const int id = call.params.Int("ID");
  const Ref<UserQuestInfo> quest = FindBy(user.CurQuests, &UserQuestInfo::MasterQuestID, id);
  const Ref<MasterQuest> master = quest ? quest->GetMasterQuest() : nullptr;
  // A quest that is not a daily or a weekly leaves the list once paid, its history keeping it.
  call.Require(master != nullptr, "Invalid_Quest_ID");
  call.Require(!quest->Rewarded, "Already_Rewarded_Quest");
  call.Require(quest->Count >= master->Repeat && master->IsFinishedPrevQuests(call.user()), "Not_Finished_Quest");
  call.Require(user.GetMembershipCount(call.now) >= quest->MembershipCount, "NOT_ENOUGH_MEMBERSHIP_COUNT");
  quest->Rewarded = true;
  AddToBitSet(user.FinishedQuestHistory, id);
  const bool doubled = quest->MembershipCount >= 2 && !master->DoubleMembershipRewards.Empty();
  call.reply.Set("Rewards", Grant(call, doubled ? master->DoubleMembershipRewards : master->Rewards));
  KeepQuests(call);  // the quests that this one opens
}

CLOUD_FUNCTION(ReqAchiReward) {
  UserInfo& user = *call.user();
  const Ref<MasterAchievement> achievement = call.RowOf(MasterTable::Instance().MasterAchievement, "ID");
  call.Require(!user.RewardedAchievement.Contains(achievement->ID), "ALREADY_REWARDED");
  call.Require(AchievementProgressOf(user, *achievement) >= AchievementGoalOf(*achievement), "NOT_ACHIEVED");
  user.RewardedAchievement.Add(achievement->ID);
  List<Value> paid;
  if (!Util::IsNullOrEmptyOrNone(achievement->RewardType)) {
    const int value =
        static_cast<int>(std::clamp<int64_t>(achievement->RewardValue, 0, std::numeric_limits<int>::max()));
    paid.AddRange(GrantEach(call, GeneralReward(achievement->RewardType, value)));
  }
  if (achievement->UserTitleReward >= 1 &&
      FindByID(MasterTable::Instance().MasterUserTitle, achievement->UserTitleReward)) {
    AddToBitSet(user.GainedTitleHistory, achievement->UserTitleReward);
  }
  call.reply.Set("Rewards", paid);
}

// One day of an attendance event, once the player has attended that many days.
CLOUD_FUNCTION(ReqAttendancePresnet) {
  KeepQuests(call);
  const int masterID = call.params.Int("MasterID");
  const Ref<EventAttendanceInfo> record =
      FindBy(call.user()->CurEventAttendanceList, &EventAttendanceInfo::MasterID, masterID);
  call.Require(record != nullptr, "Already_End_Event");
  const Ref<MasterEventAttendance> event = FindByID(MasterTable::Instance().MasterEventAttendance, masterID);
  const int day = call.params.Index("Day", event->Rewards.Count());
  call.Require(day < record->AttendanceCnt, "NOT_YET_ATTENDED");
  call.Require(!record->RewardedDays.Contains(day), "ERROR_ALREADY_TAKEN");
  record->RewardedDays.Add(day);
  call.reply.Set("Rewards", Grant(call, event->Rewards[day]->Rewards));
}

// One quest by "QuestID", or every finished one of a page by "QuestType": "Daily", "Weekly" or "Etc" for the rest.
CLOUD_FUNCTION(ReqSeasonPassQuestReward) {
  KeepQuests(call);
  const Ref<SeasonPassInfo> pass = RunningPass(call);
  UserInfo& user = *call.user();
  List<Ref<SeasonPassQuestInfo>> claimed;
  if (call.params.Has("QuestID")) {
    const Ref<SeasonPassQuestInfo> quest =
        FindBy(user.CurSeasonPassQuests, &SeasonPassQuestInfo::MasterSeasonPassQuestID, call.params.Int("QuestID"));
    call.Require(quest && quest->GetMasterSeasonPassQuest(), "Invalid_Quest_ID");
    call.Require(!pass->IsMaxStep(), "SEASONPASS_MAX_STEP");
    call.Require(!quest->IsRewarded, "Already_Rewarded_Quest");
    call.Require(quest->IsFinished() && quest->StartedAt.ToServerTime() <= call.now, "Not_Finished_Quest");
    const std::string& type = quest->GetMasterSeasonPassQuest()->Type;
    call.Require(!(type == "Daily" || type == "Weekly") || !pass->IsOverPointInWeek(), "SEASONPASS_WEEKLY_LIMIT");
    claimed.Add(quest);
  } else {
    const std::string page = call.params.Text("QuestType", 16);
    for (const Ref<SeasonPassQuestInfo>& quest : user.CurSeasonPassQuests) {
      const Ref<MasterSeasonPassQuest> master = quest->GetMasterSeasonPassQuest();
      if (!master || quest->IsRewarded || !quest->IsFinished() || !IsOfPage(*master, page)) continue;
      if ((master->Type == "Daily" || master->Type == "Weekly") && pass->IsOverPointInWeek()) continue;
      claimed.Add(quest);
    }
    call.Require(!pass->IsMaxStep(), "SEASONPASS_MAX_STEP");
    call.Require(!claimed.Empty(), "Not_Finished_Quest");
  }
  List<Value> paid;
  for (const Ref<SeasonPassQuestInfo>& quest : claimed) {
    quest->IsRewarded = true;
    paid.AddRange(PaySeasonPassQuest(call, *quest->GetMasterSeasonPassQuest()));
  }
  call.reply.Set("Rewards", paid);
}

namespace {

// Takes a step's reward of one track if the pass has reached the step and not taken it yet. Above a season's cap that
// does not cap its steps, it takes the first step beyond the cap not taken yet, while rewards above the cap are left.
bool TakeStepReward(SeasonPassInfo& pass, const MasterSeasonPass& season, const SeasonPassReward& row, bool upgraded,
                    List<Ref<GeneralReward>>& rewards) {
  List<int>& taken = upgraded ? pass.RewardedDiaSteps : pass.RewardedSteps;
  const Ref<GeneralReward> reward = upgraded ? row.DiaPassReward : row.FreePassReward;
  if (!season.LimitStep && row.Step > season.MaxStep) {
    const int left = upgraded ? pass.GetOverStepDiaRewardCnt() : pass.GetOverStepFreeRewardCnt();
    if (left <= 0) return false;
    int step = season.MaxStep + 1;
    while (taken.Contains(step)) ++step;
    taken.Add(step);
  } else {
    if (row.Step > pass.SeasonPassStep || taken.Contains(row.Step)) return false;
    taken.Add(row.Step);
  }
  if (reward) rewards.Add(reward);
  return true;
}

// Every reward that the steps reached have left, of the free track and of the upgraded one if it was bought.
void TakeEveryStepReward(SeasonPassInfo& pass, const MasterSeasonPass& season, List<Ref<GeneralReward>>& rewards) {
  for (const Ref<SeasonPassReward>& row : season.SeasonPassRewards) {
    for (const bool upgraded : {false, true}) {
      if (upgraded && !pass.BuyDiaPass) continue;
      const bool repeats = !season.LimitStep && row->Step > season.MaxStep;
      while (TakeStepReward(pass, season, *row, upgraded, rewards) && repeats) {
      }
    }
  }
}

}  // namespace

// A step's reward of one track, or with "AllTake" every reward that the steps reached have left. The upgraded track
// pays those who bought it. A season that does not cap its steps pays its reward above the cap once for each step
// climbed beyond it.
CLOUD_FUNCTION(ReqSeasonPassReward) {
  KeepQuests(call);
  SeasonPassInfo& pass = *RunningPass(call);
  const Ref<MasterSeasonPass> season = pass.GetMasterSeasonPass();
  const bool overSteps = !season->LimitStep;
  List<Ref<GeneralReward>> rewards;
  const bool all = call.params.Has("AllTake") && call.params.Bool("AllTake");
  if (all) {
    TakeEveryStepReward(pass, *season, rewards);
    call.Require(!rewards.Empty(), "Already_Rewarded_Step");
  } else {
    const int step = call.params.Int("Step");
    const bool upgraded = call.params.Bool("IsDiaPassReward");
    call.Require(step <= pass.SeasonPassStep, "NOT_REACHED_STEP");
    call.Require(!upgraded || pass.BuyDiaPass, "NOT_PURCHASED_SEASONPASS");
    const Ref<SeasonPassReward> row = season->SeasonPassRewards.Find([&](const Ref<SeasonPassReward>& one) {
      return one->Step == step || (overSteps && step > season->MaxStep && one->Step > season->MaxStep);
    });
    if (!row) Parameters::Refuse("Step", "a step of the season");
    call.Require(TakeStepReward(pass, *season, *row, upgraded, rewards), "Already_Rewarded_Step");
  }
  call.reply.Set("Rewards", Grant(call, rewards));
}

// One step for cash, up to the season's last. The price is the season's.
CLOUD_FUNCTION(PurchaseSeasonPassStepUp) {
  KeepQuests(call);
  SeasonPassInfo& pass = *RunningPass(call);
  const Ref<MasterSeasonPass> season = pass.GetMasterSeasonPass();
  call.Require(pass.SeasonPassStep < season->MaxStep, "SEASONPASS_MAX_STEP");
  Charge(call, "Cash", season->StepUpPrice);
  const int step = pass.SeasonPassStep + 1;
  pass.SeasonPassPoint = std::max(pass.SeasonPassPoint + pass.PointPerStep, step * pass.PointPerStep);
  pass.SeasonPassStep = step;
}

// A quest of a day-progress event: a day's quest once its day has begun and its count is reached, a milestone once the
// points of the claimed quests reach it. A milestone that lets the player pick a myth card takes the pick as
// "MythCardID".
CLOUD_FUNCTION(ClaimDayProgressQuestReward) {
  KeepQuests(call);
  UserInfo& user = *call.user();
  const Ref<MasterDayProgressQuest> quest = call.RowOf(MasterTable::Instance().MasterDayProgressQuest, "ID");
  const Ref<DayProgressEventInfo> event = EventOf(user, quest->EventType);
  const Ref<MasterDayProgressEvent> master = event ? event->GetMasterEvent() : nullptr;
  call.Require(master && master->Type == quest->EventType && master->Group == quest->Group, "Invalid_Quest_ID");
  const List<int> claimed = Util::ConvertBitArray(event->RewardedHistory);
  call.Require(!claimed.Contains(quest->ID), "Already_Rewarded_Quest");
  if (quest->Type.starts_with("Day")) {
    const int day = Text::TryParseInt(quest->Type.substr(3)).value_or(1);
    call.Require(call.now >= event->StartDate.ToServerTime().AddDays(day - 1), "QUEST_LOCKED");
    call.Require(DayProgressOf(*event, quest->Key()) >= quest->Repeat, "Not_Finished_Quest");
  } else {
    const int score = RowsWithIDs(event->GetAllQuests(), claimed).Sum(&MasterDayProgressQuest::Score);
    call.Require(score >= quest->Repeat, "Not_Finished_Quest");
  }
  List<Ref<GeneralReward>> rewards;
  for (const Ref<GeneralReward>& reward : quest->Rewards) {
    if (reward->RewardType != "SelectMythCard") {
      rewards.Add(reward);
      continue;
    }
    const int card = call.params.Int("MythCardID");
    const Ref<MasterCard> picked = FindByID(MasterTable::Instance().MasterCard, card);
    call.Require(picked && reward->ArrayValues.Contains(card), "NOT_SELECTABLE_MYTH_CARD");
    call.Require(reward->Extra != 1 || !event->RewardedMythMasterIDs.Contains(card), "NOT_SELECTABLE_MYTH_CARD");
    event->RewardedMythMasterIDs.Add(card);
    rewards.Add(New<GeneralReward>("Card", card));
  }
  AddToBitSet(event->RewardedHistory, quest->ID);
  if (quest->ID == master->FinishedCheckQuestID) event->Done = true;
  call.reply.Set("Rewards", Grant(call, rewards));
}
