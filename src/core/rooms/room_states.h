#pragma once

#include "base/base.h"

// The states of the rooms. The room server fills them by a field's place (see room_schema.h), so every field is
// declared, in this order and with this type, also where the game never reads it.

// One player of a battle room.
struct PlayerState : Object {
  std::string objectId;
  std::string status;
  float battleSettingIndex = 0;  // travels as the self-sizing number
  int pressState = 0;
  int hoverState = 0;
  int64_t actionTimeLimit = 0;  // ms of the server clock; 0 or less: none
  int64_t popupTimeLimit = 0;   // ms of the server clock; 0 or less: none
};

// One battle action, as the room has taken it.
struct UserActionPvp : Object {
  std::string UserId;
  std::string Action;
  int Param1 = 0;
  int Param2 = 0;
  bool ExtraBool = false;
  int Param3 = 0;
};

// A live match. The room is the referee: it alone decides what enters `userActions` and who has won.
struct BattleRoomState : Object {
  std::string status;  // "waiting", then "playing" once both players are ready, then "finished"
  Map<std::string, Ref<PlayerState>> players;
  std::string resultInfoJson;  // empty until the room has decided the match
  List<Ref<UserActionPvp>> userActions;
  std::string seedObjectJson;  // both players' seeds
  int64_t startedAt = 0;
  int64_t joinedAt = 0;
};

// A matchmaking lobby works by messages alone.
struct LobbyRoomState : Object {
  std::string status;
};

struct ChatRoomState : Object {
  std::string channel;
};

struct GuildLobbyState : Object {
  std::string status;
};

struct GuildUserState : Object {
  std::string objectId;
};

struct GuildRoomState : Object {
  std::string guildId;
  Map<std::string, Ref<GuildUserState>> onlineMembers;
};

struct OnlineUserInfo : Object {
  std::string id;
  std::string status;  // "idle", "challenging:" + id, "challenged:" + id, or an order to watch
  bool receiveChallenge = false;
  std::string json;          // the user's public profile
  std::string opponentJson;  // the opponent's, or empty
};

struct TrainingLobbyState : Object {
  std::string channel;
  Map<std::string, Ref<OnlineUserInfo>> onlineUsers;
};

// One participant of a guild battle, as the guild-battle room keeps it and a match record keeps it afterwards.
struct GuildPlayerState : Object {
  std::string objectId;
  std::string guildId;
  std::string nickname;
  int level = 0;
  std::string GuildRole;
  bool IsGuest = false;
  int battleSettingIndex = 0;  // negative while no deck is registered: the server sets it so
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
  std::string status;      // "idle", "die", or "playing:" and the tile's id while fighting
  std::string reviveTime;  // a date of the server clock, empty while alive
  bool online = false;
  std::string battleData;  // the prepared fight: a tile battle's seed, or a duel's room as JSON
};

// A player or bot standing on a tile of the guild-battle map.
struct TilePlayerState : Object {
  std::string objectId;  // a bot's contains "_bot"
  std::string guildId;
  std::string nickname;
  int level = 0;
  int RepCardMID = 0;  // the representative card: its master, level and grade, and after transcendence
  int RepCardLevel = 0;
  int RepCardTRLevel = 0;
  int RepCardGrade = 0;
  int RepCardTRGrade = 0;
  bool RepCardIsTr = false;
  std::string battleData;  // the tile battle's seed, which a watcher replays
};

// One hexagonal tile of the guild-battle map, in cube coordinates (x + y + z = 0). The server sets every value it
// means; a tile without an artifact has ArtifactID -1.
struct Tile : Object {
  std::string objectId;
  std::string type;    // "StartingPoint", "StartingNeighbor", "NormalBattle", "MiddleBossBattle", "BossBattle"
  std::string status;  // "idle", "playingBy:" and a player's id, or "conflict:" and both duellists' ids
  bool visible = false;
  std::string owner;   // a guild's id, or empty
  float altitude = 0;  // the terrain
  float temperature = 0;
  float humidity = 0;
  float level = 0;
  int Point = 0;
  int ArtifactID = 0;
  int x = 0;
  int y = 0;
  int z = 0;
  int Seed = 0;
  int DecoSeed = 0;
  int DistFromCenter = 0;  // in tiles
  int MasterTileID = 0;
  bool Occupiable = false;
  bool Reachable = false;  // an owned tile joined to its guild's starting point by the guild's own tiles
  std::string PvPURL;      // a running duel's room: address "/" room id
  List<Ref<TilePlayerState>> players;
  double AtkDelta = 0;
  double HthDelta = 0;
  double BossAtkDelta = 0;
  double BossHthDelta = 0;
  int bossAppear = 0;  // the number of the announced boss (from 1), or 0
  List<std::string> EnteredGuildIDs;
  List<Ref<UserActionPvp>> userActions;  // the inputs of the tile battle that runs on it
  std::string EnterableDate;             // locked until this date of the server clock; empty when open
};

// A line of the guild battle's log: a member's chat, or news of the room.
struct TextLog : Object {
  std::string type;       // "UserChat" or "System"
  std::string from;       // the speaker's player id
  std::string value;      // the chat text, or a text key and optionally "," kind ":" parameter
  int64_t timeStamp = 0;  // ms since 1970 UTC
};

// A duel's end, as the guild battle's top bar lists it.
struct KillLog : Object {
  std::string Killer;
  std::string KillerGuildId;
  std::string DieUser;
  int64_t timeStamp = 0;  // ms since 1970 UTC
};

// The body of the guild-battle messages "UserAction" and "ForceSecureTile".
struct GuildUserAction : Object {
  std::string actor;
  std::string type;  // "Attack"
  int xPos = 0;
  int yPos = 0;
  int zPos = 0;
  std::string tileId;
  std::string botId;
  std::string guildUserCardUID;
};

// A running guild battle. The room keeps one copy for each guild of the match: the fields that speak of the "own"
// guild are that guild's, so every seat reads its side of the battle.
struct GuildBattleState : Object {
  std::string StartDate;  // dates of the server clock
  std::string EndDate;
  Map<std::string, Ref<GuildPlayerState>> players;
  List<Ref<GuildUserAction>> userActions;  // the map actions taken so far, in order
  List<Ref<Tile>> tileMap;  // entry i is the tile of index i; the map never changes its tiles, only their values
  int width = 0;            // of the map, in tiles
  List<Ref<TextLog>> textLogs;
  List<Ref<KillLog>> killLogs;
  std::string guildId;  // the receiving side's guild
  int Score = 0;
  List<int> ArtifactIDs;  // found by the receiving side, in order
  int otherGuildLevel = 0;
  int64_t otherGuildMark = 0;
  std::string otherGuildName;
  int otherGuildScore = 0;
  int otherBattleScore = 0;
  int startActionCount = 0;
  int maxActionCount = 0;
  int recoverActionCountSec = 0;
  int ForceSecureTileActionCount = 0;
  std::string WinnerGuild;  // empty while the battle runs; both guilds joined by "," for a draw
  int BossAppearCnt = 0;
  int RemainArtifactCnt = 0;
};

// A guild in short, as the room's records name one.
struct Guild : Object {
  std::string objectId;
  std::string name;
  int level = 0;
  std::string symbol;
};
