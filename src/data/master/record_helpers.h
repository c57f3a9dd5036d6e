#pragma once

// Small pieces that several kinds of record share. For the source files of master and player data only.

#include "core/client_util.h"
#include "core/util.h"
#include "data/master/master_table.h"
#include "data/master/tier_color.h"

struct UserInfo;

using ClientUtil::GetLocalStr;
using Util::IsNullOrEmptyOrNone;

inline const MasterTable& Tables() { return MasterTable::Instance(); }

// The price of something that is not for sale.
inline constexpr int kUnaffordable = std::numeric_limits<int>::max();

// The text of a key, used as a format.
template <class... Args>
std::string FormatLocal(std::string_view key, const Args&... args) {
  return Format(GetLocalStr(key), args...);
}

// Sale windows include their start and exclude their end.
inline bool IsWithinWindow(DateTime begin, DateTime end, DateTime now) { return begin <= now && now < end; }

// For handing `this` on from a const method. Rows are never changed through their references.
template <class Row>
Ref<Row> ShareRow(const Row* row) {
  return const_cast<Row*>(row);
}

// "RRGGBB", without "#"; white when it does not parse.
inline Color OpaqueColorOfHex(const std::string& hex) { return ClientUtil::ParseColor("#" + hex + "FF"); }

bool OwnsMasterCard(const Ref<UserInfo>& user, int masterCardID);
// True as well when no card is asked for.
bool MeetsCardRequirement(const Ref<UserInfo>& user, const List<int>& masterCardIDs);

// Empty for a character without a voice.
std::string VoicePath(const std::string& soundType, const std::string& format, int variant);
int RandomVoiceVariant(int min, int max);  // both included

// "Chapter - Dungeon", or the dungeon alone under a chapter without a name.
std::string JoinDungeonName(const std::string& chapter, const std::string& dungeon);

// The place of a row among its siblings, counted from 1; "0" when it is not one of them.
template <class Row>
std::string OrdinalAmong(const List<Ref<Row>>& siblings, const Row* row) {
  return std::to_string(siblings.FindIndex([row](const Ref<Row>& sibling) { return sibling.Get() == row; }) + 1);
}
