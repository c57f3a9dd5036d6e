/*
 * Reads the player's histories, strings that each pack a set of ids as bits. The checks test a
 * single id, the other functions unpack the ids into a list or count them, and the encoding itself
 * is left to the Util helpers.
 */
#include "core/bit_set.h"
#include "data/player/user_info.h"

bool UserInfo::CheckBitArray(const std::string& history, int id) { return Util::BitArrayContains(history, id); }

List<int> UserInfo::GetHistory(const std::string& history) { return Util::ConvertBitArray(history); }

// Counts the ids that are set, not the length of the string.
int UserInfo::GetHistorySize(const std::string& history) { return GetHistory(history).Count(); }

List<int> UserInfo::GetArtifactHistory() const { return GetHistory(ArtifactHistory); }

List<int> UserInfo::GetRuneTakeHistory() const { return GetHistory(RuneTakeHistory); }

bool UserInfo::CheckRuneHistory(int masterRuneID) const { return CheckBitArray(RuneTakeHistory, masterRuneID); }

bool UserInfo::CheckTRHistory(int masterSkillID) const { return CheckBitArray(TRDetectHistory, masterSkillID); }

bool UserInfo::CheckUserTitleHistory(int titleID) const { return CheckBitArray(GainedTitleHistory, titleID); }

bool UserInfo::CheckStoryCollectRewardTakeHistory(int dungeonID) const {
  return CheckBitArray(StoryCollectRewardTakeHistory, dungeonID);
}
