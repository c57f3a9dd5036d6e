#include "data/master/const_value.h"
#include "data/master/master_guild.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "server/game_service.h"
#include "server/players/bot_players.h"

// The bots' day at their guilds. A founder is given what founding asks, as a player who had played that far would
// have; everything else goes through the calls that a game makes.

namespace {

constexpr int kFounderEvery = 10;  // bots 0, 10, 20 ... found a guild each

// The emblem's part of that layer that every new guild is offered first.
int FirstOfferedPart(int type) {
  const Ref<MasterGuildMark> part = MasterTable::Instance().MasterGuildMark.Find(
      [&](const Ref<MasterGuildMark>& row) { return row->Enabled && row->Default && row->Type == type; });
  return part ? part->ID : 0;
}

bool IsMember(const Value& guild, const std::string& playerId) {
  if (!guild.IsMap() || !guild.Get("Members").IsList()) return false;
  for (const Value& member : guild.Get("Members").AsList()) {
    if (member.Get("Owner").Get("objectId").ToString() == playerId) return !member.Get("TempUser").To<bool>();
  }
  return false;
}

}  // namespace

void BotPlayers::FindGuild() {
  stage_ = Stage::Done;
  const std::string me = Call("GameBoot")["GameUser"].Get("objectId").ToString();
  const Value mine = Call("FetchMyGuildInfo").Get("GuildInfo");
  if (mine.IsMap()) {
    guild_ = mine;
    if (IsMember(mine, me)) stage_ = Stage::GuildAttend;
    return;  // an ask waits for its answer
  }
  if (number_ % kFounderEvery == 0) return FoundGuild();
  const Value listed = Call("FetchRecommendedGuildList").Get("guilds");
  if (!listed.IsList() || listed.AsList().Empty()) return;
  // Newcomers to a guild go where they are fewest.
  Value chosen;
  int fewest = std::numeric_limits<int>::max();
  for (const Value& guild : listed.AsList()) {
    const int members = guild.Get("Members").IsList() ? guild.Get("Members").AsList().Count() : 0;
    if (members < fewest) {
      fewest = members;
      chosen = guild;
    }
  }
  const bool asks = chosen.Get("ReviewJoin").To<bool>();
  const Value joined = Call(asks ? "RequestJoinGuild" : "JoinGuild", {{"GuildID", chosen.Get("objectId")}});
  if (!asks && joined["ErrNo"] == "0") {
    guild_ = joined.Get("GuildInfo");
    stage_ = Stage::GuildAttend;
  }
}

void BotPlayers::FoundGuild() {
  const Dict settings = service_.ReadSettings("bots.json");
  const Value names = settings.GetOr("Guilds");
  const int index = number_ / kFounderEvery;
  if (!names.IsList() || index >= names.AsList().Count()) return;
  const Ref<ConstValue> rules = MasterTable::Const();
  const std::string playerId = Call("GameBoot")["GameUser"].Get("objectId").ToString();
  const Ref<StoredPlayer> stored = service_.players.Load(playerId);
  stored->user->Level = std::max(stored->user->Level, rules->CreateGuildReqLv);
  stored->user->Gold = std::max(stored->user->Gold, rules->CreateGuildGold);
  stored->Save(service_.database);
  const Value founded = Call("CreateGuild", {{"GuildName", names[index]},
                                             {"Bg", FirstOfferedPart(0)},
                                             {"Frame", FirstOfferedPart(1)},
                                             {"Icon", FirstOfferedPart(2)}});
  if (founded["ErrNo"] != "0") return;
  guild_ = founded.Get("GuildInfo");
  stage_ = Stage::GuildAttend;
}

// The first gold donation, once a day, when the bot can pay it.
void BotPlayers::Donate() {
  stage_ = Stage::GuildChat;
  const Ref<::GuildDonate> gift = MasterTable::Instance().GuildDonate.Find(
      [](const Ref<::GuildDonate>& option) { return option->Enabled && option->CurrencyType == "Gold"; });
  if (!gift || !guild_.IsMap()) return;
  Call("DonateGuildPoint", {{"GuildID", guild_.Get("objectId")}, {"ID", gift->ID}});
}

// A line of the settings' guild talk, through the guild's lobby and room with the pass the backend gives a member.
// The line is said once a server day, but the seat is taken at every start: a server started again the same day
// shows the same members online in the guild's room as before.
void BotPlayers::SayInGuild() {
  stage_ = Stage::GuildAccept;
  const Value lines = service_.ReadSettings("bots.json").GetOr("GuildChatLines");
  if (!service_.options.houseGuildChat || !lines.IsList() || lines.AsList().Empty() || !guild_.IsMap() ||
      playerId_.empty()) {
    return;
  }
  const bool speaks = FirstToday("GuildChatDay");
  const Value pass = Call("GetPvPLobbyAddress");
  if (pass["ErrNo"] != "0") return;
  const List<Value>& said = lines.AsList();
  service_.options.houseGuildChat(playerId_, guild_.Get("objectId").ToString(), pass.Get("ticket").ToString(),
                                  speaks ? said[number_ % said.Count()].ToString() : "");
}

// A master or deputy takes in whoever has asked, while there is room; the server decides each.
void BotPlayers::TakeInAsks() {
  stage_ = Stage::Done;
  const Value guild = Call("FetchMyGuildInfo").Get("GuildInfo");
  if (!guild.IsMap() || !guild.Get("Members").IsList()) return;
  for (const Value& member : guild.Get("Members").AsList()) {
    if (!member.Get("TempUser").To<bool>()) continue;
    if (Call("AcceptGuildJoinRequest", {{"GuildUserID", member.Get("objectId")}})["ErrNo"] != "0") return;
  }
}
