/*
 * Derives quest progress and membership answers from the stored fields on each call and caches
 * nothing. Most member questions start from GetMembers, which filters out pending requests, and
 * then narrow the result by role or by the owner's id.
 */
#include "data/player/player_support.h"

int64_t GuildQuestInfo::GetProgress(int index) const {
  return List<int64_t>{Progress0, Progress1, Progress2}.GetOr(index);
}

int64_t GuildQuestInfo::GetMinProgress() const { return std::min({Progress0, Progress1, Progress2}); }

int GuildQuestInfo::GetMinProgressIndex() const {
  // On a tie the first part wins: progress of 5, 2 and 2 gives index 1.
  return List<int64_t>{Progress0, Progress1, Progress2}.IndexOf(GetMinProgress());
}

Ref<MasterGuildQuest> GuildQuestInfo::GetMasterData() const { return FindByID(Tables().MasterGuildQuest, QuestID); }

// The row is found by the guild's level, so it changes when the guild levels up.
Ref<MasterGuild> GuildInfo::GetMasterData() const { return FindBy(Tables().MasterGuild, &MasterGuild::Level, Level); }

int GuildInfo::GetSkillLevel(int skillID) const { return SkillLevels.GetOr(skillID); }

List<Ref<GuildUser>> GuildInfo::GetMembers() const { return Members.Where(std::not_fn(&GuildUser::TempUser)); }

List<Ref<GuildUser>> GuildInfo::GetTempMembers() const { return Members.Where(&GuildUser::TempUser); }

List<Ref<GuildUser>> GuildInfo::GetMembersWithoutOne(const Ref<UserBase>& user) const {
  // Members are told apart by the owner's id rather than by reference, so another copy of the same
  // user is left out too. Every member needs an Owner here.
  return GetMembers().Where([&](const Ref<GuildUser>& member) { return member->Owner->objectId != user->objectId; });
}

Ref<GuildUser> GuildInfo::GetGuildMaster() const { return FindBy(GetMembers(), &GuildUser::Role, "Master"); }

int GuildInfo::GetSubMasterCount() const {
  return GetMembers().Count([](const Ref<GuildUser>& member) { return member->Role == "SubMaster"; });
}

Ref<GuildUser> GuildInfo::GetGuildUser(const std::string& userID) const {
  return GetMembers().Find([&](const Ref<GuildUser>& member) { return member->Owner->objectId == userID; });
}

bool GuildInfo::IsGuildUser(const std::string& userID) const { return GetGuildUser(userID) != nullptr; }

void GuildInfo::RemoveUser(const std::string& userID) {
  // Searches the stored list itself, because GetMembers would hide pending requests and its result
  // is a separate list. An unknown id gives a negative index and changes nothing.
  const int index = Members.FindIndex([&](const Ref<GuildUser>& member) { return member->Owner->objectId == userID; });
  if (index >= 0) Members.RemoveAt(index);
}

int GuildInfo::GetTotalFame() const {
  return GetMembers().Sum([](const Ref<GuildUser>& member) { return member->Owner->GetCurFame(); });
}
