/*
 * Answers whether a quest is to be marked at a place, which may be a whole mode, one entry of it
 * or a single dungeon. The quest's CheckType selects a rule from a table; the rule first compares
 * the mode and then may run a predicate on the quest and the place. Quests about monsters and
 * dropped items go on to the longer IsSuitable overload, which tests their filters and then looks
 * for the monster in the stages. Since -1 stands for "whole mode" or "all dungeons", it has to be
 * ruled out before an ID is used as a table index.
 */
#include "data/master/master_quest.h"

#include "data/master/master_monster_dungeon.h"
#include "data/master/master_outpost.h"
#include "data/master/master_story_dungeon.h"
#include "data/master/monster_drop_info.h"
#include "data/master/record_helpers.h"
#include "data/master/rules_host.h"

// Which places of the world map a quest puts its marker on.

namespace {

constexpr int kAnyID = -1;
constexpr int kRedDragonMonsterID = 441;
constexpr int kTrickTutorialBookID = 8;

// Where the player is looking: a mode, one entry of it, or one dungeon of that entry.
struct QuestPlace {
  // A view into the caller's string, so a place must not outlive the mode name it was made from.
  std::string_view mode;
  int entryID;
  int dungeonID;

  bool IsWholeMode() const { return entryID == kAnyID; }
  bool IsAllDungeons() const { return dungeonID == kAnyID; }
};

bool CoversOutpostDungeon(const QuestPlace& place, int dungeonID) {
  // With all dungeons chosen, entryID indexes the chapter table, so callers deal with the whole
  // mode first.
  return place.IsAllDungeons() ? Tables().MasterOutpost[place.entryID]->Dungeons.Contains(dungeonID)
                               : place.dungeonID == dungeonID;
}

template <class Group, class Dungeon>
bool MonsterLivesIn(const QuestPlace& place, int monsterID, const List<Ref<Group>>& groups,
                    const List<Ref<Dungeon>>& dungeons) {
  const auto livesInDungeon = [&](int dungeonID) {
    // One appearance in one stage is enough.
    return dungeons[dungeonID]->Stage.Any([&](const List<int>& stage) { return stage.Contains(monsterID); });
  };
  if (!place.IsAllDungeons()) return livesInDungeon(place.dungeonID);
  // The whole mode gives false, and testing it first keeps -1 from being used as an index into
  // `groups`.
  return !place.IsWholeMode() && groups[place.entryID]->Dungeons.Any(livesInDungeon);
}

bool PassesModeFilter(const QuestPlace& place, const std::string& mode, const std::string& modeID) {
  if (IsNullOrEmptyOrNone(mode)) return true;
  if (mode != place.mode) return false;
  if (IsNullOrEmptyOrNone(modeID)) return true;
  // For a chapter of the outposts the filter's ID is read as a dungeon ID: the chapter passes if
  // it contains that dungeon.
  if (place.mode == "Outpost" && place.IsAllDungeons() && !place.IsWholeMode())
    return CoversOutpostDungeon(place, Text::ParseInt(modeID));
  return modeID == std::to_string(place.entryID);
}

// `filter` is a monster condition or a drop rule.
template <class Filter>
bool HuntSuits(int monsterID, const Filter& filter, const QuestPlace& place) {
  // The filter types share no base for these fields, so the template relies on their having the
  // same member names.
  return MasterQuest::IsSuitable(monsterID, filter.ChapterNumber, filter.MonsterDungeonID, filter.GameMod, filter.ModID,
                                 std::string(place.mode), place.entryID, place.dungeonID);
}

bool MonsterQuestSuits(const MasterQuest& quest, const QuestPlace& place) {
  const auto filter = quest.GetMonsterCondition();
  return HuntSuits(filter->MasterMonsterID, *filter, place);
}

bool ItemQuestSuits(const MasterQuest& quest, const QuestPlace& place) {
  if (!quest.DropInfo) return false;  // a quest item that no monster drops can be sought nowhere
  const MaterMonsterDropInfo& drop = *quest.DropInfo;
  const auto suits = [&](int monsterID) { return HuntSuits(monsterID, drop, place); };
  // MonsterID is tried even when the list has matched nothing. Left at its default of -1 it means
  // any monster, which lets a rule that names just a chapter mark that chapter.
  return drop.MonsterIDs.Any(suits) || suits(drop.MonsterID);
}

bool LegendArenaQuestSuits(const MasterQuest&, const QuestPlace& place) {
  // Two modes suit, so the rule leaves its mode empty and the comparison is made here.
  return place.mode == "LegendArena" || place.mode == "Arena";
}

// A quest for any outpost battle marks the mode as a whole and none of its chapters or dungeons.
bool WholeModeSuits(const MasterQuest&, const QuestPlace& place) { return place.IsWholeMode(); }

bool ArenaGradeSuits(const MasterQuest& quest, const QuestPlace& place) {
  return place.IsWholeMode() || place.entryID == Text::ParseInt(quest.Condition);
}

bool TrickTutorialSuits(const MasterQuest&, const QuestPlace& place) {
  return place.IsWholeMode() || place.entryID == kTrickTutorialBookID;
}

bool ClaimRewardSuits(const MasterQuest& quest, const QuestPlace&) { return quest.Condition == "CardPiece"; }

bool StoryBattleSuits(const MasterQuest& quest, const QuestPlace& place) {
  const auto isTarget = [&](const MasterStoryDungeonDungeon& battle) {
    return std::to_string(battle.ID) == quest.Condition;
  };
  // The condition must name an existing battle, because the row found is dereferenced. The place
  // matches by the story dungeon that contains the battle, not by the battle's own ID.
  return place.IsWholeMode() || place.entryID == FindRow(Tables().MasterStoryDungeonDungeon, isTarget)->DungeonID;
}

bool ChapterSuits(const MasterQuest& quest, const QuestPlace& place) {
  // The condition holds a chapter number, which is turned into the chapter's row ID before it is
  // compared with the place.
  return place.IsWholeMode() || place.entryID == MasterOutpost::FindChapter(Text::ParseInt(quest.Condition))->ID;
}

bool WholeChapterSuits(const MasterQuest& quest, const QuestPlace& place) {
  // The chapter is marked as a whole; a place that names one of its dungeons is refused.
  return place.IsWholeMode() || (place.IsAllDungeons() && ChapterSuits(quest, place));
}

bool OutpostDungeonSuits(const MasterQuest& quest, const QuestPlace& place) {
  return place.IsWholeMode() || CoversOutpostDungeon(place, Text::ParseInt(quest.Condition));
}

// For the check types "Hard<level>_OutpostClear_DungeonID".
bool HardDungeonSuits(const MasterQuest& quest, const QuestPlace& place) {
  constexpr std::string_view kPrefix = "Hard";
  constexpr std::string_view kSuffix = "_OutpostClear_DungeonID";
  // This predicate is also the fallback for check types that the table lacks, so it must turn away
  // names of another shape before parsing a level.
  if (!quest.CheckType.starts_with(kPrefix) || !quest.CheckType.ends_with(kSuffix)) return false;
  // "Hard2_OutpostClear_DungeonID" loses its prefix and suffix and leaves "2".
  const int hardLevel = Text::ParseInt(Text::Replace(Text::Replace(quest.CheckType, kPrefix, ""), kSuffix, ""));
  // Outside "Outpost", level 2 suits the mode "HardOutpost2" at whatever entry or dungeon.
  if (place.mode != "Outpost") return place.mode == Format("HardOutpost{0}", hardLevel);
  if (place.IsWholeMode()) return true;
  // Within the outposts the marker depends on the level selected on the screen: a level 2 quest
  // shows at levels 2 and 3 but not at 1.
  return RulesHost::Get().SelectedOutpostHardLevel() >= hardLevel && OutpostDungeonSuits(quest, place);
}

struct RelevanceRule {
  std::string_view mode;                                           // empty leaves it to `suits`
  bool (*suits)(const MasterQuest&, const QuestPlace&) = nullptr;  // null for anywhere in the mode
};

// The table is built on the first call and then reused. A rule with a mode alone suits all of that
// mode's places; one with a predicate alone must check the mode itself.
const Map<std::string, RelevanceRule>& RelevanceRules() {
  static const Map<std::string, RelevanceRule> rules = {
      {"LegendArenaEnd", {"", LegendArenaQuestSuits}},
      {"LegendArenaClear", {"", LegendArenaQuestSuits}},
      {"ArenaEnd", {"Arena"}},
      {"ArenaClear", {"Arena"}},
      {"ArenaClear_ArenaGradeID", {"Arena", ArenaGradeSuits}},
      {"MastersLabClear", {"MastersLab"}},
      {"MastersLabEnd", {"MastersLab"}},
      {"PvPWin", {"PvP"}},
      {"MakePvPArenaDeck", {"PvPArena"}},
      {"PvPArenaWin", {"PvPArena"}},
      {"RedDragonEnd", {"RedDragon"}},
      {"MonsterDungeonClear", {"MonsterDungeon"}},
      {"MonsterDungeonEnd", {"MonsterDungeon"}},
      {"MineEnd", {"Mine"}},
      {"KillRegenMonster", {"Mine"}},
      {"RegenMonster_DropItem", {"Mine"}},
      {"TrialTowerEnd", {"TrialTower"}},
      {"SummonRaidBoss", {"Raid"}},
      {"RaidEnd", {"Raid"}},
      {"OutpostClear", {"Outpost", WholeModeSuits}},
      {"OutpostEnd", {"Outpost", WholeModeSuits}},
      {"HardOutpostClear", {"Outpost", WholeModeSuits}},
      {"TrickTutorial", {"StoryDungeon", TrickTutorialSuits}},
      {"ClaimReward", {"MonsterDungeon", ClaimRewardSuits}},
      {"StoryDungeonEnd", {"StoryDungeon", StoryBattleSuits}},
      {"ChapterCleared", {"Outpost", WholeChapterSuits}},
      {"OutpostClear_ChapterID", {"Outpost", ChapterSuits}},
      {"OutpostClear_DungeonID", {"Outpost", OutpostDungeonSuits}},
      {"KillMonster", {"", MonsterQuestSuits}},
      {"AttackMonster", {"", MonsterQuestSuits}},
      {"TakeQuestItem", {"", ItemQuestSuits}},
  };
  return rules;
}

}  // namespace

bool MasterQuest::IsSuitable(const std::string& gameMod, int modID, int dungeonID) const {
  // The rule is held by value because the fallback passed to GetOr is a temporary.
  const RelevanceRule rule = RelevanceRules().GetOr(CheckType, {"", HardDungeonSuits});
  if (!rule.mode.empty() && rule.mode != gameMod) return false;
  return !rule.suits || rule.suits(*this, {gameMod, modID, dungeonID});
}

// The filters run from the broadest to the narrowest, and the order matters: several tests return
// early for a whole mode, which keeps -1 from reaching the table lookups below. For a filter of
// chapter 3 and any monster, the outposts as a whole and chapter 3 suit, chapter 4 does not, and a
// dungeon of chapter 3 goes on to the mode filter.
bool MasterQuest::IsSuitable(int checkMonsterID, int checkChapterNumber, int checkMonsterDungeonID,
                             const std::string& checkGameMod, const std::string& checkModID, const std::string& gameMod,
                             int modID, int dungeonID) {
  const QuestPlace place{gameMod, modID, dungeonID};
  const bool inOutposts = gameMod == "Outpost";
  const bool inMonsterDungeons = gameMod == "MonsterDungeon";

  // This monster is tied to its own mode, so the other filters are not consulted for it.
  if (checkMonsterID == kRedDragonMonsterID) return gameMod == "RedDragon";
  if (inOutposts && checkGameMod == gameMod && place.IsWholeMode()) return true;

  if (checkChapterNumber != kAnyID) {
    if (!inOutposts) return false;
    if (place.IsWholeMode()) return true;
    // The whole mode has returned above, so modID is a chapter's row ID here.
    if (Tables().MasterOutpost[modID]->ChapterNumber != checkChapterNumber) return false;
    if (place.IsAllDungeons()) return true;
  }
  if (checkMonsterDungeonID != kAnyID) {
    if (!inMonsterDungeons) return false;
    if (!place.IsWholeMode()) {
      if (modID != checkMonsterDungeonID) return false;
      if (place.IsAllDungeons()) return true;
    }
  }
  if (!PassesModeFilter(place, checkGameMod, checkModID)) return false;

  // Any monster will do. Getting here with a chapter means that this is one of that chapter's dungeons.
  if (checkMonsterID == kAnyID) return checkChapterNumber != kAnyID;

  // Outposts and monster dungeons are the two modes whose stages are searched; a named monster
  // reaching this point in another mode gives false.
  if (inOutposts) return MonsterLivesIn(place, checkMonsterID, Tables().MasterOutpost, Tables().MasterOutpostDungeon);
  return inMonsterDungeons &&
         MonsterLivesIn(place, checkMonsterID, Tables().MasterMonsterDungeon, Tables().MasterMonsterDungeonDungeon);
}
