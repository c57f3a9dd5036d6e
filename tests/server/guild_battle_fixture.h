/*
 * Sets up two guilds of two players each in a running battle season, with a list in place of the
 * rooms: a battle to be opened lands in opened, where a test reads it. The constructor restarts
 * the server with the rooms' options, restores the guild tables, adds the season's rows and then
 * founds the guilds. It ends as the Lanterns' master, so a test that acts for another player calls
 * As first.
 */
#pragma once

#include "data/master/master_guild_battle.h"
#include "server/calls/guild_battles.h"
#include "server/calls/guild_store.h"
#include "server/guild_fixture.h"
#include "server/rooms/guild_battle_match.h"
#include "server/rooms/room_tickets.h"

// A season running through May 2030 with one battle time, Saturday 20:00 to 21:00; it is Monday noon. The Lanterns
// are the master's with one member; the Embers a rival's with one.
class GuildBattleTest : public GuildTest {
 protected:
  GuildBattleTest() {
    // The options have to be set before Restart(), which starts the server with them.
    options.roomAddress = "127.0.0.1:4100";
    options.roomTickets = &tickets;
    options.liveSeatOf = [](const std::string&) { return Dict{}; };
    options.openGuildBattle = [this](const GuildBattleSetup& setup) { opened.Add(setup); };
    MasterTable& tables = MasterTable::Instance();
    // A start with the rooms' options reads the master data anew: the guilds' tables are kept across it.
    const auto levels = tables.MasterGuild;
    const auto marks = tables.MasterGuildMark;
    const auto rights = tables.GuildFuncPermission;
    const auto tunables = tables.ConstValue;
    Restart();
    // The kept tables go back before rows are added; otherwise this assignment would drop the new
    // GuildBattleRequest right.
    tables.MasterGuild = levels;
    tables.MasterGuildMark = marks;
    tables.GuildFuncPermission = rights;
    tables.ConstValue = tunables;
    const auto right = New<GuildFuncPermission>();
    right->Enabled = true;
    right->FuncName = "GuildBattleRequest";
    right->Roles = {"Master", "SubMaster"};
    tables.GuildFuncPermission.Add(right);
    const auto season = New<MasterGuildBattleSeason>();
    season->Enabled = true;
    season->Season = 1;
    season->BeginDate = ServerDateTime::FromServerTime(DateTime(2030, 4, 1));
    season->EndDate = ServerDateTime::FromServerTime(DateTime(2030, 7, 1));
    tables.MasterGuildBattleSeason = {season};
    const auto time = New<GuildBattleTime>();
    time->Enabled = true;
    time->DayOfWeek = 6;
    time->Hour = 20;
    time->Duration = 60;
    time->BattleDuration = 60;
    tables.GuildBattleTime = {time};
    const auto reward = [](const std::string& type, int minimum, int money, int gold) {
      const auto row = New<MasterGuildPvPReward>();
      row->Enabled = true;
      row->Type = type;
      row->MinContribution = minimum;
      row->GuildMoney = money;
      if (gold > 0) row->Rewards = {New<GeneralReward>("Gold", gold)};
      return row;
    };
    // On a win, 40 points reach the row of 30 and earn 90 gold, while 20 reach only the row of 10
    // and earn 50.
    tables.MasterGuildPvPReward = {reward("GuildBattle_Win", 0, 100, 0), reward("GuildBattle_Lose", 0, 40, 0),
                                   reward("ContributionPoint_Win", 10, 0, 50),
                                   reward("ContributionPoint_Win", 30, 0, 90)};
    MasterTable::Const()->GBMinGuildMemberCnt = 2;
    // A winning guild whose players gave 60 points gets 60 / 100 of its 100 money.
    MasterTable::Const()->GBMinTotalContributionPoint = 100;
    lanterns = GuildWithMember("member", member);
    // NewPlayer also makes the new player the caller, so rival founds the Embers and other joins
    // them.
    rival = NewPlayer("rival");
    Enrich(10, 1000);
    embers = Found("Embers");
    other = NewPlayer("other");
    EXPECT_EQ(Call("JoinGuild", {{"GuildID", embers}}).error, "");
    As(master);
  }

  // Sent by the current player; the result is empty when the request went through.
  std::string Request(const std::string& guild) {
    return Call("GuildBattleRequest", {{"GuildID", guild}, {"TimeID", 0}}).error;
  }

  RoomTickets tickets;
  List<GuildBattleSetup> opened;
  std::string lanterns, member, rival, embers, other;
};
