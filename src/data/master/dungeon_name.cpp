/*
 * Turns a mode's key and its IDs, given as text, into a name for display. Modes whose name depends
 * on the mode and one number go through a table of functions; the others, which need a key prefix,
 * the sub ID or the event ID, are handled by the chain of checks in GetDungeonName. A mode that
 * matches nothing gets a fixed fallback text.
 */
#include "data/master/dungeon_name.h"

#include "core/client_util.h"
#include "data/master/master_records.h"

using ClientUtil::GetLocalStr;

namespace {

MasterTable& Tables() { return MasterTable::Instance(); }

// The lambdas capture nothing, so they convert to plain function pointers, and they touch the
// master tables only when called: building this map at start-up needs no loaded data. Modes with a
// fixed title ignore the number.
const Map<std::string, std::string (*)(int)> kNamesByID = {
    {"Outpost", [](int id) { return Tables().MasterOutpostDungeon[id]->GetDungeonName(); }},
    {"StoryDungeon", [](int id) { return Tables().MasterStoryDungeonDungeon[id]->GetDungeonName(); }},
    {"MonsterDungeon", [](int id) { return Tables().MasterMonsterDungeonDungeon[id]->GetDungeonName(); }},
    {"Raid", [](int) { return GetLocalStr("LABEL_RAID_DUNGEON"); }},
    {"TrialTower", [](int) { return GetLocalStr("TITLE_TRIAL_TOWER"); }},
    {"RedDragon", [](int) { return GetLocalStr("ChapterName91"); }},
    {"Rank", [](int id) { return Tables().MasterRank[id]->GetName(); }},
    {"MastersLab", [](int id) { return Tables().MasterMastersLab[id]->GetName(); }},
    {"TrainingDungeon", [](int id) { return Tables().MasterTrainingDungeon[id]->GetName(); }},
    {"IntroBattle", [](int id) { return Tables().MasterTrainingDungeon[id]->GetName(); }},
    {"LegendArena", [](int id) { return Tables().MasterLegendArena[id]->GetName(); }},
    {"Arena", [](int id) { return Tables().MasterArena[id]->GetName(); }},
    {"DungeonEventDungeon", [](int id) { return Tables().MasterDungeonEventDungeon[id]->GetName(); }},
    {"Mine", [](int id) { return Tables().MasterMine[id]->GetName(); }},
    {"SkinPreview", [](int id) { return GetLocalStr("SKIN_NAME", false, Tables().UISkin[id]->GetName()); }},
    {"SkinSetPreview", [](int id) { return GetLocalStr("SKIN_SET_NAME", false, Tables().UISkin[id]->GetName()); }},
    {"CardBackPreview", [](int id) { return GetLocalStr("CARD_BACK", false, Tables().MasterCardBack[id]->GetName()); }},
    {"AbyssCrackDungeon", [](int) { return GetLocalStr("TITLE_ABYSSCRACK"); }},
    {"AbyssCrackBossDungeon", [](int) { return GetLocalStr("TITLE_ABYSSCRACK"); }},
};

// The dungeon is the one whose number reads as the given text; a dungeon without monsters has no name to give.
std::string ToughestMonsterName(const std::string& dungeonID) {
  // Comparing as text avoids parsing, but the match is exact: "07" does not find dungeon 7.
  const auto dungeon = FindRow(Tables().MasterOutpostDungeon,
                               [&](const MasterOutpostDungeon& row) { return ToText(row.ID) == dungeonID; });
  if (!dungeon) return "";
  List<Ref<MasterMonster>> monsters = dungeon->GetMonsterList();
  if (monsters.Count() == 0) return "";
  // Toughest means the most HP gained per level, not the most HP at the monsters' actual levels.
  monsters.SortByDescending([](const Ref<MasterMonster>& monster) { return monster->HPPerLevel; });
  return monsters.First()->GetName();
}

}  // namespace

std::string GetDungeonName(const std::string& mod, const std::string& modID, const std::string& subID, int eventID) {
  // Text that is no number becomes -1. That does no harm to modes that ignore the ID, but the ones
  // that look up a row need a real one.
  const int id = Text::TryParseInt(modID).value_or(-1);
  if (kNamesByID.Contains(mod)) return kNamesByID[mod](id);
  // Covers a family of modes: whatever follows the prefix becomes the end of the label's key, so
  // each new variant needs a matching text.
  if (constexpr std::string_view prefix = "GuildBattle"; mod.starts_with(prefix)) {
    return GetLocalStr("Label_GuildBattle_" + mod.substr(prefix.size()), false,
                       RequireByID(Tables().MasterGuildBattleTile, id)->GetName());
  }
  if (mod == "CorridorDungeon") return Format("{0}({1}km)", GetLocalStr("TITLE_CORRIDOR_DUNGEON"), subID);
  if (mod == "InvasionNormalBattle") return GetLocalStr("TITLE_FORM_INVASION", false, ToughestMonsterName(subID));
  if (mod == "InvasionBossBattle") {
    const auto invasion = FindByID(Tables().MasterInvasion, eventID);
    // An unknown invasion still gets its title, with an empty boss name.
    return GetLocalStr("TITLE_FORM_INVASION", false,
                       invasion ? Tables().MasterMonster[invasion->BossID]->GetName() : "");
  }
  return "Unknown Mod";
}
