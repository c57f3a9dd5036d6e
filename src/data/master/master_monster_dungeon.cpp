/*
 * Decides whether a dungeon group is open to a user, and gives its battles their names, stars,
 * turn texts and monsters. Stars and texts come from the static overloads of MasterOutpostDungeon,
 * fed with this row's own TurnToStar, so a change to those rules affects both kinds of dungeon.
 */
#include "data/master/master_monster_dungeon.h"

#include "data/master/master_monster.h"
#include "data/master/master_outpost.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"

bool MasterMonsterDungeon::IsOpen(const Ref<UserInfo>& user) const {
  if (!Enabled) return false;
  // The open condition comes on top of the time window and does not replace it. The test for -1
  // goes first so that the table is not asked for that ID.
  if (OverrideOC != -1 && !user->CheckOpen(Tables().OpenCondition[OverrideOC])) return false;
  return Util::CheckOpenTime(OpenTime, CloseTime);
}

int MasterMonsterDungeonDungeon::GetStarCount(const Ref<BattleSnapShot>& battleStatus,
                                              const Ref<UserInfo>& user) const {
  return MasterOutpostDungeon::GetStarCount(battleStatus, TurnToStar, user);
}

List<std::string> MasterMonsterDungeonDungeon::GetTurnText(const Ref<BattleSnapShot>& battleStatus,
                                                           const Ref<UserInfo>& user) const {
  return MasterOutpostDungeon::GetTurnText(battleStatus, TurnToStar, user);
}

std::string MasterMonsterDungeonDungeon::GetName() const {
  if (!IsNullOrEmptyOrNone(Name)) return MasterData::GetName();
  const auto isSibling = [&](const auto& dungeon) { return dungeon.MonsterDungeonID == MonsterDungeonID; };
  // An unnamed battle is named by its place among the rows of the same group.
  return OrdinalAmong(RowsWhere(Tables().MasterMonsterDungeonDungeon, isSibling), this);
}

std::string MasterMonsterDungeonDungeon::GetDungeonName() const {
  return JoinDungeonName(Tables().MasterMonsterDungeon[MonsterDungeonID]->GetName(), GetName());
}

List<Ref<MasterMonster>> MasterMonsterDungeonDungeon::GetTotalMonsterList() const { return MonstersOfStages(Stage); }

List<Ref<MasterMonster>> MasterMonsterDungeonDungeon::GetMonsterList() const { return DistinctMonstersOfStages(Stage); }
