#pragma once

#include "base/base.h"

// The kinds of push message that the player can refuse.
enum class PushMessageType { All, DailyReward, DailyRewardNight, FullResources, TimeLimit, Friend, Raid, Guild };

// The preference that holds 1 while that kind is allowed.
std::string PushMessageKey(PushMessageType type);

// The count of one quest or achievement.
struct LocalData : Object {
  int Key = 0;
  int64_t Value = 0;

  LocalData() = default;
  LocalData(int key, int64_t value) : Key(key), Value(value) {}
};

// Progress counted on the device and not reported to the server yet, kept for each player who plays on it.
struct LocalUserInfo : Object {
  static constexpr const char* KEY_QUEST_PROGRESS = "LOCAL_QUEST_PROGRESS";
  static constexpr const char* KEY_ACHIEVEMENT_PROGRESS = "LOCAL_ACHIEVEMENT_PROGRESS";
  static constexpr const char* KEY_SEASONPASS_QUEST_PROGRESS = "LOCAL_SEASONPASS_QUEST_PROGRESS";

  // Where one of the lists above is kept for that player.
  static std::string PreferenceKey(const char* list, const std::string& playerId) { return list + playerId; }

  List<Ref<LocalData>> QuestProgress;
  List<Ref<LocalData>> AchievementProgress;
  List<Ref<LocalData>> SeasonPassQuestProgress;
};
