#pragma once

#include "core/rooms/room_states.h"  // GuildPlayerState, which the guild-battle room keeps
#include "data/player/guild_info.h"

struct MasterGuildBattleSeason;

// One week of a guild-battle season.
struct GuildBattleSeasonInfo : Object {
  DateTime BeginDate;
  DateTime EndDate;
  DateTime SeasonEndDate;
  DateTime PrevSeasonEndDate;
  int Season = -1;
  int SubSeason = -1;  // The week, counted from 1.
  int RewardGroupID = 0;
  int IndicatedSeason = 0;
  int BattleGuildCnt = 2;
  bool isPreSeason = false;

  GuildBattleSeasonInfo() = default;
  explicit GuildBattleSeasonInfo(const Ref<MasterGuildBattleSeason>& season);

  DateTime CalcReqEndDate() const;  // Requests for a battle are taken until Friday begins.
  std::string GetSeasonTitle(int prevSeason = 0, const std::string& overrideKey = "") const;
};

// A guild's score in a finished battle.
struct GBTileScore : Object {
  std::string Key;  // The guild.
  int Value = 0;
};

// The best player of a guild in one category.
struct MvpInfo : Object {
  Ref<UserBase> UserData;
  std::string PlayerId;
  std::string Key;  // The category.
  int FieldData = 0;
};

// The best players of one guild.
struct GuildMvpInfo : Object {
  std::string GuildID;
  List<Ref<MvpInfo>> MvpList;
};

// How a guild battle ended.
struct GuildBattleResultPacket : Object {
  std::string Winner;
  List<Ref<GBTileScore>> GBTileScores;
  List<Ref<GuildPlayerState>> PlayerStates;
  List<Ref<GuildMvpInfo>> MvpDatas;
};

// A guild as it took part in a battle.
struct GuildBattleGuildInfo : GuildInfoBase {
  int OldBattleScore = 0;
};

// One match between guilds.
struct GuildBattleMatchRecord : Object {
  std::string objectId;
  DateTime updatedAt;
  int Season = -1;
  int SubSeason = -1;
  DateTime StartDate;
  DateTime EndDate;
  List<std::string> GuildIDs;
  Ref<GuildBattleResultPacket> BattleResult = New<GuildBattleResultPacket>();
  List<Ref<GuildBattleGuildInfo>> GuildInfos;
  std::string WinnerGuild;  // Empty until decided; the guilds joined by "," for a draw.
  List<Ref<GuildInfo>> OpponentGuildInfos;

  Ref<MasterGuildBattleSeason> GetSeasonData() const;
};
