/*
 * Sets up guild master data and one player ready to found a guild, and gives guild tests short
 * ways to act as different players and to look into the store. Requests go out as the player held
 * in token and playerId, which As switches using the accounts remembered in tokens. Enriching,
 * founding and joining therefore apply to whoever is current at that moment. Some helpers go
 * straight to GuildStore instead of through a request, so a test can read or set a guild whatever
 * the current player's role.
 */
#pragma once

#include "data/master/const_value.h"
#include "data/master/master_guild.h"
#include "server/calls/guild_store.h"
#include "server/service_fixture.h"

// A service with small guild levels, emblem parts and the permission table, and a master of no guild yet logged in.
inline Ref<MasterGuildMark> MarkPart(int type, int id, bool offered, int price) {
  const auto part = New<MasterGuildMark>();
  part->ID = id;
  part->Type = type;
  part->Enabled = true;
  part->Default = offered;
  part->Price = price;
  return part;
}

class GuildTest : public ServiceTest {
 protected:
  // The tables come first; the player already logged in is then kept as master, and level 10 with
  // 1000 gold meets the founding terms of level 5 and 700 gold.
  GuildTest() {
    SetGuildTables();
    master = playerId;
    tokens.Set(master, token);
    Enrich(10, 1000);
  }

  // The master data of the guilds, which a restart of the service installs anew.
  static void SetGuildTables() {
    const Ref<ConstValue> tunables = MasterTable::Const();
    tunables->CreateGuildReqLv = 5;
    tunables->CreateGuildGold = 700;
    tunables->GuildNameChangePrice = 40;
    tunables->GuildJoinCooltimeSec = 3600;
    tunables->MaxGuildPoint = 1000;
    MasterTable& tables = MasterTable::Instance();
    const auto level = [](int number, int exp, int members, int subMasters) {
      const auto row = New<MasterGuild>();
      row->Enabled = true;
      row->Level = number;
      row->Exp = exp;
      row->MaxMember = members;
      row->MaxSubMaster = subMasters;
      return row;
    };
    tables.MasterGuild = {level(1, 100, 3, 1), level(2, 0, 4, 2)};
    tables.MasterGuildMark = {MarkPart(0, 1, true, 0),   MarkPart(0, 2, false, 30), MarkPart(1, 1, true, 0),
                              MarkPart(1, 2, false, 50), MarkPart(2, 1, true, 0),   MarkPart(2, 7, false, 20)};
    // The rows below are appended to a table that outlives a single fixture, so without this
    // clearing a further set-up would add them a second time.
    tables.GuildFuncPermission.Clear();
    for (const auto& [func, roles] : std::initializer_list<std::pair<std::string, List<std::string>>>{
             {"AcceptGuildJoinRequest", {"Master", "SubMaster"}},
             {"DeleteGuildJoinRequest", {"Master", "SubMaster"}},
             {"KickGuildUser", {"Master", "SubMaster"}},
             {"ChangeGuildUserRole", {"Master"}},
             {"ChangeGuildName", {"Master"}},
             {"ChangeReviewJoin", {"Master", "SubMaster"}},
             {"SetGuildNotice", {"Master", "SubMaster"}},
             {"SetGuildHelloMsg", {"Master", "SubMaster", ""}},
             {"SetGuildMark", {"Master"}},
             {"ReserveGuildSupply", {"Master", "SubMaster"}},
             {"LearnGuildSkill", {"Master", "SubMaster"}},
             {"EnchantGuildSkill", {"Master", "SubMaster", ""}},
             {"UpgradeGuildShop", {"Master"}}}) {
      const auto row = New<GuildFuncPermission>();
      row->Enabled = true;
      row->FuncName = func;
      row->Roles = roles;
      tables.GuildFuncPermission.Add(row);
    }
  }

  // Leaves the new player as the current one, so a test that goes on as the master must call
  // As(master) afterwards.
  std::string NewPlayer(const std::string& name) {
    const std::string id = SignUpPlayer(name);
    tokens.Set(id, token);
    return id;
  }
  void As(const std::string& who) {
    token = tokens[who];
    playerId = who;
  }
  // Replaces the current player's level and gold rather than adding to them.
  void Enrich(int level, int gold) {
    RunAsFunction([&](CloudCall& call) {
      call.user()->Level = level;
      call.user()->Gold = gold;
    });
  }
  std::string Found(const std::string& name) {
    const Answer answer = Call("CreateGuild", {{"GuildName", name}, {"Bg", 1}, {"Frame", 1}, {"Icon", 1}});
    EXPECT_EQ(answer.error, "");
    return answer.result["GuildInfo"]["objectId"].AsText();
  }
  Ref<GuildInfo> Stored(const std::string& guildId) {
    Ref<GuildInfo> guild;
    RunAsFunction([&](CloudCall& call) { guild = GuildStore(call).Find(guildId); });
    return guild;
  }
  // Gives the id of the membership entry, not of the player, or an empty string when the guild has
  // no member owned by that player.
  std::string MembershipOf(const std::string& guildId, const std::string& who) {
    const Ref<GuildInfo> guild = Stored(guildId);
    for (const Ref<GuildUser>& member : guild->Members)
      if (member->Owner->objectId == who) return member->objectId;
    return "";
  }
  void SetFunds(const std::string& guildId, int money) {
    RunAsFunction([&](CloudCall& call) {
      GuildStore store(call);
      const Ref<GuildInfo> guild = store.Find(guildId);
      guild->Money = money;
      store.Save(*guild);
    });
  }
  // A guild of the master, with a member who joined freely.
  std::string GuildWithMember(const std::string& memberName, std::string& member) {
    // Found runs as the current player, so the master must be current here. NewPlayer then makes
    // the member current, which is why JoinGuild is theirs.
    const std::string guild = Found("Lanterns");
    member = NewPlayer(memberName);
    EXPECT_EQ(Call("JoinGuild", {{"GuildID", guild}}).error, "");
    As(master);
    return guild;
  }

  std::string master;
  Map<std::string, std::string> tokens;
};
