/*
 * Keeps guilds in the database and holds the rules for their rights, money and departures. A guild
 * is spread over three tables: its own row, its members and its log, which `Load` joins into one
 * `GuildInfo`. Changes are made to that object and written by the method for the table concerned:
 * `Save` for the guild's row, `SaveMember` for a member, `AppendLog` for the log. The functions of
 * `GuildFunds` change only the object, so their caller has to save it afterwards.
 */
#include "server/calls/guild_store.h"

#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "data/master/master_guild.h"
#include "data/player/chat_info.h"
#include "data/player/player_support.h"
#include "data/player/user_base.h"
#include "server/accounts/secrets.h"
#include "server/calls/cloud_call.h"
#include "server/players/player_store.h"

namespace {

// What the guild's row keeps: the members and the log have tables of their own.
constexpr std::string_view kUnstoredGuildFields[] = {"Members", "Logs"};

// Since the members are left out here, saving a guild doesn't save a changed member: that needs
// `SaveMember`.
Dict StoredGuild(const GuildInfo& guild) {
  Dict values = Util::ObjectToDic(Ref<Object>(const_cast<GuildInfo*>(&guild)));
  for (std::string_view field : kUnstoredGuildFields) values.Remove(field);
  return values;
}

// The owner's profile is left out because `MembersOf` reads it afresh from the player store on
// each load. The row's `player_id` keeps the link.
Dict StoredMember(const GuildUser& member) {
  Dict values = Util::ObjectToDic(Ref<Object>(const_cast<GuildUser*>(&member)));
  values.Remove("Owner");
  return values;
}

// Tells a broken UNIQUE constraint by the error's text. Other failures don't match, and the
// callers throw them on.
bool IsTakenName(const std::exception& error) { return Text::Contains(error.what(), "UNIQUE"); }

}  // namespace

// A negative limit would mean no limit to the query, so it is raised to 0, which also lets the
// trimming loop in `AppendLog` stop at an empty list.
int GuildStore::LogsKept() { return std::max(MasterTable::Const()->MaxCachedChatCount, 0); }

// The row needs only its `record` column. Without logs the guild's `Logs` aren't filled, which
// spares the lists of guilds a query for each.
Ref<GuildInfo> GuildStore::Load(const Dict& row, bool withLogs) const {
  const Ref<GuildInfo> guild = Util::RecordFrom<GuildInfo>(BackendProtocol::Read(row["record"].AsText()));
  guild->Members = MembersOf(guild->objectId);
  if (withLogs) {
    guild->Logs = call_.database()
                      .Query("SELECT record FROM guild_logs WHERE guild_id = ? ORDER BY id DESC LIMIT ?",
                             guild->objectId, LogsKept())
                      .Select([](const Dict& log) {
                        return Util::RecordFrom<ChatInfo>(BackendProtocol::Read(log["record"].AsText()));
                      });
  }
  return guild;
}

// Members come in the order their rows were first inserted. An update through `SaveMember` leaves
// a row in its place, so a changed role doesn't move a member.
List<Ref<GuildUser>> GuildStore::MembersOf(const std::string& guildId) const {
  return call_.database()
      .Query("SELECT player_id, record FROM guild_members WHERE guild_id = ? ORDER BY rowid", guildId)
      .Select([&](const Dict& row) {
        const Ref<GuildUser> member = Util::RecordFrom<GuildUser>(BackendProtocol::Read(row["record"].AsText()));
        member->Owner = Util::RecordFrom<UserBase>(Value(call_.players().PublicProfile(row["player_id"].AsText())));
        return member;
      });
}

Ref<GuildInfo> GuildStore::Find(const std::string& guildId) const {
  const auto row = call_.database().QueryOne("SELECT record FROM guilds WHERE id = ?", guildId);
  return row ? Load(*row, true) : nullptr;
}

Ref<GuildInfo> GuildStore::Require(const std::string& guildId) const {
  Ref<GuildInfo> guild = Find(guildId);
  call_.Require(guild != nullptr, "GuildNotFound");
  return guild;
}

// `player_id` is unique among the member rows, so a player has at most one guild, whether as a
// member or with a pending request.
Ref<GuildInfo> GuildStore::OfPlayer(const std::string& playerId) const {
  const auto row = call_.database().QueryOne("SELECT guild_id FROM guild_members WHERE player_id = ?", playerId);
  return row ? Find((*row)["guild_id"].AsText()) : nullptr;
}

// Refuses a player whose row is there but whom the guild doesn't count as a user, so a found guild
// alone isn't taken as membership.
Ref<GuildInfo> GuildStore::RequireOwn() const {
  const std::string me = call_.session().account.playerId;
  Ref<GuildInfo> guild = OfPlayer(me);
  call_.Require(guild && guild->IsGuildUser(me), "NotGuildMember");
  return guild;
}

// Looks for the membership's own id, which `AddMember` makes anew each time, and not for the
// player's id.
Ref<GuildUser> GuildStore::RequireMembership(const GuildInfo& guild, const std::string& guildUserId) const {
  const Ref<GuildUser> member = FindBy(guild.Members, &GuildUser::objectId, guildUserId);
  call_.Require(member != nullptr, "GuildUserNotFound");
  return member;
}

// The new guild starts at the level of the master table's first row, or at 1 when the table is
// empty. Its row goes in before the founder's, which refers to it by guild id.
Ref<GuildInfo> GuildStore::Create(const std::string& name, int64_t mark) {
  const Ref<GuildInfo> guild = New<GuildInfo>();
  guild->objectId = Secrets::NewObjectId();
  guild->Name = name;
  guild->Mark = mark;
  guild->Level = MasterTable::Instance().MasterGuild.Empty() ? 1 : MasterTable::Instance().MasterGuild[0]->Level;
  guild->createdAt = ServerDateTime::FromServerTime(call_.now);
  try {
    // The insert itself finds out whether the name is taken, so no other guild can take it between
    // a check and the write.
    call_.database().Run("INSERT INTO guilds VALUES (?, ?, ?, ?)", guild->objectId, name, call_.now,
                         BackendProtocol::Write(Value(StoredGuild(*guild))));
  } catch (const IoError& error) {
    if (IsTakenName(error)) call_.Refuse("GUILD_NAME_EXISTS");
    throw;
  }
  AddMember(*guild, call_.session().account.playerId, false, "Master");
  return guild;
}

// Writes only the `record` column. The `name` column, which the search and the unique names go by,
// is changed by `Rename`, so a new name must go through there.
void GuildStore::Save(const GuildInfo& guild) {
  call_.database().Run("UPDATE guilds SET record = ? WHERE id = ?", BackendProtocol::Write(Value(StoredGuild(guild))),
                       guild.objectId);
}

void GuildStore::Rename(GuildInfo& guild, const std::string& name) {
  guild.Name = name;
  try {
    // The column comes first because it can be refused; the record takes the new name only once
    // this has succeeded.
    call_.database().Run("UPDATE guilds SET name = ? WHERE id = ?", name, guild.objectId);
  } catch (const IoError& error) {
    if (IsTakenName(error)) call_.Refuse("GUILD_NAME_EXISTS");
    throw;
  }
  Save(guild);
}

// One statement serves new and known members: a player who already has a row gets it overwritten,
// even when it belonged to another guild. `Owner` must be set, since the player's id is taken from
// it.
void GuildStore::SaveMember(const GuildInfo& guild, const GuildUser& member) {
  call_.database().Run(
      "INSERT INTO guild_members VALUES (?, ?, ?, ?, ?) ON CONFLICT (player_id) DO UPDATE SET guild_id = "
      "excluded.guild_id, pending = excluded.pending, record = excluded.record",
      member.Owner->objectId, guild.objectId, member.objectId, member.TempUser,
      BackendProtocol::Write(Value(StoredMember(member))));
}

Ref<GuildUser> GuildStore::AddMember(GuildInfo& guild, const std::string& playerId, bool pending,
                                     const std::string& role) {
  // Takes out an earlier entry of the same player, such as a request now accepted, so that they
  // aren't listed twice.
  guild.RemoveUser(playerId);
  const Ref<GuildUser> member = New<GuildUser>();
  member->objectId = Secrets::NewObjectId();
  member->createdAt = ServerDateTime::FromServerTime(call_.now);
  member->Role = role;
  member->TempUser = pending;
  member->Owner = Util::RecordFrom<UserBase>(Value(call_.players().PublicProfile(playerId)));
  // `SaveMember` stores the row under this id, so it is set here whatever the profile holds.
  member->Owner->objectId = playerId;
  guild.Members.Add(member);
  SaveMember(guild, *member);
  return member;
}

// The guild's id in the condition spares the row of a player who has since moved to another guild.
void GuildStore::RemoveMember(GuildInfo& guild, const std::string& playerId) {
  guild.RemoveUser(playerId);
  call_.database().Run("DELETE FROM guild_members WHERE player_id = ? AND guild_id = ?", playerId, guild.objectId);
}

void GuildStore::Dissolve(const std::string& guildId) {
  call_.database().Run("DELETE FROM guilds WHERE id = ?", guildId);  // its members, requests and log go with it
}

// The logs are left out, but each guild still costs a query for its members and a profile for each
// of them.
List<Ref<GuildInfo>> GuildStore::All() const {
  return call_.database().Query("SELECT record FROM guilds ORDER BY created_at, id").Select([&](const Dict& row) {
    return Load(row, false);
  });
}

// `instr` takes the text literally, so "%" and "_" aren't wildcards as they would be with LIKE. An
// empty text matches all names, up to the limit.
List<Ref<GuildInfo>> GuildStore::SearchByName(const std::string& text) const {
  return call_.database()
      .Query("SELECT record FROM guilds WHERE instr(lower(name), lower(?)) > 0 ORDER BY created_at, id LIMIT ?", text,
             kListedGuilds)
      .Select([&](const Dict& row) { return Load(row, false); });
}

Ref<ChatInfo> GuildStore::AppendLog(GuildInfo& guild, const std::string& type, Dict msg, Dict changes) {
  const Ref<ChatInfo> log = New<ChatInfo>();
  log->TimeStamp = static_cast<int64_t>((call_.now - DateTime::UnixEpoch()).TotalMilliseconds());
  log->Type = type;
  log->Msg = std::move(msg);
  log->Changes = std::move(changes);
  call_.database().Run("INSERT INTO guild_logs (guild_id, created_at, record) VALUES (?, ?, ?)", guild.objectId,
                       call_.now, BackendProtocol::Write(Value(log)));
  // Deletes everything older than the newest `LogsKept()` entries of this guild. With 100 kept,
  // the 101st entry pushes out the oldest.
  call_.database().Run(
      "DELETE FROM guild_logs WHERE guild_id = ? AND id NOT IN "
      "(SELECT id FROM guild_logs WHERE guild_id = ? ORDER BY id DESC LIMIT ?)",
      guild.objectId, guild.objectId, LogsKept());
  // The list in memory follows the table, newest first, so a guild shown after this call has the
  // entry without being loaded again.
  guild.Logs.Insert(0, log);
  while (guild.Logs.Count() > LogsKept()) guild.Logs.RemoveAt(guild.Logs.Count() - 1);
  call_.guildNews.Add({guild.objectId, "GuildLog", Value(Util::ObjectToDic(log))});
  return log;
}

// Unlike `StoredGuild`, this keeps the members, since it is meant for reading and not for the row.
Value GuildStore::Shown(const GuildInfo& guild, bool withLogs) {
  Dict shown = Util::ObjectToDic(Ref<Object>(const_cast<GuildInfo*>(&guild)));
  if (!withLogs) shown.Remove("Logs");
  return Value(std::move(shown));
}

Dict GuildStore::ShownValues(const GuildInfo& guild) {
  Dict shown = Shown(guild, false).AsMap();
  return shown;
}

namespace GuildRights {

// Any other role ranks 0, below both named ones.
int RankOf(const std::string& role) { return role == "Master" ? 2 : role == "SubMaster" ? 1 : 0; }

// A function without a row in the permission table is refused to everyone, the master included.
bool May(const GuildInfo& guild, const std::string& playerId, const std::string& funcName) {
  const Ref<GuildUser> member = guild.GetGuildUser(playerId);
  if (!member) return false;
  const Ref<GuildFuncPermission> row =
      FindBy(MasterTable::Instance().GuildFuncPermission, &GuildFuncPermission::FuncName, funcName);
  return row && row->Roles.Contains(member->Role);
}

void Require(CloudCall& call, const GuildInfo& guild, const std::string& funcName) {
  call.Require(May(guild, call.session().account.playerId, funcName), "NEED_PERMISSION");
}

}  // namespace GuildRights

namespace GuildFunds {

void Add(GuildInfo& guild, int money, int exp) {
  // The sum is made in 64 bits, so it can't overflow before the cap is applied.
  guild.Money = std::min<int64_t>(int64_t{guild.Money} + money, MasterTable::Const()->MaxGuildPoint);
  guild.Exp += exp;
  const List<Ref<MasterGuild>>& levels = MasterTable::Instance().MasterGuild;
  // One gain can pass several levels. If level 1 needs 100 and level 2 needs 200, a guild at level
  // 1 with 350 goes to level 2 with 250, then to level 3 with 50. A level that needs 0 ends the
  // climb.
  for (Ref<MasterGuild> level = guild.GetMasterData(); level && level->Exp > 0 && guild.Exp >= level->Exp;
       level = guild.GetMasterData()) {
    const Ref<MasterGuild> next = FindBy(levels, &MasterGuild::Level, guild.Level + 1);
    if (!next) break;  // the top level keeps what it has
    guild.Exp -= level->Exp;
    guild.Level = next->Level;
  }
}

void Spend(CloudCall& call, GuildInfo& guild, int price) {
  // A negative price is refused as well, because subtracting it would add money.
  call.Require(price >= 0 && guild.Money >= price, "SHORTAGE_GUILDMONEY");
  guild.Money -= price;
}

}  // namespace GuildFunds

void LeaveGuildForGood(CloudCall& call) {
  GuildStore store(call);
  const std::string me = call.session().account.playerId;
  const Ref<GuildInfo> guild = store.OfPlayer(me);
  if (!guild) return;
  const Ref<GuildUser> member = guild->GetGuildUser(me);
  // The row was found but the guild gives no such user, so only the row goes: there is no role to
  // hand on and no departure to log.
  if (!member) return store.RemoveMember(*guild, me);
  const List<Ref<GuildUser>> others = guild->GetMembersWithoutOne(member->Owner);
  // The last member's departure ends the guild, so no heir is sought and no log is written.
  if (others.Empty()) return store.Dissolve(guild->objectId);
  // `member` still holds the removed entry, so its role and nickname can be read below.
  store.RemoveMember(*guild, me);
  if (member->Role == "Master") {
    Ref<GuildUser> heir = others[0];
    for (const Ref<GuildUser>& other : others) {
      // Only a higher rank replaces the heir, so among equals the first in the list wins: of a
      // normal member and two sub-masters, the first sub-master is chosen.
      if (GuildRights::RankOf(other->Role) > GuildRights::RankOf(heir->Role)) heir = other;
    }
    heir->Role = "Master";
    store.SaveMember(*guild, *heir);
    store.AppendLog(*guild, "ChangeGuildMaster",
                    {{"UserId", me},
                     {"UserRole", "Normal"},
                     {"TargetUserId", heir->Owner->objectId},
                     {"TargetUserRole", "Master"}});
  }
  // Logged after the change of master, so the departure stands above it in the newest-first log.
  store.AppendLog(*guild, "LeaveGuild", {{"UserId", me}, {"Nick", member->Owner->Nickname}});
}
