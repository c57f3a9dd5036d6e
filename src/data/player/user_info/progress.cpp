/*
 * Tells how far the player has come in the game's modes and which of them are open. Star and clear
 * records are lists indexed by id, where a negative entry or a missing one means not done, and
 * hard outposts have records under a key of their own. For outposts the answers build on each
 * other: the clears give the furthest dungeon, that gives its outpost, and the outpost gives the
 * chapter. All methods only read.
 */
#include "data/player/player_support.h"

#include "data/master/outpost_rules.h"

namespace {

// A negative id gives 0, which callers testing for at least 0 take as cleared. A missing list and
// an id past its end both give -1.
int RecordAt(const List<int>* records, int id) {
  if (id < 0) return 0;
  return records ? records->GetOr(id, -1) : -1;
}

List<int> OutpostClears(const UserInfo& user, int hardLevel) {
  const List<int>* clears = user.ModClearRecord->GetRecord(OutpostRules::RecordKey(hardLevel));
  return clears ? *clears : List<int>();
}

Ref<MasterOutpost> OutpostOfDungeon(int dungeonID) {
  return Tables().MasterOutpost[Tables().MasterOutpostDungeon[dungeonID]->OutpostID];
}

// The history is keyed by the boss id as text.
List<int> RaidLevels(const Dict& history, int bossID) {
  const Value* levels = history.Find(std::to_string(bossID));
  return levels && !levels->IsNone() ? levels->To<List<int>>() : List<int>();
}

}  // namespace

int UserInfo::GetModStarRecord(const std::string& mod, int modID) const {
  return RecordAt(ModStarRecord->GetRecord(mod), modID);
}

int UserInfo::GetModClearRecord(const std::string& mod, int modID) const {
  return RecordAt(ModClearRecord->GetRecord(mod), modID);
}

// A null outpost counts as cleared; CheckOpen relies on this when no outpost matches the required
// chapter. Otherwise every dungeon needs at least one star.
bool UserInfo::CheckOutpostClear(const Ref<MasterOutpost>& outpost) const {
  return !outpost || outpost->Dungeons.All([&](int id) { return GetModStarRecord("Outpost", id) >= 1; });
}

// Looks at the last dungeon alone, and at its clear record instead of its stars.
bool UserInfo::IsClearedOutpost(const Ref<MasterOutpost>& outpost, int hardLevel) const {
  return GetModClearRecord(OutpostRules::RecordKey(hardLevel), outpost->Dungeons.Last()) != -1;
}

// Gives 0 both when nothing is cleared and when dungeon 0 is the furthest clear.
int UserInfo::GetLastClearOutpostDungeonID(int hardLevel) const {
  const List<int> clears = OutpostClears(*this, hardLevel);
  const auto& dungeons = Tables().MasterOutpostDungeon;
  int last = 0;
  for (int i = 0; i < clears.Count() && i < dungeons.Count(); ++i) {
    if (clears[i] >= 0 && OutpostOfDungeon(i)->Enabled) last = std::max(last, dungeons[i]->ID);
  }
  return last;
}

// Gives the dungeon after the furthest cleared one in play order, ignoring gaps before it. With an
// order of 0, 1, 2, 3 and clears of 0 and 1 the answer is 2; once 3 is cleared it stays 3.
int UserInfo::GetLastOutpostDungeon(int hardLevel) const {
  const List<int> clears = OutpostClears(*this, hardLevel);
  List<int> playOrder;
  for (const Ref<MasterOutpost>& outpost : Tables().MasterOutpost) {
    if (outpost->Enabled) playOrder.AddRange(outpost->Dungeons);
  }
  if (clears.Empty() || playOrder.Empty()) return 0;
  int lastCleared = playOrder.Count() - 1;
  while (lastCleared >= 0 && clears.GetOr(playOrder[lastCleared], -1) < 0) --lastCleared;
  return playOrder.GetOr(lastCleared + 1, playOrder.Last());
}

int UserInfo::GetLastOutpostID(int hardLevel, bool checkPreHardLevel) const {
  const auto& dungeons = Tables().MasterOutpostDungeon;
  const int reached = dungeons.GetOr(GetLastOutpostDungeon(hardLevel), dungeons.Last())->OutpostID;
  if (hardLevel < 1 || !checkPreHardLevel) return reached;

  // A difficulty goes only as far as the one below it is fully cleared.
  const int easierClear = GetLastClearOutpostDungeonID(hardLevel - 1);
  int allowed = dungeons[easierClear]->OutpostID;
  // An outpost only partly cleared on the easier level does not count. If the furthest easier
  // clear is dungeon 15 and outpost 4 ends at 16, outpost 3 is the limit. Outpost 0 remains the
  // floor.
  if (allowed > 0 && easierClear != Tables().MasterOutpost[allowed]->Dungeons.Last()) --allowed;
  return std::min(allowed, reached);
}

int UserInfo::GetLastClearOutpostChapterNumber() const {
  const Ref<MasterOutpost> outpost = OutpostOfDungeon(GetLastClearOutpostDungeonID(0));
  // A chapter still lacking stars counts as the one before it, down to 0.
  return CheckOutpostClear(outpost) ? outpost->ChapterNumber : std::max(outpost->ChapterNumber - 1, 0);
}

int UserInfo::GetLastOutpostChapterNumber(int hardLevel) const {
  return Tables().MasterOutpost[GetLastOutpostID(hardLevel, true)]->ChapterNumber;
}

// Adds up the chapters over all difficulties, leaving out the current one while it is unfinished:
// chapter 5 cleared on one level and chapter 3 begun on the next give 5 + 2 = 7.
int UserInfo::GetClearChapterCount() const {
  int count = 0;
  for (int hardLevel = 0; hardLevel <= OutpostRules::kHighestHardLevel; ++hardLevel) {
    const Ref<MasterOutpost> outpost = Tables().MasterOutpost[GetLastOutpostID(hardLevel, true)];
    count += outpost->ChapterNumber - (IsClearedOutpost(outpost, hardLevel) ? 0 : 1);
  }
  return count;
}

bool UserInfo::CheckOpen(const std::string& gameMod) const {
  return CheckOpen(FindBy(Tables().OpenCondition, &OpenCondition::GameMod, gameMod));
}

bool UserInfo::CheckOpen(const Ref<OpenCondition>& condition) const {
  // A mode without a row in the table has no condition and is open.
  if (!condition) return true;
  if (!condition->Enabled || Level < condition->ReqLevel) return false;
  const auto chapter = FindRow(Tables().MasterOutpost, [&](const MasterOutpost& outpost) {
    return outpost.Enabled && outpost.ChapterNumber == condition->ChapterNumber;
  });
  if (!CheckOutpostClear(chapter)) return false;
  if (!condition->ReqQuests.All([&](int id) { return CheckBitArray(FinishedQuestHistory, id); })) return false;
  DateTime open, close;
  ClientUtil::GetRealOpenCloseTime(condition, open, close);
  return Util::CheckOpenTime(open, close);
}

// Unlike CheckOpen, a missing condition means false here.
bool UserInfo::UseDefaultTrickPoint() const {
  const auto condition = FindBy(Tables().OpenCondition, &OpenCondition::GameMod, "DefaultTrickPoint");
  if (!condition) return false;
  const auto outpost = FindBy(Tables().MasterOutpost, &MasterOutpost::ChapterNumber, condition->ChapterNumber);
  return outpost && GetModClearRecord("Outpost", outpost->Dungeons.Last()) >= 0;
}

Ref<MasterMastersLab> UserInfo::GetCurrentMastersLab() const {
  const auto& labs = Tables().MasterMastersLab;
  if (ModClearRecord->MastersLab.Empty()) return labs.First();
  // The number of cleared labs serves as the id of the next one: three cleared labs lead to id 3.
  // When no such id exists, the last lab stays current.
  const auto next = FindByID(labs, ModClearRecord->MastersLab.Count([](int record) { return record > 0; }));
  return next ? next : labs.Last();
}

int UserInfo::GetStoryDungeonClearCount(const Ref<MasterStoryDungeon>& dungeon) const {
  const List<int> cleared = GetHistory(StoryDungeonHistory);
  return Tables().MasterStoryDungeonDungeon.Count(
      [&](const auto& part) { return part->DungeonID == dungeon->ID && cleared.Contains(part->ID); });
}

bool UserInfo::IsClearedRaidLevel(int bossID, int level) const {
  // Levels below 1 pass without a record, so a question about the level before the first one
  // succeeds.
  return level < 1 || RaidLevels(RaidClearHistory, bossID).Contains(level);
}

bool UserInfo::IsRewardedRaidLevel(int bossID, int level) const {
  return level < 2 || RaidLevels(RaidClearRewardHistory, bossID).Contains(level);
}

int UserInfo::GetRaidMaxClearLevel(int bossID) const {
  int highest = 0;
  for (const int level : RaidLevels(RaidClearHistory, bossID)) highest = std::max(highest, level);
  return highest;
}

int UserInfo::GetChocoArenaClearCount(int chapterID) const {
  // The counter belongs to the last chapter played; for any other chapter it says nothing.
  return chapterID == LastChocoArenaID ? ChocoArenaClearCount : 0;
}

// Once server time has passed the stored date, the count is read as 0 without being rewritten.
int UserInfo::GetSnowmanEnterCount() const { return GetServerTime() > SnowmanEnterInitDate ? 0 : SnowmanEnterCount; }
