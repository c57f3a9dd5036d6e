/*
 * Gives the monsters of a dungeon the items that the player's current quests ask for. Each quest
 * is checked against the place of the battle, then against every monster in the stages, and each
 * match adds a drop entry to that monster. The stages must hold their monsters before
 * GenerateDropInfo runs, since monsters added later get nothing from it.
 */
#include "battle/model/dungeon/generation.h"
#include "core/text_util.h"
#include "data/master/master_quest.h"
#include "data/master/monster_drop_info.h"
#include "data/player/user_info.h"

using Util::IsNullOrEmptyOrNone;

namespace {

// Where a battle is fought, as far as quests care.
struct BattlePlace {
  // A view of the caller's string, so a place must not be kept beyond the call that made it.
  std::string_view gameMod;
  int modID;
  int chapterNumber;
  int monsterDungeonID;
};

bool DropsIn(const MaterMonsterDropInfo& drop, const BattlePlace& place) {
  const auto fits = [&place](int wanted, std::string_view gameMod, int actual) {
    // A wanted -1 sets no limit. A drop for chapter 3 needs an "Outpost" battle in chapter 3, or
    // one whose own chapter is -1, which fits every chapter.
    return wanted == -1 || (place.gameMod == gameMod && (actual == -1 || actual == wanted));
  };
  if (!fits(drop.ChapterNumber, "Outpost", place.chapterNumber)) return false;
  if (!fits(drop.MonsterDungeonID, "MonsterDungeon", place.monsterDungeonID)) return false;
  // Without a game mode the ModID is not looked at.
  if (IsNullOrEmptyOrNone(drop.GameMod)) return true;
  return drop.GameMod == place.gameMod &&
         (IsNullOrEmptyOrNone(drop.ModID) || drop.ModID == std::to_string(place.modID));
}

// Both filters must agree; an empty list and an id of -1 each let every monster through.
bool DropsFrom(const MaterMonsterDropInfo& drop, int masterMonsterID) {
  return (drop.MonsterIDs.Empty() || drop.MonsterIDs.Contains(masterMonsterID)) &&
         (drop.MonsterID == -1 || drop.MonsterID == masterMonsterID);
}

// Gives -1 for a condition that is not set, and the enum's number otherwise.
template <class Enum>
int FilterNamed(const std::string& name) {
  return IsNullOrEmptyOrNone(name) ? -1 : static_cast<int>(ParseEnum<Enum>(name));
}

Ref<MonsterDropInfo> MakeQuestDrop(const MaterMonsterDropInfo& drop, int masterMonsterID, int stamina,
                                   int stillWanted) {
  const Ref<MDropInfo> reward = drop.GetDropInfo(masterMonsterID);
  auto entry = New<MonsterDropInfo>();
  entry->RewardType = reward->RewardType;
  // A reward of this kind is worth the stamina of the dungeon instead of its table value.
  entry->RewardValue = reward->RewardValueType == "DungeonStamina" ? stamina : reward->RewardValue;
  entry->Extra = reward->Extra;
  entry->Chance = reward->Chance;
  entry->conditionCardAtb = FilterNamed<CardAttribute>(drop.CardAtb);
  entry->conditionMonsterAtb = FilterNamed<CardAttribute>(drop.MonsterAtb);
  entry->conditionDebuff = FilterNamed<DebuffType>(drop.Debuff);
  entry->DropCondition = ParseEnum<MonsterEvent>(drop.EventType);
  entry->isQuestItem = true;
  entry->maxTakeCnt = stillWanted;
  return entry;
}

}  // namespace

void DungeonInfo::GenerateDropInfo(const Ref<UserInfo>& user, const std::string& gameMod, int modID, int dungeonStamina,
                                   int chapterNumber, int monsterDungeonID) {
  const BattlePlace place{gameMod, modID, chapterNumber, monsterDungeonID};
  for (const auto& progress : user->CurQuests) {
    const Ref<MasterQuest> quest = progress->GetMasterQuest();
    if (!quest || quest->CheckType != "TakeQuestItem" || !quest->DropInfo || !DropsIn(*quest->DropInfo, place))
      continue;
    // With 10 wanted and 7 taken this is 3, and a quest already past its goal gives 0 instead of a
    // negative number. Each matching monster's entry carries the full amount; it is not split
    // between them.
    const int stillWanted = WrapToInt32(std::max<int64_t>(0, quest->Repeat - progress->Count));
    for (const auto& stage : Stages) {
      for (const auto& monster : stage->Monsters) {
        if (!DropsFrom(*quest->DropInfo, monster->MasterMonsterID)) continue;
        monster->DropInfos.Add(MakeQuestDrop(*quest->DropInfo, monster->MasterMonsterID, dungeonStamina, stillWanted));
      }
    }
  }
}
