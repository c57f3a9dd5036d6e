#pragma once

#include "core/server_date_time.h"

struct ChatInfo;
struct GuildBattleMatchRecord;
struct GuildBattleSeasonInfo;
struct MasterGuild;
struct MasterGuildQuest;
struct MasterGuildSupply;
struct UserBase;

// Where a guild stands in the week's guild battle.
enum class EGuildBattleState { Request, Ready, Battle, Result, WaitNext };

// A membership of a guild, or a request for one.
struct GuildUser : Object {
  std::string objectId;
  ServerDateTime createdAt;
  ServerDateTime LastAttendance;
  ServerDateTime LastDonate;
  std::string TodayDonateHistory;
  std::string Role;
  Ref<UserBase> Owner;
  int64_t DonateGold = 0;
  int64_t DonateCash = 0;
  int AttendanceCnt = 0;
  bool TempUser = false;  // The request has not been accepted yet.
};

// A guild's progress in one quest of three parts.
struct GuildQuestInfo : Object {
  int QuestID = 0;
  int64_t Progress0 = 0;
  int64_t Progress1 = 0;
  int64_t Progress2 = 0;
  Dict Contribution;  // By member.
  bool Finished = false;

  int64_t GetProgress(int index) const;
  int64_t GetMinProgress() const;
  int GetMinProgressIndex() const;
  Ref<MasterGuildQuest> GetMasterData() const;
};

// A change of a guild quest, as the guild room announces it.
struct GuildQuestInfoChange : GuildQuestInfo {
  std::string Contributor;
  Dict ContributorValue;
};

// The supplies of one day.
struct GuildSupplyInfo : Object {
  ServerDateTime Date;
  List<Ref<MasterGuildSupply>> Items;
};

// What lists and rankings show of a guild.
struct GuildInfoBase : Object {
  std::string objectId;
  std::string Name;
  int Level = 0;
  int BattleScore = 0;
  int64_t Mark = 0;  // The emblem.
};

// A guild with its members, quests and battle week.
struct GuildInfo : GuildInfoBase {
  ServerDateTime createdAt;
  int Exp = 0;
  int Money = 0;
  int ShopLevel = 1;
  bool ReviewJoin = false;  // Requests to join need approval.
  std::string GuildBattleRoomURI;
  List<Ref<GuildUser>> Members;  // Pending requests included.
  std::string Hello;
  std::string Notice;
  List<Ref<ChatInfo>> Logs;
  Dict SupplyInfoMap;
  Ref<MasterGuildSupply> CurrentSupply;
  List<Ref<MasterGuildSupply>> NextSupplies;
  int NextSupplyIndex = 0;
  int CurrentSupplySeed = 0;
  List<Ref<GuildQuestInfo>> Quests;
  List<int> SkillLevels;
  int Season = 0;
  int SubSeason = 0;
  int BattleTimeID = -1;
  int RewardSeason = 0;
  Ref<GuildBattleMatchRecord> MatchRecord;

  Ref<MasterGuild> GetMasterData() const;
  int GetSkillLevel(int skillID) const;

  // Only GetTempMembers and RemoveUser see pending requests.
  List<Ref<GuildUser>> GetMembers() const;
  List<Ref<GuildUser>> GetTempMembers() const;
  List<Ref<GuildUser>> GetMembersWithoutOne(const Ref<UserBase>& user) const;
  Ref<GuildUser> GetGuildMaster() const;
  int GetSubMasterCount() const;
  Ref<GuildUser> GetGuildUser(const std::string& userID) const;
  bool IsGuildUser(const std::string& userID) const;
  void RemoveUser(const std::string& userID);
  int GetTotalFame() const;

  static Ref<GuildBattleSeasonInfo> GetGuildBattleSeasonInfo();  // This week, or none between seasons.
  static Ref<GuildBattleSeasonInfo> GetLastEndGuildBattleSeasonInfo();
  int GetBattleTimeID() const;                         // -1 unless chosen this week.
  Ref<GuildBattleMatchRecord> GetMatchRecord() const;  // None unless it is this week's.
  EGuildBattleState GetGuildBattleState() const;
};
