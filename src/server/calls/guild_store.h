#pragma once

#include "data/player/guild_info.h"

class CloudCall;
struct ChatInfo;

// The guilds of the server. A guild is one row with its settings and funds; each membership or request to join is a
// row of its own, one a player at most, so a player belongs to one guild and asks one at a time. Every call reads and
// writes them inside its own transaction.
class GuildStore {  // [no-reflect]
 public:
  explicit GuildStore(CloudCall& call) : call_(call) {}

  static constexpr int kListedGuilds = 30;

  // The lines of a guild's log that are kept, the newest: as many as the game shows (`MaxCachedChatCount`).
  static int LogsKept();

  // With its members (their profiles as owners) and its recent log; null when there is none.
  Ref<GuildInfo> Find(const std::string& guildId) const;
  Ref<GuildInfo> Require(const std::string& guildId) const;  // refused as "GuildNotFound"
  // The guild that the player belongs to or has asked to join, or null.
  Ref<GuildInfo> OfPlayer(const std::string& playerId) const;
  // The guild of the caller, who must be a member of it (not an applicant); refused as "NotGuildMember".
  Ref<GuildInfo> RequireOwn() const;
  // The membership of that id in the guild, applicants included; refused as "GuildUserNotFound".
  Ref<GuildUser> RequireMembership(const GuildInfo& guild, const std::string& guildUserId) const;

  // Founds a guild of one master; refused as "GUILD_NAME_EXISTS" when another guild has the name in any letter case.
  Ref<GuildInfo> Create(const std::string& name, int64_t mark);
  void Save(const GuildInfo& guild);  // the guild's own values, not its members
  void SaveMember(const GuildInfo& guild, const GuildUser& member);
  void RemoveMember(GuildInfo& guild, const std::string& playerId);
  void Rename(GuildInfo& guild, const std::string& name);  // refused like Create
  void Dissolve(const std::string& guildId);
  // Adds a member or applicant for the player, replacing any membership or request it had elsewhere.
  Ref<GuildUser> AddMember(GuildInfo& guild, const std::string& playerId, bool pending, const std::string& role = {});

  // Every guild, without logs, in the order they were founded.
  List<Ref<GuildInfo>> All() const;
  List<Ref<GuildInfo>> SearchByName(const std::string& text) const;

  // A line of the guild's log, which its room tells the members who are online once the call has committed.
  Ref<ChatInfo> AppendLog(GuildInfo& guild, const std::string& type, Dict msg, Dict changes = {});

  // The guild as a game reads it.
  static Value Shown(const GuildInfo& guild, bool withLogs = true);
  // Its own values only, as the reply key "Guild" that the game lays over its copy: members included, logs not.
  static Dict ShownValues(const GuildInfo& guild);

 private:
  List<Ref<GuildUser>> MembersOf(const std::string& guildId) const;
  Ref<GuildInfo> Load(const Dict& row, bool withLogs) const;

  CloudCall& call_;
};

// Who may do what in a guild: the roles that the master data lists for a guild function. The server asks this for
// every call that needs a right, whatever the game has already tested.
namespace GuildRights {

// Whether the member of that player (not an applicant) holds a role that the function's row lists. No row: nobody.
bool May(const GuildInfo& guild, const std::string& playerId, const std::string& funcName);
// Refuses the call as "NEED_PERMISSION" unless the caller may.
void Require(CloudCall& call, const GuildInfo& guild, const std::string& funcName);
// The rank of a role: the master 2, a sub-master 1, anyone else 0.
int RankOf(const std::string& role);

}  // namespace GuildRights

// The guild's funds and experience.
namespace GuildFunds {

// Adds money, up to `ConstValue.MaxGuildPoint`, and experience, with the levels it earns by `MasterGuild`.
void Add(GuildInfo& guild, int money, int exp);
// Takes the price from the guild's money, or refuses the call as "SHORTAGE_GUILDMONEY".
void Spend(CloudCall& call, GuildInfo& guild, int price);

}  // namespace GuildFunds

// For an account that is deleted: its membership or request ends for real. A master hands the role to the member of
// the highest role who joined first, and a guild left with nobody ends.
void LeaveGuildForGood(CloudCall& call);
