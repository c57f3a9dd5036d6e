#include "core/forbidden_words.h"
#include "data/master/const_value.h"
#include "data/master/master_guild.h"
#include "data/player/chat_info.h"
#include "server/calls/cloud_call.h"
#include "server/calls/guild_routine.h"
#include "server/calls/guild_store.h"
#include "server/calls/name_rules.h"
#include "server/calls/wallet.h"

namespace {

constexpr int kLongestGuildName = 14;
constexpr size_t kLongestHello = 300;   // bytes
constexpr size_t kLongestNotice = 600;  // bytes

std::string Me(CloudCall& call) { return call.session().account.playerId; }

// The guild as the game keeps it, in the reply key that its queue lays over its copy.
void ReplyGuild(CloudCall& call, const GuildInfo& guild) { call.reply.Set("Guild", GuildStore::ShownValues(guild)); }

// A role as the log writes it: the ordinary member's empty role reads "Normal".
std::string LoggedRole(const std::string& role) { return role.empty() ? "Normal" : role; }

void RequireFitGuildName(CloudCall& call, const std::string& name) {
  call.Require(IsFitForName(name, kLongestGuildName), "TOAST_INVALID_NICKNAME");
  call.Require(!ClientUtil::ContainsForbiddenWord(name, ClientUtil::ForbiddenWordType::Name),
               "TOAST_CONTAINS_FORBIDDEN_WORD");
}

// A player who left a guild, or was sent away, waits before joining or founding another.
void RequireRejoinWaitOver(CloudCall& call) {
  const DateTime free = call.user()->GuildLeaveTime.AddSeconds(MasterTable::Const()->GuildJoinCooltimeSec);
  call.Require(call.now >= free, "GUILD_JOIN_COOLTIME");
}

void RequireRoom(CloudCall& call, const GuildInfo& guild) {
  const Ref<MasterGuild> level = guild.GetMasterData();
  call.Require(level && guild.GetMembers().Count() < level->MaxMember, "ERR_MAX_MEMBERS");
}

// The guild that the call names must be the caller's own.
Ref<GuildInfo> NamedOwnGuild(CloudCall& call) {
  const Ref<GuildInfo> guild = GuildStore(call).RequireOwn();
  call.Require(guild->objectId == call.params.Text("GuildID", 64), "NotGuildMember");
  return guild;
}

// A part of an emblem: the enabled row of that layer, and for a new guild one of those offered to every guild.
Ref<MasterGuildMark> MarkPart(CloudCall& call, int type, std::string_view parameter, bool founding) {
  const int id = call.params.Int(parameter);
  const Ref<MasterGuildMark> row = MasterTable::Instance().MasterGuildMark.Find(
      [&](const Ref<MasterGuildMark>& part) { return part->Type == type && part->ID == id; });
  if (!row || !row->Enabled || (founding && !row->Default)) Parameters::Refuse(parameter, "a part of the emblem");
  return row;
}

int64_t MarkOf(int background, int frame, int icon) {
  return int64_t{background} + int64_t{frame} * 10'000 + int64_t{icon} * 100'000'000;
}

Dict MemberMsg(const GuildUser& member) {
  return {{"UserId", member.Owner->objectId}, {"GuildUserId", member.objectId}, {"Nick", member.Owner->Nickname}};
}

// The guilds of a list, as its screen reads them: without their logs.
List<Value> Listed(const List<Ref<GuildInfo>>& guilds) {
  return guilds.Select([](const Ref<GuildInfo>& guild) { return GuildStore::Shown(*guild, false); });
}

// The first `count` guilds by the key, highest first (the earlier founded ahead on a tie), and the caller's place.
void ReplyRanking(CloudCall& call, List<Ref<GuildInfo>> guilds, const std::function<int64_t(const GuildInfo&)>& key) {
  guilds.SortByDescending([&](const Ref<GuildInfo>& guild) { return key(*guild); });
  const std::string me = Me(call);
  const int mine = guilds.FindIndex([&](const Ref<GuildInfo>& guild) { return guild->IsGuildUser(me); });
  call.reply.Set("myGuildRank", mine + 1);
  call.reply.Set("guilds", Listed(guilds.Take(GuildStore::kListedGuilds)));
}

}  // namespace

CLOUD_FUNCTION(CreateGuild) {
  const Ref<UserInfo> user = call.user();
  const std::string name = Text::Trim(call.params.Text("GuildName"));
  GuildStore store(call);
  const Ref<GuildInfo> own = store.OfPlayer(user->objectId);
  call.Require(!own || !own->IsGuildUser(user->objectId), "ALREADY_IN_GUILD");
  RequireFitGuildName(call, name);
  call.Require(user->Level >= MasterTable::Const()->CreateGuildReqLv, "GUILD_LEVEL_TOO_LOW");
  RequireRejoinWaitOver(call);
  const int background = MarkPart(call, 0, "Bg", true)->ID;
  const int frame = MarkPart(call, 1, "Frame", true)->ID;
  const int icon = MarkPart(call, 2, "Icon", true)->ID;
  Charge(call, "Gold", MasterTable::Const()->CreateGuildGold);
  const Ref<GuildInfo> guild = store.Create(name, MarkOf(background, frame, icon));
  store.AppendLog(*guild, "CreateGuild", MemberMsg(*guild->GetGuildMaster()));
  call.reply.Set("GuildInfo", GuildStore::Shown(*guild));
}

CLOUD_FUNCTION(JoinGuild) {
  GuildStore store(call);
  const Ref<GuildInfo> guild = store.Require(call.params.Text("GuildID", 64));
  const std::string me = Me(call);
  // A member is in already: the guild is the answer.
  if (guild->IsGuildUser(me)) return call.reply.Set("GuildInfo", GuildStore::Shown(*guild));
  const Ref<GuildInfo> current = store.OfPlayer(me);
  call.Require(!current || !current->IsGuildUser(me), "ALREADY_IN_GUILD");
  call.Require(!guild->ReviewJoin, "UseRequestJoinGuild");
  RequireRejoinWaitOver(call);
  RequireRoom(call, *guild);
  if (current) store.RemoveMember(*current, me);  // the request it had made elsewhere
  const Ref<GuildUser> member = store.AddMember(*guild, me, false);
  store.AppendLog(*guild, "JoinGuild", MemberMsg(*member));
  call.reply.Set("GuildInfo", GuildStore::Shown(*guild));
}

// One request at a time: a new one withdraws the request made to another guild.
CLOUD_FUNCTION(RequestJoinGuild) {
  GuildStore store(call);
  const Ref<GuildInfo> guild = store.Require(call.params.Text("GuildID", 64));
  const std::string me = Me(call);
  const Ref<GuildInfo> current = store.OfPlayer(me);
  call.Require(!current || !current->IsGuildUser(me), "ALREADY_IN_GUILD");
  if (current && current->objectId == guild->objectId) return call.reply.Set("GuildInfo", GuildStore::Shown(*guild));
  call.Require(guild->ReviewJoin, "UseJoinGuild");
  RequireRejoinWaitOver(call);
  RequireRoom(call, *guild);
  if (current) store.RemoveMember(*current, me);
  const Ref<GuildUser> member = store.AddMember(*guild, me, true);
  store.AppendLog(*guild, "RequestJoinGuild", MemberMsg(*member));
  call.reply.Set("GuildInfo", GuildStore::Shown(*guild));
}

CLOUD_FUNCTION(AcceptGuildJoinRequest) {
  GuildStore store(call);
  const Ref<GuildInfo> guild = store.RequireOwn();
  GuildRights::Require(call, *guild, "AcceptGuildJoinRequest");
  const Ref<GuildUser> applicant = store.RequireMembership(*guild, call.params.Text("GuildUserID", 64));
  call.Require(applicant->TempUser, "AlreadyMember");
  RequireRoom(call, *guild);
  applicant->TempUser = false;
  applicant->createdAt = ServerDateTime::FromServerTime(call.now);
  store.SaveMember(*guild, *applicant);
  store.AppendLog(*guild, "AcceptGuildJoinRequest",
                  {{"UserId", Me(call)},
                   {"TargetUserId", applicant->Owner->objectId},
                   {"TargetGuildUserId", applicant->objectId},
                   {"TargetNick", applicant->Owner->Nickname}});
  ReplyGuild(call, *guild);
}

CLOUD_FUNCTION(DeleteGuildJoinRequest) {
  GuildStore store(call);
  const Ref<GuildInfo> guild = store.RequireOwn();
  GuildRights::Require(call, *guild, "DeleteGuildJoinRequest");
  const Ref<GuildUser> applicant = store.RequireMembership(*guild, call.params.Text("GuildUserID", 64));
  call.Require(applicant->TempUser, "AlreadyMember");
  store.RemoveMember(*guild, applicant->Owner->objectId);
  store.AppendLog(*guild, "DeleteGuildJoinRequest",
                  {{"UserId", Me(call)}, {"TargetUserId", applicant->Owner->objectId}});
  ReplyGuild(call, *guild);
}

// Only a member of a lower role than the caller's may be sent away, and waits to join again as one who left.
CLOUD_FUNCTION(KickGuildUser) {
  GuildStore store(call);
  const Ref<GuildInfo> guild = NamedOwnGuild(call);
  GuildRights::Require(call, *guild, "KickGuildUser");
  const Ref<GuildUser> target = store.RequireMembership(*guild, call.params.Text("GuildUserID", 64));
  call.Require(!target->TempUser, "NotGuildMember");
  const Ref<GuildUser> me = guild->GetGuildUser(Me(call));
  call.Require(GuildRights::RankOf(target->Role) < GuildRights::RankOf(me->Role), "NEED_PERMISSION");
  const std::string targetId = target->Owner->objectId;
  const std::string targetNick = target->Owner->Nickname;
  store.RemoveMember(*guild, targetId);
  call.OtherUser(targetId)->GuildLeaveTime = call.now;
  store.AppendLog(*guild, "KickGuildUser",
                  {{"UserId", Me(call)}, {"TargetUserId", targetId}, {"TargetNick", targetNick}});
  ReplyGuild(call, *guild);
}

// The master stays until the role is handed over, unless nobody else is left: the guild then ends with them.
CLOUD_FUNCTION(LeaveGuild) {
  const std::string guildId = call.params.Text("GuildID", 64);
  GuildStore store(call);
  const std::string me = Me(call);
  const Ref<GuildInfo> guild = store.OfPlayer(me);
  if (!guild || guild->objectId != guildId) return;  // out of that guild already: nothing to leave
  const Ref<GuildUser> member = guild->GetGuildUser(me);
  if (!member) return store.RemoveMember(*guild, me);  // a request withdrawn
  if (member->Role == "Master") {
    call.Require(guild->GetMembers().Count() == 1, "GUILD_MASTER_CANNOT_LEAVE");
    store.Dissolve(guild->objectId);
  } else {
    store.RemoveMember(*guild, me);
    store.AppendLog(*guild, "LeaveGuild", {{"UserId", me}, {"Nick", member->Owner->Nickname}});
  }
  call.user()->GuildLeaveTime = call.now;
}

// A hand-over makes the master a sub-master while the level has room for one more, else an ordinary member.
CLOUD_FUNCTION(ChangeGuildUserRole) {
  GuildStore store(call);
  const Ref<GuildInfo> guild = NamedOwnGuild(call);
  GuildRights::Require(call, *guild, "ChangeGuildUserRole");
  const Ref<GuildUser> target = store.RequireMembership(*guild, call.params.Text("GuildUserID", 64));
  const std::string role = call.params.Text("Role", 16);
  if (role != "" && role != "SubMaster" && role != "Master") Parameters::Refuse("Role", "a role");
  call.Require(!target->TempUser, "NotGuildMember");
  const Ref<GuildUser> me = guild->GetGuildUser(Me(call));
  const Ref<MasterGuild> level = guild->GetMasterData();
  const int subMastersBeside = guild->GetSubMasterCount() - (target->Role == "SubMaster");
  if (target->Role != role) {
    call.Require(target != me && GuildRights::RankOf(target->Role) < GuildRights::RankOf(me->Role) &&
                     GuildRights::RankOf(role) < GuildRights::RankOf(me->Role) + (role == "Master"),
                 "NEED_PERMISSION");
    if (role == "Master") {
      call.Require(me->Role == "Master", "NEED_PERMISSION");
      me->Role = level && subMastersBeside < level->MaxSubMaster ? "SubMaster" : "";
      store.SaveMember(*guild, *me);
    } else if (role == "SubMaster") {
      call.Require(level && subMastersBeside < level->MaxSubMaster, "MaxSubMaster");
    }
    target->Role = role;
    store.SaveMember(*guild, *target);
    store.AppendLog(*guild, role == "Master" ? "ChangeGuildMaster" : "ChangeGuildUserRole",
                    {{"UserId", me->Owner->objectId},
                     {"UserRole", LoggedRole(me->Role)},
                     {"TargetUserId", target->Owner->objectId},
                     {"TargetNick", target->Owner->Nickname},
                     {"TargetUserRole", LoggedRole(target->Role)}});
  }
  call.reply.Set("TargetUserId", target->Owner->objectId);
  call.reply.Set("TargetUserRole", target->Role);
  call.reply.Set("RequestUserId", me->Owner->objectId);
  call.reply.Set("RequestUserRole", me->Role);
  ReplyGuild(call, *guild);
}

// Paid from the guild's money; the name that the guild has already costs nothing.
CLOUD_FUNCTION(ChangeGuildName) {
  GuildStore store(call);
  const Ref<GuildInfo> guild = NamedOwnGuild(call);
  GuildRights::Require(call, *guild, "ChangeGuildName");
  const std::string name = Text::Trim(call.params.Text("GuildName"));
  if (name != guild->Name) {
    RequireFitGuildName(call, name);
    GuildFunds::Spend(call, *guild, MasterTable::Const()->GuildNameChangePrice);
    store.Rename(*guild, name);
    store.AppendLog(*guild, "ChangeGuildName", {{"UserId", Me(call)}, {"Name", name}},
                    {{"Guild", Dict{{"Name", name}, {"Money", guild->Money}}}});
  }
  ReplyGuild(call, *guild);
}

CLOUD_FUNCTION(ChangeReviewJoin) {
  GuildStore store(call);
  const Ref<GuildInfo> guild = store.RequireOwn();
  GuildRights::Require(call, *guild, "ChangeReviewJoin");
  const bool review = call.params.Bool("ReviewJoin");
  if (guild->ReviewJoin != review) {
    guild->ReviewJoin = review;
    store.Save(*guild);
    store.AppendLog(*guild, "ChangeReviewJoin", {{"UserId", Me(call)}, {"ReviewJoin", review ? "true" : "false"}},
                    {{"Guild", Dict{{"ReviewJoin", review}}}});
  }
  ReplyGuild(call, *guild);
}

CLOUD_FUNCTION(SetGuildHelloMsg) {
  GuildStore store(call);
  const Ref<GuildInfo> guild = store.RequireOwn();
  GuildRights::Require(call, *guild, "SetGuildHelloMsg");
  guild->Hello = call.params.Text("HelloMsg", kLongestHello);
  store.Save(*guild);
  ReplyGuild(call, *guild);
}

// There is no push service: "SendPush" is read and the members online learn the notice from the log.
CLOUD_FUNCTION(SetGuildNotice) {
  GuildStore store(call);
  const Ref<GuildInfo> guild = store.RequireOwn();
  GuildRights::Require(call, *guild, "SetGuildNotice");
  const std::string notice = ShownText(call.params.Text("Notice", kLongestNotice));  // as the chat's lines
  if (call.params.Has("SendPush")) call.params.Bool("SendPush");
  if (guild->Notice != notice) {
    guild->Notice = notice;
    store.Save(*guild);
    store.AppendLog(*guild, "SetGuildNotice", {{"UserId", Me(call)}}, {{"Guild", Dict{{"Notice", notice}}}});
  }
  ReplyGuild(call, *guild);
}

// Each part that changes costs its own price, from the guild's money. The same emblem again costs nothing.
CLOUD_FUNCTION(SetGuildMark) {
  GuildStore store(call);
  const Ref<GuildInfo> guild = store.RequireOwn();
  GuildRights::Require(call, *guild, "SetGuildMark");
  const List<Ref<MasterGuildMark>> parts{MarkPart(call, 0, "Bg", false), MarkPart(call, 1, "Frame", false),
                                         MarkPart(call, 2, "Icon", false)};
  int price = 0;
  int64_t saved = guild->Mark;
  for (const Ref<MasterGuildMark>& part : parts) {
    if (saved % 10'000 != part->ID) price += part->Price;
    saved /= 10'000;
  }
  const int64_t mark = MarkOf(parts[0]->ID, parts[1]->ID, parts[2]->ID);
  if (mark != guild->Mark) {
    GuildFunds::Spend(call, *guild, price);
    guild->Mark = mark;
    store.Save(*guild);
    store.AppendLog(*guild, "SetGuildMark", {{"UserId", Me(call)}},
                    {{"Guild", Dict{{"Mark", mark}, {"Money", guild->Money}}}});
  }
  ReplyGuild(call, *guild);
}

CLOUD_FUNCTION(FetchMyGuildInfo) {
  GuildStore store(call);
  if (const Ref<GuildInfo> guild = store.OfPlayer(Me(call))) {
    if (guild->IsGuildUser(Me(call))) {
      GuildSupply::Turn(store, *guild, call.now);
      call.reply.Set("Guild", GuildStore::ShownValues(*guild));  // laid over the game's copy by its call queue
    }
    call.reply.Set("GuildInfo", GuildStore::Shown(*guild));
  }
}

CLOUD_FUNCTION(FetchGuildInfos) {
  const List<std::string> ids = call.params.Texts("guildIDs");
  GuildStore store(call);
  List<Value> guilds;
  for (const std::string& id : ids) {
    if (const Ref<GuildInfo> guild = store.Find(id)) guilds.Add(GuildStore::Shown(*guild, false));
  }
  call.reply.Set("GuildInfos", std::move(guilds));
}

// Guilds with room for one more, the most famous first.
CLOUD_FUNCTION(FetchRecommendedGuildList) {
  const std::string me = Me(call);
  List<Ref<GuildInfo>> open = GuildStore(call).All().Where([&](const Ref<GuildInfo>& guild) {
    const Ref<MasterGuild> level = guild->GetMasterData();
    return !guild->IsGuildUser(me) && level && guild->GetMembers().Count() < level->MaxMember;
  });
  open.SortByDescending(&GuildInfo::GetTotalFame);
  call.reply.Set("guilds", Listed(open.Take(GuildStore::kListedGuilds)));
}

CLOUD_FUNCTION(SearchGuildsByName) {
  const std::string text = Text::Trim(call.params.Text("Search", 64));
  call.Require(!text.empty(), "FAIL_FETCH_GUILD_LIST");
  call.reply.Set("guilds", Listed(GuildStore(call).SearchByName(text)));
}

CLOUD_FUNCTION(GetTopGuildRankFame) {
  ReplyRanking(call, GuildStore(call).All(), [](const GuildInfo& guild) { return guild.GetTotalFame(); });
}

// Only guilds that have won honour are ranked, as in the place of the caller's own guild and in a season's standings.
// A guild that never fought has no season to stand in, and the game titles the list by its guilds' seasons.
CLOUD_FUNCTION(GetTopGuildRankHonor) {
  ReplyRanking(call, GuildStore(call).All().Where([](const Ref<GuildInfo>& guild) { return guild->BattleScore > 0; }),
               [](const GuildInfo& guild) { return guild.BattleScore; });
}
