#pragma once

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

// One participant of a guild battle.
struct GuildPlayerState : Object {
  std::string objectId;
  std::string guildId;
  std::string nickname;
  int level = 0;
  std::string GuildRole;
  bool IsGuest = false;
  int battleSettingIndex = 0;  // Negative while no deck is chosen.
  int UsedActionCount = 0;
  int DiscardedActionCount = 0;
  int TileClearCount = 0;
  int DefenceTileCount = 0;
  int OtherGuildTileClearCount = 0;
  int PvPWin = 0;
  int PvPStraightWin = 0;
  int PvPStraightWinMax = 0;
  int PvPLose = 0;
  int PvPCount = 0;
  int ContributionPoint = 0;
  int TakeArtifactCount = 0;
  std::string status;
  std::string reviveTime;
  bool online = false;
  std::string battleData;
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
