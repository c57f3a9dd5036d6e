#pragma once

#include "base/value.h"
#include "core/math_util.h"

// Small helpers on lists, addresses and the running app.
namespace ClientUtil {

List<int> StringToIntList(std::string_view data);  // "3,1,2"; throws FormatError for a part that is no number
std::string IntListToString(const List<int>& data);
// Adds the ids that it lacks to the list kept in the preference `key`, such as the shop's badges of new items.
void AddNotiData(const std::string& key, const List<int>& ids);

// Up to `count` different entries, in random order. For display only: the draws differ from run to run.
template <class T>
List<T> SelectRandomItems(const List<T>& list, int count) {
  List<T> left = list;
  List<T> picked;
  while (picked.Count() < count && !left.Empty()) {
    const int index = Remainder(Util::RandomInt(), left.Count());
    picked.Add(left[index]);
    left.RemoveAt(index);
  }
  return picked;
}

// The pattern need only match somewhere in the text.
bool IsValidEmail(std::string_view email);
// Of a room server. The scheme is the one the backend gave with the address: "ws" for one on this machine.
std::string GetEndPoint(std::string_view address, std::string_view scheme = "wss");
std::string AppendUserID(std::string_view str);

// In steps between hexagons; a tile is a Ref to anything with the cube coordinates x, y and z.
template <class Tile>
int CalcTileDistance(const Tile& a, const Tile& b) {
  return (std::abs(a->x - b->x) + std::abs(a->y - b->y) + std::abs(a->z - b->z)) / 2;
}

// By its application id, such as "org.example.Chat": whether the desktop has an entry of that name.
bool CheckPackageAppIsPresent(std::string_view package);

// Old logging calls, which write nothing: the game logs through `Log`.
inline void Log(const Value& text, bool error = false) {}
inline void DevLog(std::string_view logMsg, std::string_view colorCode = "FFFFFF") {}
inline void LogDictionary(const Dict& dic) {}

void AppQuit();
// Saves the preferences and quits a moment later, so that the tap that asked for it can finish.
void QuitWorkaround();

}  // namespace ClientUtil
