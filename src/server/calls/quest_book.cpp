/*
 * Keeps a player's quests, season pass, attendance and day events in step with the clock, and
 * counts what a call did towards them. KeepQuests renews these lists by the call's time. A
 * QuestWitness measures the player when it is built; its Count measures again, runs KeepQuests,
 * turns the differences into deeds and passes them to CountServerQuests and the guild's quests.
 * The TakeReported functions merge counts that were reported instead, and can only raise what is
 * stored. All of them work on the same UserInfo, so a quest must be in its list before anything
 * can count into it.
 */
#include "server/calls/quest_book.h"

#include "battle/model/card_info.h"
#include "core/bit_set.h"
#include "core/server_clock.h"
#include "core/text_util.h"
#include "data/master/const_value.h"
#include "data/master/master_achievement.h"
#include "data/master/master_attendance.h"
#include "data/master/master_card.h"
#include "data/master/master_quest.h"
#include "data/master/master_season_pass.h"
#include "data/player/event_records.h"
#include "data/player/pass_records.h"
#include "data/player/quest_records.h"
#include "server/calls/guild_routine.h"
#include "server/calls/server_day.h"
#include "server/players/player_store.h"

namespace {

// Takes a pointer to the member that holds the id, so one search serves every kind of record. Null
// entries are passed over.
template <class Record, class Field>
Ref<Record> FindBy(const List<Ref<Record>>& records, Field field, int id) {
  return records.Find([&](const Ref<Record>& record) { return record && std::invoke(field, *record) == id; });
}

constexpr int kDefaultSeasonDays = 28;
constexpr const char* kAttendedNote = "EventAttendanceDays";  // the last day counted, by event

bool IsPeriodic(const std::string& type) { return type == "Daily" || type == "Weekly"; }

// When the period of a daily or weekly quest that is running at `now` began and when it ends.
DateTime PeriodStart(const std::string& type, DateTime now) {
  // Every type but "Weekly" is treated as daily. At 15:00 on the 4th, a daily period began at
  // 00:00 on the 4th and ends at 00:00 on the 5th.
  return type == "Weekly" ? Util::GetStartOfWeek(now).Date() : now.Date();
}
DateTime PeriodEnd(const std::string& type, DateTime now) {
  return PeriodStart(type, now).AddDays(type == "Weekly" ? 7 : 1);
}

// Any time up to and including the first instant of 2000 counts as no date given.
bool IsSet(const ServerDateTime& time) { return time.ToServerTime() > DateTime(2000, 1, 1); }

// The begin belongs to the span and the end does not, so of two events that meet at midnight only
// the later one runs at that moment. A date that is not set leaves its side open.
bool Runs(const ServerDateTime& begin, const ServerDateTime& end, DateTime now) {
  return (!IsSet(begin) || begin.ToServerTime() <= now) && (!IsSet(end) || now < end.ToServerTime());
}

// A quest without a condition takes any deed of its check type. One with a condition needs the
// same text, so a deed with an empty condition does not count for it.
bool Admits(const std::string& wanted, const std::string& actual) {
  return Util::IsNullOrEmptyOrNone(wanted) || wanted == actual;
}

bool Finished(const UserInfo& user, int questID) { return Util::BitArrayContains(user.FinishedQuestHistory, questID); }

// The diary's quests that the master data offers the player now.
bool Offers(const MasterQuest& quest, const UserInfo& user, DateTime now) {
  static const List<std::string> kTypes = {"Daily", "Weekly", "Main", "Sub", "Event"};
  // Counts are compared with Repeat, so a quest with a Repeat of 0 would be complete before it
  // began.
  if (!quest.Enabled || quest.StartType == "None" || !kTypes.Contains(quest.Type) || quest.Repeat <= 0) return false;
  if (!Runs(quest.BeginDate, quest.EndDate, now) || user.Level < quest.ReqLevel) return false;
  if (!quest.PrevQuest.All([&](int id) { return Finished(user, id); })) return false;
  // The history closes a one-time quest for good, while a daily or weekly one is offered again
  // whatever the history says.
  return IsPeriodic(quest.Type) || !Finished(user, quest.ID);
}

// A quest that the server checks and that follows the player's state rather than deeds.
void FollowState(const UserInfo& user, const MasterQuest& master, int64_t& count) {
  if (!master.CheckOnServer) return;
  // Stays at -1 for a check type that does not follow the state, and the count is then left alone.
  int64_t state = -1;
  if (master.CheckType == "Login") state = 1;
  if (master.CheckType == "UserLevel") state = user.Level;
  if (master.CheckType == "CardCount") state = user.allCards.Count();
  if (master.CheckType == "MythCardCount") {
    state = user.allCards.Count([](const Ref<CardInfo>& card) { return card->tier() == MYTH_TIER; });
  }
  // The count never falls and never passes the goal. With a goal of 20 and a count of 12, a player
  // who is down to 9 cards keeps 12, and one who has 25 gets 20.
  if (state >= 0) count = std::max(count, std::min<int64_t>(state, master.Repeat));
}

// The order of the passes matters. The first leaves only quests whose master row exists, which
// lets the later ones use that row without a check, and the last sees quests that were just
// restarted or added.
void KeepDiaryQuests(UserInfo& user, DateTime now) {
  const auto& table = MasterTable::Instance().MasterQuest;
  user.CurQuests.RemoveAll([&](const Ref<UserQuestInfo>& quest) {
    const Ref<MasterQuest> master = quest ? table.GetOr(quest->MasterQuestID) : nullptr;
    if (!master || !master->Enabled || !Runs(master->BeginDate, master->EndDate, now)) return true;
    // A claimed daily or weekly quest has to stay until its period turns. If it were removed, the
    // pass that adds quests would offer it afresh on the same day.
    return !IsPeriodic(master->Type) && quest->Rewarded;  // its history keeps it now
  });
  for (const Ref<UserQuestInfo>& quest : user.CurQuests) {
    const Ref<MasterQuest> master = table.GetOr(quest->MasterQuestID);
    // A daily quest started at 23:50 restarts on a call at 00:05, because its start lies before
    // the new midnight. Its count goes back to 0 whether or not it was claimed.
    if (IsPeriodic(master->Type) && quest->StartedAt.ToServerTime() < PeriodStart(master->Type, now)) {
      quest->Count = 0;
      quest->Rewarded = false;
      quest->StartedAt = ServerDateTime::FromServerTime(now);
      quest->NextStartTime = ServerDateTime::FromServerTime(PeriodEnd(master->Type, now));
    }
  }
  for (const Ref<MasterQuest>& master : table) {
    if (!master || !Offers(*master, user, now)) continue;
    // One entry for each master quest, so a running quest keeps its count.
    if (FindBy(user.CurQuests, &UserQuestInfo::MasterQuestID, master->ID)) continue;
    const auto quest = New<UserQuestInfo>();
    quest->MasterQuestID = master->ID;
    quest->StartedAt = ServerDateTime::FromServerTime(now);
    if (IsPeriodic(master->Type)) quest->NextStartTime = ServerDateTime::FromServerTime(PeriodEnd(master->Type, now));
    user.CurQuests.Add(quest);
  }
  for (const Ref<UserQuestInfo>& quest : user.CurQuests) {
    // A quest that was reset above takes its state again in the same call: a "Login" quest stands
    // at 1 at once.
    if (!quest->Rewarded) FollowState(user, *table.GetOr(quest->MasterQuestID), quest->Count);
  }
}

// Gives the enabled season with the lowest number above the last one, or the lowest of all when
// none is above. With 1, 2 and 4 enabled, 2 is followed by 4, and 4 by 1. The result is null when
// no season is enabled.
Ref<MasterSeasonPass> NextSeason(int lastSeasonNum) {
  Ref<MasterSeasonPass> next;
  Ref<MasterSeasonPass> first;
  for (const Ref<MasterSeasonPass>& season : MasterTable::Instance().MasterSeasonPass) {
    if (!season || !season->Enabled) continue;
    if (!first || season->SeasonNum < first->SeasonNum) first = season;
    if (season->SeasonNum > lastSeasonNum && (!next || season->SeasonNum < next->SeasonNum)) next = season;
  }
  return next ? next : first;  // the seasons come round again
}

// The player must already hold a season pass, as its start date sets when the one-time quests
// open.
void KeepSeasonPassQuests(UserInfo& user, const MasterSeasonPass& season, DateTime now) {
  const SeasonPassInfo& pass = *user.CurSeasonPass;
  user.CurSeasonPassQuests.RemoveAll([&](const Ref<SeasonPassQuestInfo>& quest) {
    return !season.SeasonPassQuestIDs.Contains(quest->MasterSeasonPassQuestID);
  });
  for (const int id : season.SeasonPassQuestIDs) {
    const Ref<MasterSeasonPassQuest> master = FindByID(MasterTable::Instance().MasterSeasonPassQuest, id);
    if (!master || !master->Enabled) continue;
    Ref<SeasonPassQuestInfo> quest =
        FindBy(user.CurSeasonPassQuests, &SeasonPassQuestInfo::MasterSeasonPassQuestID, id);
    const bool periodic = IsPeriodic(master->Type);
    // A quest the player holds is restarted only if it is periodic and its refresh time has come.
    // A one-time quest keeps its count for the whole pass.
    if (quest && !(periodic && IsSet(quest->NextRefreshDate) && quest->NextRefreshDate.ToServerTime() <= now)) continue;
    if (!quest) {
      quest = New<SeasonPassQuestInfo>();
      quest->MasterSeasonPassQuestID = id;
      user.CurSeasonPassQuests.Add(quest);
    }
    quest->Count = 0;
    quest->IsRewarded = false;
    // A one-time quest opens StartDelay days after the pass began: with a pass from the 1st and a
    // delay of 3, at 00:00 on the 4th. It is listed before that, but CountServerQuests passes over
    // it until then.
    const DateTime start = periodic ? now : pass.StartDate.ToServerTime().AddDays(master->StartDelay);
    quest->StartedAt = ServerDateTime::FromServerTime(start);
    if (periodic) quest->NextRefreshDate = ServerDateTime::FromServerTime(PeriodEnd(master->Type, now));
  }
  for (const Ref<SeasonPassQuestInfo>& quest : user.CurSeasonPassQuests) {
    const Ref<MasterSeasonPassQuest> master = quest->GetMasterSeasonPassQuest();
    if (master && !quest->IsRewarded && quest->StartedAt.ToServerTime() <= now)
      FollowState(user, *master, quest->Count);
  }
}

// Replaces the pass when it has no master row, is disabled or has ended, then turns its week, and
// only then renews its quests, which depend on the pass's season and start date.
void KeepSeasonPass(UserInfo& user, DateTime now) {
  if (!user.CurSeasonPass) user.CurSeasonPass = New<SeasonPassInfo>();
  const Ref<MasterSeasonPass> current = user.CurSeasonPass->GetMasterSeasonPass();
  if (!current || !current->Enabled || user.CurSeasonPass->EndDate.ToServerTime() <= now) {
    // Without a current season the search starts below every number, so the player begins with the
    // lowest enabled one.
    const Ref<MasterSeasonPass> season = NextSeason(current ? current->SeasonNum : std::numeric_limits<int>::min());
    const auto pass = New<SeasonPassInfo>();
    if (season) {
      pass->MasterSeasonPassID = season->ID;
      // The points are divided by this to find the step, so it must be at least 1.
      pass->PointPerStep = std::max(MasterTable::Const()->SeasonPassPointPerStep, 1);
      pass->PointLimitInWeek = season->PointLimitInWeek;
      pass->StartDate = ServerDateTime::FromServerTime(now.Date());
      // Both ends lie on midnight. A pass of 28 days taken at 15:00 on the 1st ends at 00:00 on
      // the 29th, so the first day counts in full.
      pass->EndDate = ServerDateTime::FromServerTime(
          now.Date().AddDays(season->Duration > 0 ? season->Duration : kDefaultSeasonDays));
      pass->NextPointLimitResetDate = ServerDateTime::FromServerTime(PeriodEnd("Weekly", now));
    }
    user.CurSeasonPass = pass;
    // Seasons may share quest ids, and a quest left from the old pass would carry its count and
    // claim into the new one.
    user.CurSeasonPassQuests.Clear();
    // The player is left with a blank pass, and the next call looks for a season again. The lines
    // below need a master row and must not be reached without one.
    if (!season) return;
  }
  SeasonPassInfo& pass = *user.CurSeasonPass;
  if (pass.NextPointLimitResetDate.ToServerTime() <= now) {
    pass.EarnPointInWeek = 0;
    // Set from the present week rather than by adding seven days to the old date, so a player who
    // was away for a month is up to date after one reset.
    pass.NextPointLimitResetDate = ServerDateTime::FromServerTime(PeriodEnd("Weekly", now));
  }
  KeepSeasonPassQuests(user, *pass.GetMasterSeasonPass(), now);
}

// Drops the events that are over and adds those that run before it counts, so an event's first day
// counts on the call that adds it.
void KeepAttendances(CloudCall& call) {
  UserInfo& user = *call.user();
  const DateTime now = call.now;
  const auto& table = MasterTable::Instance().MasterEventAttendance;
  user.CurEventAttendanceList.RemoveAll([&](const Ref<EventAttendanceInfo>& record) {
    const Ref<MasterEventAttendance> master = record ? FindByID(table, record->MasterID) : nullptr;
    return !master || !master->Enabled || !Runs(master->BeginDate, master->EndDate, now);
  });
  for (const Ref<MasterEventAttendance>& master : table) {
    if (!master || !master->Enabled || !Runs(master->BeginDate, master->EndDate, now)) continue;
    if (FindBy(user.CurEventAttendanceList, &EventAttendanceInfo::MasterID, master->ID)) continue;
    const auto record = New<EventAttendanceInfo>();
    record->MasterID = master->ID;
    record->EndDate = master->EndDate;
    user.CurEventAttendanceList.Add(record);
  }
  // A day of the event counts once, on the first call of that day.
  Dict attended = call.notes().GetOr(kAttendedNote).IsMap() ? call.notes()[kAttendedNote].AsMap() : Dict();
  bool counted = false;
  for (const Ref<EventAttendanceInfo>& record : user.CurEventAttendanceList) {
    if (!TurnTheDay(attended, ToText(record->MasterID), now)) continue;
    // The passes above leave only records whose master row is found, so the lookup cannot come
    // back null here.
    const int days = FindByID(table, record->MasterID)->Rewards.Count();
    // Days are counted by attendance, so a missed day delays the next reward but loses nothing.
    // With 7 rewards the count stays at 7 from the seventh day on.
    record->AttendanceCnt = std::min(record->AttendanceCnt + 1, days);
    counted = true;
  }
  if (counted) call.notes().Set(kAttendedNote, attended);
}

// Returns the player's own slot by reference, so that KeepDayProgress can put a new event into it.
// Any type other than "JumpingQuest" means the MythQuest slot.
Ref<DayProgressEventInfo>& EventOfType(UserInfo& user, const std::string& type) {
  return type == "JumpingQuest" ? user.JumpingQuest : user.MythQuest;
}

void KeepDayProgress(UserInfo& user, DateTime now) {
  for (const std::string type : {"MythQuest", "JumpingQuest"}) {
    Ref<DayProgressEventInfo>& event = EventOfType(user, type);
    const Ref<MasterDayProgressEvent> master = event ? event->GetMasterEvent() : nullptr;
    // A record that never started is the blank one of a new player.
    if (master && master->Enabled && Runs(master->BeginDate, master->EndDate, now) && IsSet(event->StartDate)) continue;
    // The first row in table order that is enabled, of this type and running wins.
    Ref<MasterDayProgressEvent> next;
    for (const Ref<MasterDayProgressEvent>& row : MasterTable::Instance().MasterDayProgressEvent) {
      if (row && row->Enabled && row->Type == type && Runs(row->BeginDate, row->EndDate, now)) {
        next = row;
        break;
      }
    }
    // With no event to follow, the old record stays as it is.
    if (!next) continue;
    event = New<DayProgressEventInfo>();
    event->MasterEventID = next->ID;
    event->StartDate = ServerDateTime::FromServerTime(now.Date());  // its days turn with the server's
  }
}

// A value may be stored as a number or as text. A missing key and text that is not a number both
// read as 0.
int64_t ProgressOf(const DayProgressEventInfo& event, const std::string& key) {
  const Value value = event.Progress.GetOr(key);
  if (value.IsNone()) return 0;
  return value.IsText() ? Text::TryParseInt(value.AsText()).value_or(0) : value.To<int64_t>();
}

// Takes a plain function pointer, so a lambda given here cannot capture anything.
int64_t SumOf(const List<Ref<CardInfo>>& cards, int64_t (*of)(const CardInfo&)) {
  int64_t sum = 0;
  for (const Ref<CardInfo>& card : cards) sum += of(*card);
  return sum;
}

// What a call does when the player's state shows that it did something.
struct NamedDeed {
  const char* checkType;
  const char* condition;
};
// Keyed by the name of the called function, as QuestWitness::Count receives it. A function that is
// not listed still counts through the measured differences.
const Map<std::string, NamedDeed> kNamedDeeds = {
    {"BuyGacha", {"Summon", "Card"}},
    {"EventGacha", {"Summon", "Card"}},
    {"BuyRuneGacha", {"Summon", "Rune"}},
    {"BuyEquipGacha", {"Summon", "Equipment"}},
    {"BuyShopItemWithCurrency", {"ShopPurchase", ""}},
    {"BuyMileageItem", {"ShopPurchase", ""}},
    {"BuyStoryShopItem", {"ShopPurchase", ""}},
    {"ChargeProduct", {"ShopPurchase", ""}},
    {"ReqTodayChainLoginReward", {"DailyAttendance", ""}},
};

// A summon counts each thing drawn.
int64_t AmountOf(const CloudCall& call, std::string_view checkType) {
  // The first of the two lists that is not empty gives the amount, and they are not added
  // together. A reply with 10 entries under "Cards" counts 10, and one with neither list counts 1.
  if (checkType != "Summon") return 1;
  for (const char* key : {"Cards", "Rewards"}) {
    const Value drawn = call.reply.GetOr(key);
    if (drawn.IsList() && !drawn.AsList().Empty()) return drawn.AsList().Count();
  }
  return 1;
}

}  // namespace

// All four steps judge by call.now, so every list agrees on which day and week it is.
void KeepQuests(CloudCall& call) {
  UserInfo& user = *call.user();
  KeepDiaryQuests(user, call.now);
  KeepSeasonPass(user, call.now);
  KeepAttendances(call);
  KeepDayProgress(user, call.now);
}

namespace {

// A TrGrade of -1 or less adds nothing, and each step above it counts as one more grade. Grade 3
// gives 3 with TrGrade -1, 4 with TrGrade 0 and 6 with TrGrade 2.
int64_t GradesOf(const CardInfo& card) { return int64_t{card.Grade} + std::max(card.TrGrade, -1) + 1; }

}  // namespace

// Must be built before the call changes the player, since Count compares against what is measured
// here. If the player's store can tell the rises itself, nothing more is kept; otherwise each
// card's level and grades are noted by card id.
QuestWitness::QuestWitness(CloudCall& call) : call_(call) {
  before_ = MeasureOf(call, true);
  const Ref<UserInfo> user = call.user();
  if (call.StoredIfOwn(user)) return;
  heldCards_.emplace();
  for (const Ref<CardInfo>& card : user->allCards.Items()) {
    heldCards_->Set(card->ID, {int64_t{card->Level}, GradesOf(*card)});
  }
}

std::pair<int64_t, int64_t> QuestWitness::RisesOfHeldCards() const {
  const Ref<UserInfo> user = call_.user();
  // An empty heldCards_ means that the constructor found the player's store, so the store is asked
  // again here.
  if (!heldCards_) {
    const StoredPlayer::CardTotals rises = call_.StoredIfOwn(user)->RisesSinceSave();
    return {rises.levels, rises.grades};
  }
  std::pair<int64_t, int64_t> rises;
  for (const Ref<CardInfo>& card : user->allCards.Items()) {
    const std::pair<int64_t, int64_t>* was = heldCards_->Find(card->ID);
    if (!was) continue;
    // Held at 0 for each card and not for the sum, so a loss on one card cannot hide a rise on
    // another. One card going from 10 to 15 and another from 20 to 18 give 5 levels, not 3.
    rises.first += std::max<int64_t>(0, card->Level - was->first);
    rises.second += std::max<int64_t>(0, GradesOf(*card) - was->second);
  }
  return rises;
}

QuestWitness::Measure QuestWitness::MeasureOf(CloudCall& call, bool asFound) {
  const Ref<UserInfo> user = call.user();
  // The player's store keeps the sums of the cards with its saves: a call begins with the player as last saved.
  const Ref<StoredPlayer> stored = call.StoredIfOwn(user);
  StoredPlayer::CardTotals cards;
  if (stored) {
    // At the start the sums of the last save are taken, and at the end those of the present cards.
    // Without a store the cards are summed as they stand, so asFound makes no difference there.
    cards = asFound ? stored->SavedCardTotals() : stored->CardTotalsNow();
  } else {
    cards.levels = SumOf(user->allCards, [](const CardInfo& card) { return int64_t{card.Level}; });
    cards.grades = SumOf(user->allCards, GradesOf);
    cards.heroPieces = SumOf(user->allCards, [](const CardInfo& card) { return int64_t{card.HeroPiece}; });
  }
  // Only cards, gold and cash are turned into deeds from here. The other sums let Count notice
  // that a call changed something, such as a summon that drew only runes.
  return {.cards = user->allCards.Count(),
          .levels = cards.levels,
          .grades = cards.grades,
          .heroPieces = cards.heroPieces,
          .gold = user->Gold,
          .cash = user->Cash,
          .items = user->allRunes.Count() + user->allEquipItems.Count()};
}

void QuestWitness::Count(std::string_view function) {
  if (!before_ || !call_.players().Exists(call_.session().account.playerId)) return;  // a deleted account
  const Measure after = MeasureOf(call_, false);
  KeepQuests(call_);  // a deed of a new day counts into that day's quests
  // The deeds that the call noted itself come first, and those found by measuring are added to
  // them.
  List<CountedDeed> deeds = call_.deeds;
  const auto rise = [&](const char* checkType, int64_t from, int64_t to) {
    if (to > from) deeds.Add({.checkType = checkType, .amount = to - from});
  };
  // A card that came in the call is no level raised, nor is a card fed away a level lost.
  const auto [levels, grades] = RisesOfHeldCards();
  rise("CardLevelUp", 0, levels);
  rise("CardGradeUp", 0, grades);
  rise("GainCard", before_->cards, after.cards);
  // Spending is a fall, so the two values are given in reverse: 500 before and 300 after count as
  // 200 used. Only the net change is seen, and a call that ends with more gold than it began with
  // counts none.
  rise("UseGold", after.gold, before_->gold);
  rise("UseCash", after.cash, before_->cash);
  // A call that changed nothing counts for nothing.
  if (after != *before_) {
    if (kNamedDeeds.Contains(std::string(function))) {
      const NamedDeed named = kNamedDeeds[std::string(function)];
      deeds.Add(
          {.checkType = named.checkType, .condition = named.condition, .amount = AmountOf(call_, named.checkType)});
    }
  }
  for (const CountedDeed& deed : deeds) CountServerQuests(call_, deed);
  GuildQuests::Count(call_, deeds);
}

// Adds one deed to the diary quests, the season pass quests and the day events that ask for its
// check type. Only quests marked CheckOnServer take part in the first two.
void CountServerQuests(CloudCall& call, const CountedDeed& deed) {
  if (deed.amount <= 0) return;
  UserInfo& user = *call.user();
  for (const Ref<UserQuestInfo>& quest : user.CurQuests) {
    const Ref<MasterQuest> master = quest->GetMasterQuest();
    if (!master || !master->CheckOnServer || master->CheckType != deed.checkType || quest->Rewarded) continue;
    if (quest->Count >= master->Repeat || !Admits(master->Condition, deed.condition)) continue;
    // Stops at the goal: a count of 8 out of 10 with an amount of 5 becomes 10.
    quest->Count = std::min<int64_t>(quest->Count + deed.amount, master->Repeat);
  }
  // A pass that has ended, or has no master row, takes no more counts, and the loop then runs over
  // an empty list.
  const bool seasonRuns = user.CurSeasonPass && user.CurSeasonPass->GetMasterSeasonPass() &&
                          call.now < user.CurSeasonPass->EndDate.ToServerTime();
  for (const Ref<SeasonPassQuestInfo>& quest :
       seasonRuns ? user.CurSeasonPassQuests : List<Ref<SeasonPassQuestInfo>>()) {
    const Ref<MasterSeasonPassQuest> master = quest->GetMasterSeasonPassQuest();
    if (!master || !master->CheckOnServer || master->CheckType != deed.checkType || quest->IsRewarded) continue;
    if (quest->StartedAt.ToServerTime() > call.now || quest->Count >= master->Repeat) continue;
    if (Admits(master->Condition, deed.condition)) {
      quest->Count = std::min<int64_t>(quest->Count + deed.amount, master->Repeat);
    }
  }
  for (const std::string type : {"MythQuest", "JumpingQuest"}) {
    const Ref<DayProgressEventInfo> event = EventOfType(user, type);
    if (!event || event->Done || !event->GetMasterEvent()) continue;
    Map<std::string, int64_t> goals;  // quests of several days may share a key
    for (const Ref<MasterDayProgressQuest>& quest : event->GetAllQuests()) {
      if (!quest->Type.starts_with("Day") || quest->CheckType != deed.checkType) continue;
      if (!Admits(quest->Condition, deed.condition)) continue;
      // Gathered by key first, so that a deed is added once to a key however many quests share it.
      // The largest goal is kept: for goals of 3 and 5 the key counts up to 5.
      goals.GetOrAdd(quest->Key()) = std::max<int64_t>(goals.GetOr(quest->Key(), 0), quest->Repeat);
    }
    if (goals.Empty()) continue;
    Dict progress = event->Progress;
    for (const auto& [key, goal] : goals) {
      // Progress that is already past the goal is kept, not cut back. With a goal of 5 and an
      // amount of 3, progress of 4 becomes 5, and progress of 7 stays 7.
      progress.Set(key, std::min(ProgressOf(*event, key) + deed.amount, std::max(goal, ProgressOf(*event, key))));
    }
    event->Progress = progress;
  }
}

void TakeReportedQuestCounts(UserInfo& user, const List<Ref<LocalData>>& reported, DateTime now) {
  for (const Ref<LocalData>& entry : reported) {
    const Ref<UserQuestInfo> quest = FindBy(user.CurQuests, &UserQuestInfo::MasterQuestID, entry->Key);
    const Ref<MasterQuest> master = quest ? quest->GetMasterQuest() : nullptr;
    // A quest that the server checks ignores reports, as its count comes from the deeds alone.
    if (!master || master->CheckOnServer || quest->Rewarded || !Runs(master->BeginDate, master->EndDate, now)) continue;
    // A report is a total, not an increase, so sending it twice changes nothing. With a goal of
    // 10, a stored 5 stays 5 on a report of 3 and becomes 10 on a report of 50.
    quest->Count = std::max(quest->Count, std::min<int64_t>(entry->Value, master->Repeat));
  }
}

void TakeReportedSeasonPassCounts(UserInfo& user, const List<Ref<LocalData>>& reported, DateTime now) {
  for (const Ref<LocalData>& entry : reported) {
    const Ref<SeasonPassQuestInfo> quest =
        FindBy(user.CurSeasonPassQuests, &SeasonPassQuestInfo::MasterSeasonPassQuestID, entry->Key);
    const Ref<MasterSeasonPassQuest> master = quest ? quest->GetMasterSeasonPassQuest() : nullptr;
    // Reports for a one-time quest are ignored until its delayed start.
    if (!master || master->CheckOnServer || quest->IsRewarded || quest->StartedAt.ToServerTime() > now) continue;
    quest->Count = std::max(quest->Count, std::min<int64_t>(entry->Value, master->Repeat));
  }
}

void TakeReportedAchievements(UserInfo& user, const List<Ref<LocalData>>& reported) {
  const auto& table = MasterTable::Instance().MasterAchievement;
  for (const Ref<LocalData>& entry : reported) {
    const Ref<MasterAchievement> achievement = FindByID(table, entry->Key);
    if (!achievement) continue;
    // The top step of a chain keeps counting past its goal; every other step stops at it.
    int64_t top = 0;
    for (const Ref<MasterAchievement>& row : table) {
      if (row && row->ConditionType == achievement->ConditionType) top = std::max(top, row->Repeat);
    }
    // Rows with the same ConditionType form a chain. With goals of 10, 50 and 100, the first two
    // stop at 10 and 50, while the third has no limit.
    const int64_t cap = achievement->Repeat >= top ? std::numeric_limits<int64_t>::max() : achievement->Repeat;
    user.SetAchieveProgress(entry->Key, std::max(user.GetAchieveProgress(entry->Key), std::min(entry->Value, cap)));
  }
}

// The player must hold a season pass. Points that are not weekly neither use up the weekly limit
// nor are held back by it.
void AddSeasonPassPoints(UserInfo& user, int points, bool weekly) {
  SeasonPassInfo& pass = *user.CurSeasonPass;
  const Ref<MasterSeasonPass> season = pass.GetMasterSeasonPass();
  if (!season || points <= 0) return;
  if (weekly && pass.PointLimitInWeek >= 0) {
    // Points beyond the week's limit are lost: with a limit of 100 and 90 earned, 30 points add
    // 10. A negative limit means no limit.
    points = std::clamp(pass.PointLimitInWeek - pass.EarnPointInWeek, 0, points);
    pass.EarnPointInWeek += points;
  }
  // Summed in 64 bits and capped, since an int sum could overflow.
  pass.SeasonPassPoint =
      static_cast<int>(std::min<int64_t>(int64_t{pass.SeasonPassPoint} + points, std::numeric_limits<int>::max()));
  int step = pass.SeasonPassPoint / std::max(pass.PointPerStep, 1);
  if (season->LimitStep) step = std::min(step, season->MaxStep);
  // The step never goes back. With 100 points a step, 250 points reach step 2, but a pass already
  // at step 3 stays there.
  pass.SeasonPassStep = std::max(pass.SeasonPassStep, step);
}

// These achievements compare a value read from the player with ConditionValue, and their Repeat is
// 1. All others compare a stored count with Repeat.
bool IsStateAchievement(const MasterAchievement& achievement) {
  static const List<std::string> kStateKinds = {"FriendCount",    "StarCount",     "TrStarCount",
                                                "Level",          "FireCardCount", "WaterCardCount",
                                                "EarthCardCount", "CardCount",     "ChainLogin"};
  return !achievement.Accumulate && achievement.Repeat == 1 && kStateKinds.Contains(achievement.ConditionType);
}

int64_t AchievementGoalOf(const MasterAchievement& achievement) {
  // Must choose by the same test as AchievementProgressOf, or a level would be compared with a
  // goal of 1.
  return IsStateAchievement(achievement) ? achievement.ConditionValue : achievement.Repeat;
}

// For most state kinds the value is read afresh, so it can fall again when cards leave the player.
int64_t AchievementProgressOf(const UserInfo& user, const MasterAchievement& achievement) {
  const int64_t stored = user.GetAchieveProgress(achievement.ID);
  if (!IsStateAchievement(achievement)) return stored;
  const std::string& kind = achievement.ConditionType;
  const auto cards = [&](const std::string& element) {
    return user.allCards.Count([&](const Ref<CardInfo>& card) { return card->GetMasterCard()->Element == element; });
  };
  // A card of Grade 0 counts as one star and one of Grade 4 as five. For "TrStarCount" a TrGrade
  // of -1 counts as none.
  if (kind == "StarCount") return SumOf(user.allCards, [](const CardInfo& card) { return int64_t{card.Grade} + 1; });
  if (kind == "TrStarCount")
    return SumOf(user.allCards, [](const CardInfo& card) { return int64_t{card.TrGrade} + 1; });
  if (kind == "Level") return user.Level;
  if (kind == "FireCardCount") return cards("Fire");
  if (kind == "WaterCardCount") return cards("Water");
  if (kind == "EarthCardCount") return cards("Earth");
  if (kind == "CardCount") return user.allCards.Count();
  // Friends live in the social graph, which the game counts for us: once reached, the goal stays reached.
  const int64_t reached = stored >= 1 ? achievement.ConditionValue : 0;
  // With a goal of 20 and a stored progress of 1, the result is at least 20 even after a broken
  // run of logins. With nothing stored, "ChainLogin" gives the present run and "FriendCount" gives
  // 0.
  return kind == "ChainLogin" ? std::max<int64_t>(reached, user.ChainLogin) : reached;
}
