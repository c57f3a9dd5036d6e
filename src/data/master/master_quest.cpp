/*
 * Builds the texts that describe quests and decides whether a quest is finished, matches a monster
 * or is due a toast. A description starts as a text key: CheckType picks the function that reads
 * Condition or DropInfo, the arguments it returns fill the localized format, and the quest's level
 * tag is replaced last. Condition has no form of its own, so a CheckType must be paired with the
 * function that parses what its rows hold. Day-progress quests format their texts separately but
 * share the toast rule and the chapter names.
 */
#include "data/master/master_quest.h"

#include "data/master/gacha_shop_price.h"
#include "data/master/master_arena.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_monster.h"
#include "data/master/master_outpost.h"
#include "data/master/monster_drop_info.h"
#include "data/master/record_helpers.h"
#include "data/master/rules_host.h"
#include "data/player/user_info.h"

namespace {

// What a quest's text can quote, in the order of its placeholders.
using QuestTextArguments = std::vector<Value>;

std::string QuestChapterName(int chapterNumber) {
  const auto outpost = MasterOutpost::FindChapter(chapterNumber);
  return outpost ? outpost->GetName() : "아직 추가되지 않은 던전";  // its own words, in every language
}

std::string QuestElementName(const std::string& element) {
  return IsNullOrEmptyOrNone(element) ? "None" : GetLocalStr("SCNDT_" + element);
}

// `filter` is a monster condition or a drop rule.
template <class Filter>
QuestTextArguments HuntArguments(int repeat, const List<int>& monsterIDs, const Filter& filter) {
  const auto names = monsterIDs.Select([](int id) { return Tables().MasterMonster[id]->GetName(); });
  // Position decides which placeholder a value fills, so these seven keep their order and a
  // further value goes at the end, as ItemQuestArguments does with the reward type.
  return {repeat,
          names.Empty() ? "All" : Text::Join(names, ", "),
          filter.ChapterNumber,
          filter.ChapterNumber == -1 ? "All" : QuestChapterName(filter.ChapterNumber),
          MasterQuest::GetModName(filter.GameMod, filter.ModID),
          QuestElementName(filter.CardAtb),
          QuestElementName(filter.MonsterAtb)};
}

QuestTextArguments MonsterQuestArguments(const MasterQuest& quest) {
  const auto filter = quest.GetMonsterCondition();
  List<int> monsterIDs;
  // With -1 the list stays empty, and HuntArguments then shows "All" in place of monster names.
  if (filter->MasterMonsterID != -1) monsterIDs.Add(filter->MasterMonsterID);
  return HuntArguments(quest.Repeat, monsterIDs, *filter);
}

QuestTextArguments ItemQuestArguments(const MasterQuest& quest) {
  // The filter comes from DropInfo and not from Condition, so a quest that gets here must have
  // DropInfo set.
  const MaterMonsterDropInfo& drop = *quest.DropInfo;
  List<int> monsterIDs = drop.MonsterIDs;
  if (drop.MonsterID != -1) monsterIDs.Add(drop.MonsterID);
  QuestTextArguments arguments = HuntArguments(quest.Repeat, monsterIDs, drop);
  arguments.emplace_back(GetLocalStr(drop.RewardType));
  return arguments;
}

QuestTextArguments ChapterQuestArguments(const MasterQuest& quest) {
  // Condition is the chapter number as text: "3" gives the target count, 3 and the name of chapter
  // 3.
  const int chapterNumber = Text::ParseInt(quest.Condition);
  return {quest.Repeat, chapterNumber, QuestChapterName(chapterNumber)};
}

QuestTextArguments KeyedQuestArguments(const MasterQuest& quest) {
  return {quest.Repeat, GetLocalStr(quest.Condition)};
}

// For a condition that is the ID of a row of `table`.
template <auto table>
QuestTextArguments RowQuestArguments(const MasterQuest& quest) {
  return {quest.Repeat, (Tables().*table)[Text::ParseInt(quest.Condition)]->GetName()};
}

QuestTextArguments EventDungeonQuestArguments(const MasterQuest& quest) {
  // Unlike the other argument functions this one leaves out Repeat, so the dungeon's name fills
  // the first placeholder.
  return {Tables().MasterDungeonEventDungeon[Text::ParseInt(quest.Condition)]->GetName()};
}

QuestTextArguments ArgumentsOfQuest(const MasterQuest& quest) {
  static const Map<std::string, QuestTextArguments (*)(const MasterQuest&)> kByCheckType = {
      {"Spend", KeyedQuestArguments},
      {"Gacha_ChanceType", KeyedQuestArguments},
      {"ChapterCleared", ChapterQuestArguments},
      {"OutpostClear_ChapterID", ChapterQuestArguments},
      {"KillMonster", MonsterQuestArguments},
      {"AttackMonster", MonsterQuestArguments},
      {"TakeQuestItem", ItemQuestArguments},
      {"Gacha_CardGachaShopID", RowQuestArguments<&MasterTable::CardGachaShop>},
      {"OutpostClear_DungeonID", RowQuestArguments<&MasterTable::MasterOutpostDungeon>},
      {"ArenaClear_ArenaGradeID", RowQuestArguments<&MasterTable::MasterArenaGrade>},
      {"DungeonEventDungeonClear", EventDungeonQuestArguments},
  };
  // A CheckType without an entry yields a null function pointer and falls through to the target
  // count and the raw Condition.
  if (const auto argumentsOf = kByCheckType.GetOr(quest.CheckType)) return argumentsOf(quest);
  return {quest.Repeat, quest.Condition};
}

// "[QL]" stands for the quest's place in a chain of levels.
std::string FillQuestLevel(const MasterQuest& quest, const std::string& text) {
  constexpr std::string_view kLevelTag = "[QL]";
  if (!Text::Contains(text, kLevelTag)) return text;
  const auto chain =
      RowsWhere(Tables().MasterQuest, [&](const MasterQuest& step) { return step.Group == quest.Group; });
  // One step that starts by "QuestLevel" is enough for the whole group to be numbered; with none,
  // the tag stays in the text.
  if (!chain.Any([](const auto& step) { return step->StartType == "QuestLevel"; })) return text;
  return Text::Replace(text, kLevelTag, OrdinalAmong(chain, &quest));
}

}  // namespace

// This object is the filter and `param` the actual monster, and the two can't be swapped. A filter
// with ChapterNumber -1 admits a monster of chapter 3, but a filter with 3 rejects a monster whose
// ChapterNumber is -1. All seven members must agree.
bool MasterQuest::MonsterCondition::CheckCondition(const Ref<MonsterCondition>& param) const {
  const auto admitsID = [](int wanted, int actual) { return wanted == -1 || wanted == actual; };
  const auto admitsName = [](const std::string& wanted, const std::string& actual) {
    return IsNullOrEmptyOrNone(wanted) || wanted == actual;
  };
  return admitsID(MasterMonsterID, param->MasterMonsterID) && admitsID(ChapterNumber, param->ChapterNumber) &&
         admitsID(MonsterDungeonID, param->MonsterDungeonID) && admitsName(GameMod, param->GameMod) &&
         admitsName(ModID, param->ModID) && admitsName(CardAtb, param->CardAtb) &&
         admitsName(MonsterAtb, param->MonsterAtb);
}

Ref<MasterQuest::MonsterCondition> MasterQuest::GetMonsterCondition() const {
  // Condition holds the members of a JSON object without its braces: "ChapterNumber":3 is parsed
  // as {"ChapterNumber":3}.
  return Util::DeserializeJson<MonsterCondition>("{" + Condition + "}");
}

bool MasterQuest::IsFinished(const Ref<UserInfo>& user) const {
  return Util::BitArrayContains(user->FinishedQuestHistory, ID);
}

bool MasterQuest::IsFinishedPrevQuests(const Ref<UserInfo>& user) const {
  // A quest without prerequisites passes. The IDs are looked up in FinishedQuestHistory for guide
  // quests too, as those override only IsFinished.
  return PrevQuest.All([&](int id) { return Util::BitArrayContains(user->FinishedQuestHistory, id); });
}

bool MasterQuest::CheckShowToast(int64_t prevCount, int64_t count) const {
  return CheckShowToast(Toast, Repeat, prevCount, count);
}

bool MasterQuest::CheckShowToast(const std::string& toast, int64_t repeat, int64_t prevCount, int64_t count) {
  if (toast == "None") return false;
  // True just for the change that crosses the target: with a repeat of 10, going from 9 to 10
  // toasts and from 10 to 11 does not.
  if (toast == "OnFinish") return prevCount < repeat && count >= repeat;
  if (!toast.starts_with("Every")) return true;

  const int percent = Text::ParseInt(Text::Replace(Text::Replace(toast, "Every", ""), "%", ""));
  // The cast comes before the division because 25 / 100 on integers would be 0. "Every25%" with a
  // repeat of 10 gives a step of 2.5 counts.
  const float step = static_cast<float>(percent) / 100 * static_cast<float>(repeat);
  // Toasts when the change enters a new step. With a step of 2.5, going from 2 to 3 moves from
  // step 0 to 1 and toasts, while 3 to 4 stays in step 1. A jump over several steps still gives
  // one toast.
  return FloorToInt(static_cast<float>(prevCount) / step) < FloorToInt(static_cast<float>(count) / step);
}

std::string MasterQuest::GetDesc() const { return GetLocalStr(DescPrefix) + GetDesc(Desc); }

std::string MasterQuest::GetDesc(const std::string& format) const {
  if (IsNullOrEmptyOrNone(format)) return "";
  // The level tag is filled after formatting, so a tag that arrives through an argument is
  // replaced as well.
  return FillQuestLevel(*this, FormatList(GetLocalStr(format), ArgumentsOfQuest(*this)));
}

std::string MasterQuest::GetTooltip() const { return GetDesc(Tooltip); }

std::string MasterQuest::GetModName(const std::string& gameMod, const std::string& modID) {
  if (IsNullOrEmptyOrNone(gameMod)) return "None";
  // A mod ID takes precedence and names one dungeon through RulesHost; the titles below serve a
  // mode as a whole.
  if (!IsNullOrEmptyOrNone(modID)) return RulesHost::Get().GetDungeonName(gameMod, modID);

  static const Map<std::string, std::string> kTitleKeys = {
      {"Outpost", "LABEL_NORMAL_DUNGEON"},
      {"Raid", "LABEL_RAID_DUNGEON"},
      {"Rank", "TITLE_FEEDLE_STICK_FESTA"},
      {"TrialTower", "TITLE_TRIAL_TOWER"},
      {"MastersLab", "LABEL_DOCTORS_LAB"},
      {"StoryDungeon", "TITLE_STORY_DUNGEON"},
      {"RedDragon", "ChapterName91"},
      {"TrainingDungeon", "TITLE_TRAINING_DUNGEON"},
      {"LegendArena", "TITLE_LEGEND_ARENA"},
      {"DungeonEventDungeon", "LABEL_EVENT_DUNGEON"},
      {"Mine", "LABEL_WEEKLY_DUNGEON"},
      {"MonsterDungeon", "LABEL_MONSTER_DUNGEON"},
      {"Arena", "TITLE_ARENA"},
  };
  const std::string* key = kTitleKeys.Find(gameMod);
  // A mode without a title key shows under its raw name.
  return key ? GetLocalStr(*key) : gameMod;
}

bool MasterGuideQuest::IsFinished(const Ref<UserInfo>& user) const {
  return Util::BitArrayContains(user->FinishedGuideQuestHistory, ID);
}

List<Ref<MasterDayProgressQuest>> MasterDayProgressEvent::GetAllQuests() const {
  // Type alone would mix the editions of an event, so Group has to match too.
  return RowsWhere(Tables().MasterDayProgressQuest,
                   [this](const auto& quest) { return quest.EventType == Type && quest.Group == Group; });
}

std::string MasterDayProgressQuest::GetDesc() const { return GetDesc(Desc); }

std::string MasterDayProgressQuest::GetDesc(const std::string& format) const {
  if (IsNullOrEmptyOrNone(format)) return "";
  // Here Repeat is itself the chapter number, where MasterQuest takes it from Condition. It is
  // passed twice so that the name stays third, as in ChapterQuestArguments: 5 gives 5, 5 and the
  // name of chapter 5.
  if (CheckType == "ChapterCleared") return FormatLocal(format, Repeat, Repeat, QuestChapterName(Repeat));
  // Only for "Spend" is Condition a text key; other types show it as it stands.
  return FormatLocal(format, Repeat, CheckType == "Spend" ? GetLocalStr(Condition) : Condition);
}

std::string MasterDayProgressQuest::Key() const {
  // Quests with equal CheckType and Condition get the same key, whatever their Repeat. "Spend"
  // with condition "X" gives "Spend_X", and without a condition just "Spend".
  return IsNullOrEmptyOrNone(Condition) ? CheckType : CheckType + "_" + Condition;
}

bool MasterDayProgressQuest::CheckShowToast(int64_t prevCount, int64_t count) const {
  return MasterQuest::CheckShowToast(Toast, Repeat, prevCount, count);
}
