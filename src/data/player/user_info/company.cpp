/*
 * Answers guild and friend questions from data already held in memory.
 */
#include "data/player/user_info.h"

bool UserInfo::HasGuild() const { return GuildInfo && GuildInfo->IsGuildUser(objectId); }

bool UserInfo::CheckGuildRole(const List<std::string>& roles) const {
  // HasGuild goes first because it covers a null GuildInfo and a player who is not a member.
  return HasGuild() && roles.Contains(GuildInfo->GetGuildUser(objectId)->Role);
}

bool UserInfo::IsFriend(const std::string& userID) const {
  return FriendInfos.Any([&](const Ref<UserBase>& other) { return other->objectId == userID; });
}
