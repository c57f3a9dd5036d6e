#include "data/player/player_support.h"

namespace {

// The row of a level is the one whose place in the table names it (ID + 1); a player beyond the table gets its highest
// level's limits.
Ref<MasterUserLevel> LevelRow(int level) {
  const auto& table = Tables().MasterUserLevel;
  int highest = 0;
  for (const auto& row : table.Items()) highest = std::max(highest, row->level());
  const int wanted = std::min(level, highest);
  return FindRow(table, [wanted](const MasterUserLevel& row) { return row.level() == wanted; });
}

}  // namespace

int64_t UserInfo::GetMaxExp() const { return LevelRow(Level)->Exp; }

int UserInfo::GetMaxStamina() const { return LevelRow(Level)->Stamina; }

int UserInfo::GetTotalCost() const { return LevelRow(Level)->TotalCost; }

int UserInfo::CurStamina() const {
  const int missing = GetMaxStamina() - Stamina;
  if (missing <= 0) return Stamina;
  const double seconds = (GetServerTime() - LastStaminaSpent).TotalSeconds();
  return Stamina + Clamp(SaturateToInt32(seconds / MasterTable::Const()->StaminaRechargeTime), 0, missing);
}

int UserInfo::GetFriendCardLevelBase() const {
  const Ref<ConstValue> tunables = MasterTable::Const();
  List<int> levels = allCards.Select(
      [](const Ref<CardInfo>& card) { return card->IsTr ? card->TrLevel + CardInfo::STANDARD_LEVEL : card->Level; });
  levels.Sort(std::greater());
  const int counted = tunables->FriendCardLevelCount;
  return Divide(levels.Take(counted).Sum(), counted) + tunables->FriendCardLevelAdd;
}
