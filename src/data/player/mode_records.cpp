/*
 * Finds a mode's record list by name and works out entries, targets and titles for the abyss crack
 * and the invasion from stored progress and master rows.
 */
#include "data/player/player_support.h"

namespace {

// The field is looked up by its name at run time, so renaming a field of the record structs breaks
// its mode. The cast holds only while the fields that can be named are List<int>. The result
// points into the records object: writes change it, and it must not outlive it.
List<int>* ListNamed(Object& records, const std::string& name) {
  const FieldInfo* field = ClassOf(records).FindField(name);
  return field ? static_cast<List<int>*>(field->In(InstanceOf(records))) : nullptr;
}

}  // namespace

List<int>* ModStarRecordList::GetRecord(const std::string& mod) { return ListNamed(*this, mod); }

List<int>* ModClearRecordList::GetRecord(const std::string& mod) { return ListNamed(*this, mod); }

Ref<MasterAbyssCrack> AbyssCrackInfo::GetMasterData() const { return FindByID(Tables().MasterAbyssCrack, MasterID); }

DateTime AbyssCrackInfo::GetCalcEndDate() const { return DungeonEndDate.AddHours(GetMasterData()->CalcRankDuration); }

int AbyssCrackInfo::GetRemainAbyssEnterCnt() const {
  const Ref<MasterAbyssCrack> crack = GetMasterData();
  // Tickets plus entries earned by stamina, less those used: 1 ticket, 200 spent at 100 per entry
  // and 2 used leave 1.
  return crack ? EnterTicket + Divide(SpentStamina, crack->EnterPerStamina) - EnterByStaminaCnt : 0;
}

int AbyssCrackInfo::GetRemainStaminaForNextTicket() const {
  const int perEntry = GetMasterData()->EnterPerStamina;
  // With 100 per entry and 230 spent, 70 remain; an exact multiple asks for the full 100 again, as
  // does a crack past its EndDate.
  return EndDate < GetServerTime() ? perEntry : perEntry - Remainder(SpentStamina, perEntry);
}

Ref<MasterAbyssCrackBossLevel> AbyssCrackInfo::GetTargetLevel() const {
  // With no boss in progress the target is the one after the best clear: a best of 4 gives 5.
  // FindLast then takes the last row not above it, so the table must be in ascending order of
  // level.
  const int target = std::max(RemainBossLV < 1 ? MaxClearBossLV + 1 : RemainBossLV, 1);
  return Tables().MasterAbyssCrackBossLevel.FindLast([&](const auto& row) { return row->Level <= target; });
}

Ref<MasterInvasion> InvasionInfo::GetMasterInvasion() const { return FindByID(Tables().MasterInvasion, MasterID); }

Ref<MasterOutpostDungeon> InvasionInfo::GetDungeon(int index) const {
  const auto& dungeons = Tables().MasterOutpostDungeon;
  // An index outside the player's list falls back to the table's first dungeon.
  if (!NormalDungeonIDs.HasIndex(index)) return dungeons.First();
  return FindRow(dungeons, [&](const auto& row) { return row.Enabled && row.ID == NormalDungeonIDs[index]; });
}

std::string InvasionInfo::GetTitle() const {
  return FormatLocal("TITLE_FORM_INVASION", Tables().MasterMonster[GetMasterInvasion()->BossID]->GetName());
}
