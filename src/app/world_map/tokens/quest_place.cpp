/*
 * Decides whether a place on the map deserves a quest marker and fills that marker. The user's
 * current quests are narrowed to the unfinished ones that suit the place, then sorted. The first
 * one supplies the portrait and the marker's opacity, while each of them adds a line to the
 * tooltip. Monster counts in those lines come from the campaign's dungeon stages.
 */
#include "app/world_map/tokens/game_content_token.h"
#include "core/util.h"
#include "data/master/master_records.h"
#include "data/master/master_table.h"
#include "data/player/quest_order.h"
#include "data/player/user_info.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_viewer_base.h"

namespace {

// Gives an empty list for a quest that isn't about monsters, which leaves the count out of its
// line. An ID of -1 means no monster and is filtered out at the end.
List<int> TargetMonsters(const MasterQuest& quest) {
  List<int> ids;
  if (quest.CheckType == "KillMonster" || quest.CheckType == "AttackMonster") {
    ids.Add(quest.GetMonsterCondition()->MasterMonsterID);
  } else if (quest.CheckType == "TakeQuestItem" && quest.DropInfo) {
    ids = quest.DropInfo->MonsterIDs;
    ids.Add(quest.DropInfo->MonsterID);
  }
  return ids.Where([](int id) { return id != -1; });
}

std::string QuestLine(const MasterQuest& quest, const std::string& gameMod, int modID, int dungeonID) {
  std::string line = " - " + quest.GetDesc();
  if (const List<int> targets = TargetMonsters(quest); !targets.Empty()) {
    const auto [least, most] = GameContentToken::GetMonsterMinMaxCount(gameMod, modID, dungeonID, targets);
    // A range of 2 to 2 reads " (2)" and 1 to 4 reads " (1~4)"; a least of -1 adds nothing.
    if (least != -1) line += least == most ? Format(" ({0})", least) : Format(" ({0}~{1})", least, most);
  }
  if (!Util::IsNullOrEmptyOrNone(quest.Tooltip)) line += "\n   [CCCCCC](" + quest.GetTooltip() + ")[-]";
  return line;
}

}  // namespace

void GameContentToken::UpdateQuestPlace(const Handle<TooltipBtn>& questIcon, const Ref<UserInfo>& user,
                                        const std::string& gameMod, int modID, int dungeonID) {
  if (!questIcon) return;
  List<Ref<UserQuestInfo>> quests = user->CurQuests.Where([&](const Ref<UserQuestInfo>& quest) {
    const Ref<MasterQuest> master = quest->GetMasterQuest();
    // A quest with Repeat 3 stays while its count is 0 to 2 and drops out at 3.
    return master && quest->Count < master->Repeat && master->IsSuitable(gameMod, modID, dungeonID);
  });
  questIcon->SetActive(!quests.Empty());
  if (quests.Empty()) return;

  const int memberships = user->GetMembershipCount();
  // Must come before the first quest is taken, since the portrait, its scale and the opacity all
  // follow from the order.
  SortQuestList(quests, memberships);
  const Ref<MasterQuest> first = quests.First()->GetMasterQuest();
  if (const Handle<Picture> portrait = questIcon->GetInChildren<Picture>(Search::WithInactive)) {
    CardCharacterImageHelper::ApplyCardImage(portrait, MasterTable::Instance().Character[first->CharacterID]->Image,
                                             false);
    portrait->GetNode()->SetLocalScale(first->CharacterScale);
  }
  if (const Handle<Widget> marker = questIcon->Get<Widget>()) {
    // Half transparent when the leading quest asks for more memberships than the user has; later
    // quests don't affect it.
    marker->SetAlpha(memberships < quests.First()->MembershipCount ? 0.5f : 1);
  }
  questIcon->TOOLTIP_STRING = ClientUtil::GetLocalStr("TOOLTIP_QUEST_PLACE");
  for (const Ref<UserQuestInfo>& quest : quests) {
    questIcon->TOOLTIP_STRING += "\n" + QuestLine(*quest->GetMasterQuest(), gameMod, modID, dungeonID);
  }
}

int GameContentToken::GetMonsterCount(const StageList& stage, const List<int>& monsterIds) {
  // Counts every occurrence, not distinct kinds: waves {7, 7, 3} and {3, 9} searched for 3 and 9
  // give 1 + 2 = 3.
  return stage.Sum([&](const List<int>& wave) { return wave.Count([&](int id) { return monsterIds.Contains(id); }); });
}

std::pair<int, int> GameContentToken::GetMonsterMinMaxCount(const std::string& gameMod, int modID, int dungeonID,
                                                            const List<int>& monsterIds) {
  const MasterTable& tables = MasterTable::Instance();
  const auto countIn = [&](int id) { return GetMonsterCount(tables.MasterOutpostDungeon[id]->Stage, monsterIds); };
  if (gameMod != "Outpost") return {-1, -1};
  // A single dungeon reports its count even when that is 0, unlike a whole chapter below.
  if (dungeonID != -1) return {countIn(dungeonID), countIn(dungeonID)};
  if (modID == -1) return {-1, -1};

  // Dungeons without the monsters are dropped so that they don't pull the minimum to 0: counts of
  // 0, 5, 2 and 3 give {2, 5}.
  List<int> counts = tables.MasterOutpost[modID]->Dungeons.Select(countIn).Where([](int count) { return count > 0; });
  if (counts.Empty()) return {-1, -1};
  counts.Sort();
  return {counts.First(), counts.Last()};
}
