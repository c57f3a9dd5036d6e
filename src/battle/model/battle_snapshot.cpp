/*
 * Answers questions about one battle's state and makes the small changes that must keep its parts
 * in step. The zones hold only ids, so whatever concerns a card goes through the player's card
 * list first. Random draws come from one generator held in the state, which makes their number and
 * order part of the battle's outcome. Kills are logged by turn and, within a turn, by sheet: a
 * sheet is opened for a card, then its kills are added, and the queries read the sheets back.
 * Copying, digesting and comparing walk the whole object graph but stop at master rows.
 */
#include "battle/model/battle_snapshot.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/simple_rng.h"
#include "battle/model/warm_lines.h"
#include "battle/rules/components/extra_component.h"
#include "battle/rules/monsters/monster_drop.h"
#include "battle/rules/monsters/monster_info.h"
#include "core/math_util.h"
#include "data/master/general_reward.h"
#include "data/master/master_outpost.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"

namespace {

using KillLogInner = BattleSnapShot::KillLog::KillLogInner;

// Master rows never change, so copies and digests stop at them.
const ClassInfo* MasterRows() { return &ClassOf<MasterData>(); }

// An id that no card has gives an empty reference. A destroyed card can still be found, because it
// stays in the player's list until RemoveDestroyedCards runs, so both tests are needed.
bool CanJoinZone(const Ref<CardInfoInBattle>& card) { return card && !card->Destroyed; }

// Decides which taken items are counted together. A RandomCard of value 5 becomes "RandomCard5", a
// type that is not addable with Extra 7 gets the 7 appended, and with Extra -1 it keeps the bare
// type. Addable types other than those named here share one key whatever their Extra.
std::string TakenItemKey(const GeneralReward& reward) {
  const std::string& type = reward.RewardType;
  if (type == "RandomCard" || type == "CustomEvent") return type + std::to_string(reward.RewardValue);
  const bool byExtra = type == "DungeonEventToken" || (!reward.IsAddableType() && reward.Extra != -1);
  return byExtra ? type + std::to_string(reward.Extra) : type;
}

}  // namespace

// The members hide the types of the same name, hence the word struct inside New. Both objects
// exist from the start; GetUseSwapChanceUseage, for one, reads DungeonInfo without a check.
BattleSnapShot::BattleSnapShot()
    : DungeonInfo(New<struct DungeonInfo>()), DeckOverideInfo(New<struct DeckOverideInfo>()) {}

Ref<BattleSnapShot> BattleSnapShot::PreviewCopy() const {
  return CopyGraph(*this, MasterRows()).Cast<BattleSnapShot>();
}

uint64_t BattleSnapShot::Digest() const { return DigestOf(*this, MasterRows()); }

std::string BattleSnapShot::FirstDifference(const Ref<BattleSnapShot>& other) const {
  // The leading :: picks the free function, which this member would otherwise hide. The other
  // state must not be empty.
  return ::FirstDifference(*this, *other, MasterRows()).value_or("");
}

BattleSnapShot::eState BattleSnapShot::GetState() const {
  // The end of the battle wins over a popup that is still open.
  if (IsOver) return eState::GameOver;
  return currentPopupBox ? eState::PopupWaiting : eState::Idle;
}

int BattleSnapShot::GetIntModID() const { return Text::TryParseInt(ModID).value_or(-1); }

int BattleSnapShot::GetIntSubID() const { return Text::TryParseInt(SubID).value_or(-1); }

List<std::string> BattleSnapShot::MakeDungeonParam() const {
  List<std::string> params;
  if (Mod == "Outpost") {
    const MasterTable& tables = MasterTable::Instance();
    // For an outpost battle ModID is the id of a dungeon row, and the chapter is reached through
    // that row's outpost.
    const int outpostID = tables.MasterOutpostDungeon[GetIntModID()]->OutpostID;
    params.Add(Format("ChapterNumber:{0}", tables.MasterOutpost[outpostID]->ChapterNumber));
  }
  params.Add("GameMod:" + Mod + "/" + ModID);
  return params;
}

void BattleSnapShot::AddLimitSkillGroups(const List<List<int>>& groups, const List<int>& counts) {
  for (int i = 0; i < groups.Count() && i < counts.Count(); ++i) {
    LimitSkillGroups.Add(New<LimitSkillGroup>(groups[i], counts[i]));
  }
}

void BattleSnapShot::InitRandomState(int newSeed) {
  random = New<SimpleRNG>();
  // A negative seed wraps around, so -1 starts the generator at 4294967295, while the field below
  // keeps the number as it was given.
  random->SetSeed(static_cast<uint32_t>(newSeed));
  seed = newSeed;
}

int BattleSnapShot::RandomRange(int min, int max) { return Util::RandomRange(random, min, max); }

double BattleSnapShot::RandomValue() { return Util::RandomValue(random); }

// Gives each candidate a random key, sorts by key and takes the first ones. For 3 to 6 the
// candidates are 3, 4 and 5; with the keys 5, 3 and 4 a count of 2 returns 4 and 5. Equal bounds
// give an empty list without a draw.
List<int> BattleSnapShot::RandomRangeDiffNums(int min, int max, int count) {
  if (max < min) throw ArgumentError(Format("cannot draw from the range {0} to {1}", min, max));
  struct Candidate {
    int value;
    int key;
  };
  List<Candidate> candidates;
  // The keys come from the same range as the values, so two candidates can draw the same key.
  for (int value = min; value < max; ++value) candidates.Add({value, RandomRange(min, max)});
  candidates.SortBy(&Candidate::key);
  return candidates.Take(count).Select(&Candidate::value);
}

// Works in place with one draw for each entry, so the length of the list alone decides how far the
// generator moves.
void BattleSnapShot::ShuffleList(List<int>& cardIDs) {
  // Swapping with any position is slightly biased, but replays count on these draws.
  for (int i = 0; i < cardIDs.Count(); ++i) std::swap(cardIDs[i], cardIDs[RandomRange(0, cardIDs.Count())]);
}

Ref<CardInfoInBattle> BattleSnapShot::GetBCB(int cardID) const { return User->FindCard(cardID); }

List<int> BattleSnapShot::GetAllCardIDList() const {
  List<int> ids;
  for (const List<int>* zone : {&field, &hand, &deck, &used}) ids.AddRange(*zone);
  ids.Add(myth);
  // Empty slots of the field and the hand, and a missing myth, are stored as EMPTY_ID. A field of
  // 4, -99, 7 with 9 in the hand and nothing elsewhere gives 4, 7, 9.
  std::erase(ids.Items(), EMPTY_ID);
  return ids;
}

// Skills that last until the card is used end here, before it joins the pile. The id is not taken
// out of the zone it came from; that is left to the caller.
void BattleSnapShot::AddUsed(int cardID) {
  const Ref<CardInfoInBattle> card = GetBCB(cardID);
  if (!CanJoinZone(card)) return;
  card->skills->RemoveAll([](const Ref<Skill>& skill) { return skill->untilUsed; });
  card->RemoveSkillsRemovedWhenUsed();
  used.Add(cardID);
}

void BattleSnapShot::AddDeck(int cardID) { InsertDeck(deck.Count(), cardID); }

void BattleSnapShot::InsertDeck(int index, int cardID) {
  if (CanJoinZone(GetBCB(cardID))) deck.Insert(index, cardID);
}

void BattleSnapShot::RemoveDeck(int cardID) {
  deck.Remove(cardID);
  // Flipped cards are kept by id in a second list, which would otherwise go on naming a card that
  // has left the deck.
  deckFlipped.Remove(cardID);
}

int BattleSnapShot::GetUseSwapChanceUseage() const {
  return baseUseSwapChanceCnt +
         ToInt32(SumParam2(DungeonInfo->ExtraComponents, ComponentType::IncreaseUseageSwapChance));
}

bool BattleSnapShot::CanUseSwapChance() const { return User->CurrentSwapChance - GetUseSwapChanceUseage() >= 0; }

double BattleSnapShot::GetCardSkillTurnRatio() const {
  // Buffs are added to the ratio, not multiplied: 1.0 with buffs of 0.2 and 0.3 gives 1.5.
  return CardSkillTurnRatio + User->SumOfBuffs(BuffType::IncreaseCardSkillTurnRatio);
}

double BattleSnapShot::currentMultiplier() const { return GameMaster::GetMultiplier(combos); }

double BattleSnapShot::GetMultiplierExceptSomething(std::string_view fieldName, int value) const {
  List<int> excluded = {value};
  // A skill's sub-skills make combinations under their own ids, so they are left out together with
  // it.
  if (fieldName == "SkillID") excluded.AddRange(MasterTable::Instance().MasterSkill[value]->SubSkillIDs);
  return GameMaster::GetMultiplier(combos.Where([&](const Ref<CardCombinationInfo>& combo) {
    return !excluded.Contains(GetField(*combo, fieldName).As<int>());
  }));
}

Map<std::string, int> BattleSnapShot::GetTakenItemDictionary(bool onlyQuestItems) const {
  Map<std::string, int> counts;
  for (const auto& item : takenItems) {
    if (onlyQuestItems && !item->IsQuestItem) continue;
    const GeneralReward& reward = *item->Reward;
    // Addable rewards sum their amounts, others count pieces: two addable ones of 30 and 20 give
    // 50, two others with the same key give 2.
    counts.GetOrAdd(TakenItemKey(reward)) += reward.IsAddableType() ? reward.RewardValue : 1;
  }
  return counts;
}

void BattleSnapShot::KillLog::AddKillLog(int cardID, int monsterID) {
  // Only the newest sheet takes kills, so AddNewSheet must have been called for this card last; a
  // kill by another card is dropped.
  if (!logs.Empty() && logs.Last()->cardId == cardID) logs.Last()->monsterIds.Add(monsterID);
}

void BattleSnapShot::AddNewSheet(int cardID) {
  if (killLog.Empty()) return;  // the arenas shuffle, and so fire skills, before the first turn
  auto sheet = New<KillLogInner>();
  sheet->cardId = cardID;
  killLog.Last()->logs.Add(sheet);
}

// Needs a turn entry in the kill log.
void BattleSnapShot::AddKillLog(int cardID, int monsterID) { killLog.Last()->AddKillLog(cardID, monsterID); }

List<int> BattleSnapShot::GetLastKillMonIds(int cardID, bool allTime) const {
  for (int i = killLog.Count() - 1; i >= 0; --i) {
    const auto sheet = killLog[i]->logs.FindLast([&](const Ref<KillLogInner>& log) { return log->cardId == cardID; });
    // The newest sheet decides even when it is empty: a card that killed on its first attack and
    // not on its second has no last kills.
    if (sheet) return sheet->monsterIds;
    if (!allTime) break;
  }
  return {};
}

int BattleSnapShot::GetLastKillMonId(int cardID, bool allTime) const {
  const List<int> killed = GetLastKillMonIds(cardID, allTime);
  return killed.Empty() ? -1 : killed.Last();
}

List<int> BattleSnapShot::GetKillMonIdsInTurn(int cardID) const {
  List<int> killed;
  if (killLog.Empty()) return killed;
  for (const auto& sheet : killLog.Last()->logs) {
    // A card that attacked several times has several sheets in the turn, and all of them count
    // here.
    if (sheet->cardId == cardID) killed.AddRange(sheet->monsterIds);
  }
  return killed;
}

int BattleSnapShot::GetKillerCard(int monsterID) const {
  // Searches from the oldest turn, so the first card logged with this monster is the answer.
  for (const auto& turnLog : killLog) {
    for (const auto& sheet : turnLog->logs) {
      if (sheet->monsterIds.Contains(monsterID)) return sheet->cardId;
    }
  }
  return EMPTY_ID;
}

std::string LastStatusStat::MakeDiffStr(const Ref<LastStatusStat>& other, const std::string& thisTag,
                                        const std::string& otherTag) const {
  static constexpr std::pair<const char*, double LastStatusStat::*> kTotals[] = {
      {"MaxHP", &LastStatusStat::maxHP},
      {"SumOfCardAtk", &LastStatusStat::sumOfCardAtk},
      {"SumOfCardRcv", &LastStatusStat::sumOfCardRcv},
      {"SumOfCardHth", &LastStatusStat::sumOfCardHth},
  };
  std::string lines;
  for (const auto& [label, total] : kTotals) {
    const double mine = this->*total;
    const double theirs = (*other).*total;
    // The totals are compared exactly, without a tolerance. Each difference starts with a line
    // break, so the result can be appended to a heading.
    if (mine != theirs) lines += Format("\n{0} : {1} {2}, {3} {4}", label, thisTag, mine, otherTag, theirs);
  }
  return lines;
}

namespace {

template <class T>
void WarmEach(const List<Ref<T>>& records) {
  // The slots hold the pointers that the loop reads, so they are asked for before the records.
  WarmLines::AskForItems(records.Items());
  for (const auto& record : records.Items()) WarmLines::AskFor(static_cast<const T*>(record.Target()));
}

}  // namespace

void BattleSnapShot::Warm() const {
  WarmLines::AskFor(this);
  for (const List<int>* zone : {&field, &hand, &used, &deck}) WarmLines::AskForItems(zone->Items());
  if (User) {
    User->Warm();
    User->WarmCards(field);
    User->WarmCards(hand);
  }
  if (!DungeonInfo) return;
  WarmLines::AskFor(DungeonInfo.Get());
  WarmEach(DungeonInfo->ExtraComponents);
  const auto stage = DungeonInfo->GetCurrentStage();
  if (!stage) return;
  WarmLines::AskFor(stage.Get());
  WarmEach(stage->ExtraComponents);
  // The monsters' own lists are left to the move: reaching them would wait for the monsters.
  WarmEach(stage->Monsters);
}
