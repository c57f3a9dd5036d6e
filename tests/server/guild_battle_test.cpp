#include "core/record_copy.h"
#include "core/rooms/room_states.h"
#include "data/master/master_guild_battle.h"
#include "server/calls/cloud_call.h"
#include "server/calls/guild_battles.h"
#include "server/calls/guild_store.h"
#include "server/guild_battle_fixture.h"
#include "server/rooms/guild_battle_match.h"
#include "server/rooms/guild_battle_room.h"

namespace {

TEST_F(GuildBattleTest, AChosenTimeMatchesAHouseGuildWhosePlaceAGuildOfTheSameTimeTakes) {
  As(member);
  EXPECT_EQ(Request(lanterns), "NEED_PERMISSION");
  As(master);
  EXPECT_EQ(Request(embers), "NotGuildMember");
  const Answer first = Call("GuildBattleRequest", {{"GuildID", lanterns}, {"TimeID", 0}});
  ASSERT_EQ(first.error, "");
  const Value record = first.result["Guild"]["MatchRecord"];
  ASSERT_EQ(record["GuildIDs"].AsList().Count(), 2);
  EXPECT_EQ(record["GuildIDs"][0], lanterns);
  EXPECT_TRUE(record["GuildIDs"][1].AsText().starts_with("house_"));
  EXPECT_EQ(ServerDateTime::FromValue(record["StartDate"]).ToServerTime(), DateTime(2030, 5, 11, 20));
  EXPECT_EQ(ServerDateTime::FromValue(record["EndDate"]).ToServerTime(), DateTime(2030, 5, 11, 21));
  ASSERT_EQ(record["OpponentGuildInfos"].AsList().Count(), 1);
  // The house guild wears an emblem of the parts every new guild is offered: background, frame and icon.
  EXPECT_EQ(record["OpponentGuildInfos"][0]["Mark"].To<int64_t>(), 1 + 10'000 + 100'000'000);
  // Its members are the bots that fight for it, under the names they fight by, the first its master.
  const Ref<GuildInfo> house = Util::RecordFrom<GuildInfo>(record["OpponentGuildInfos"][0]);
  ASSERT_EQ(house->GetMembers().Count(), GuildBattleWeek::kHouseMembers);
  EXPECT_EQ(house->GetGuildMaster(), house->GetMembers()[0]);
  List<std::string> fighters;
  service->RunForPlayer(master, [&](CloudCall& call) {
    const Ref<GuildBattleMatchRecord> stored = GuildBattleWeek::Find(call, record["objectId"].AsText());
    fighters = GuildBattleWeek::SetupOf(call, *stored).sides[1].members.Select(&GuildBattleSetup::Member::nickname);
    return Value();
  });
  EXPECT_EQ(house->GetMembers().Select([](const Ref<GuildUser>& member) { return member->Owner->Nickname; }), fighters);
  const std::string houseMatch = record["objectId"].AsText();
  EXPECT_EQ(Stored(lanterns)->GuildBattleRoomURI, "127.0.0.1:4100/" + GuildBattles::RoomIdOf(houseMatch, 0));

  // The Embers ask for the same time: the two guilds meet, and the Lanterns hear of it in their log.
  As(rival);
  ASSERT_EQ(Request(embers), "");
  const Ref<GuildBattleMatchRecord> met = Stored(embers)->MatchRecord;
  EXPECT_EQ(met->GuildIDs, (List<std::string>{lanterns, embers}));
  EXPECT_EQ(Stored(lanterns)->MatchRecord->objectId, met->objectId);
  EXPECT_EQ(Stored(lanterns)->Logs[0]->Type, "GuildBattleMatched");
  EXPECT_EQ(Stored(embers)->GuildBattleRoomURI, "127.0.0.1:4100/" + GuildBattles::RoomIdOf(met->objectId, 1));
  // Asking for the time it has is answered by the match it has.
  As(master);
  EXPECT_EQ(Request(lanterns), "");
  EXPECT_EQ(Stored(lanterns)->MatchRecord->objectId, met->objectId);

  // A guild of one member may not ask at all; and after Friday begins nobody may.
  NewPlayer("loner");
  Enrich(10, 1000);
  const std::string alone = Found("Alone");
  EXPECT_EQ(Request(alone), "Toast_ReqMoreGuildMembers");
  now = DateTime(2030, 5, 10, 0, 1);
  EXPECT_EQ(Request(alone), "GB_REQUEST_CLOSED");
}

TEST_F(GuildBattleTest, TheRoomsOpenAtTheBattleWithAPassForTheGuildAndTheOutcomePaysOnce) {
  ASSERT_EQ(Request(lanterns), "");
  As(rival);
  ASSERT_EQ(Request(embers), "");
  As(member);
  EXPECT_EQ(Call("GetPvPBattleAddress").error, "ERR_NO_GUILD_BATTLE_TIME");
  EXPECT_TRUE(opened.Empty());
  now = DateTime(2030, 5, 11, 20, 5);
  const Answer address = Call("GetPvPBattleAddress");
  ASSERT_EQ(address.error, "");
  EXPECT_EQ(address.result["address"], "127.0.0.1:4100");
  EXPECT_EQ(tickets.Scope(address.result["ticket"].AsText()), lanterns);
  ASSERT_EQ(opened.Count(), 1);
  const GuildBattleSetup& setup = opened[0];
  ASSERT_EQ(setup.sides.Count(), 2);
  EXPECT_EQ(setup.sides[0].members.Select([](const auto& one) { return one.id; }), (List<std::string>{master, member}));
  EXPECT_FALSE(setup.sides[1].house);

  // The honour rank is the store's, whatever score the game names.
  EXPECT_EQ(Call("GetGuildRankHonor", {{"BattleScore", 99999}}).result["rank"], "-1");

  // The Lanterns win 3 to 1; the master gave 40 points and the member 20 of the 100 that earn the whole money.
  GuildBattleOutcome outcome;
  outcome.matchId = setup.matchId;
  outcome.winner = lanterns;
  outcome.scores.Set(lanterns, 3);
  outcome.scores.Set(embers, 1);
  const auto fighter = [&](const std::string& id, const std::string& guild, int points) {
    const auto player = New<GuildPlayerState>();
    player->objectId = id;
    player->guildId = guild;
    player->ContributionPoint = points;
    outcome.players.Add(player);
  };
  fighter(master, lanterns, 40);
  fighter(member, lanterns, 20);
  fighter(rival, embers, 5);
  const int moneyBefore = Stored(lanterns)->Money;
  const Value written = GuildBattleWeek::Record(*service, setup, outcome);
  EXPECT_EQ(written["WinnerGuild"], lanterns);
  GuildBattleWeek::Record(*service, setup, outcome);     // a second word of the same end changes nothing
  EXPECT_EQ(Stored(lanterns)->Money, moneyBefore + 60);  // 60% of 100
  EXPECT_EQ(Stored(lanterns)->BattleScore, 30);
  EXPECT_EQ(Stored(embers)->BattleScore, 0);
  EXPECT_EQ(Stored(lanterns)->MatchRecord->WinnerGuild, lanterns);
  for (const auto& [who, gold] : {std::pair{master, 90}, {member, 50}}) {
    As(who);
    const List<Value> mails = Call("FetchUserMail", {{"TimeZoneOffset", 0}}).result["Mails"].AsList();
    const int at = mails.FindIndex([](const Value& mail) { return mail["Type"] == "GuildBattleReward"; });
    ASSERT_GE(at, 0) << who;
    EXPECT_EQ(mails[at]["Rewards"][0]["RewardValue"].As<int>(), gold);
  }
  As(member);
  const Answer records = Call("GetGuildBattleRecords", {{"GuildID", lanterns}});
  ASSERT_EQ(records.error, "");
  EXPECT_EQ(records.result["GuildBattleMatchRecord"][0]["WinnerGuild"], lanterns);
  EXPECT_EQ(Call("GetGuildBattleRecords", {{"GuildID", embers}}).error, "NotGuildMember");
}

// A match that nobody comes to is opened at its time all the same, or as soon as the server is up again, and what its
// rooms decide is written as any other end: the record, both guilds' scores, and a match decided is not opened again.
TEST_F(GuildBattleTest, AMatchNobodyEntersIsOpenedAtItsTimeAndItsEndWritten) {
  ASSERT_EQ(Request(lanterns), "");
  As(rival);
  ASSERT_EQ(Request(embers), "");
  GuildBattleWeek::OpenBegun(*service, now);
  EXPECT_TRUE(opened.Empty()) << "not before its battle";
  now = DateTime(2030, 5, 11, 21, 30);  // the end has passed while the server was down
  GuildBattleWeek::OpenBegun(*service, now);
  ASSERT_EQ(opened.Count(), 1);
  const GuildBattleSetup setup = opened[0];
  EXPECT_EQ(setup.matchId, Stored(lanterns)->MatchRecord->objectId);
  EXPECT_EQ(setup.sides[1].members.Select([](const auto& one) { return one.id; }), (List<std::string>{rival, other}));

  // Its referee, as the rooms hold it, ends the match on its first tick: nothing was taken, so it is a draw.
  GuildBattleMatch match(setup);
  ASSERT_TRUE(match.Tick(now));
  const GuildBattleOutcome outcome = match.Outcome();
  EXPECT_EQ(outcome.winner, lanterns + "," + embers);
  GuildBattleWeek::Record(*service, setup, outcome);
  for (const std::string& guild : {lanterns, embers}) {
    EXPECT_EQ(Stored(guild)->MatchRecord->WinnerGuild, outcome.winner) << guild;
    EXPECT_EQ(Stored(guild)->BattleScore, 10) << guild;  // a draw's score
  }
  opened.Clear();
  GuildBattleWeek::OpenBegun(*service, now);
  EXPECT_TRUE(opened.Empty()) << "decided";
}

// A match decided late, once its guild has met another, is written into its record and moves the guild's score by its
// result, but the guild's newer match stays its own, in the store and in its members' games.
TEST_F(GuildBattleTest, AMatchDecidedAfterItsGuildMetAnotherLeavesTheNewerMatchInPlace) {
  ASSERT_EQ(Request(lanterns), "");
  As(rival);
  ASSERT_EQ(Request(embers), "");
  const std::string first = Stored(lanterns)->MatchRecord->objectId;
  now = DateTime(2030, 5, 13, 12, 0);  // a week on, and the first match never decided
  As(master);
  ASSERT_EQ(Request(lanterns), "");
  const std::string second = Stored(lanterns)->MatchRecord->objectId;
  ASSERT_NE(second, first);

  GuildBattleWeek::OpenBegun(*service, now);
  ASSERT_EQ(opened.Count(), 1) << "the second has not begun";
  ASSERT_EQ(opened[0].matchId, first);
  GuildBattleMatch match(opened[0]);
  ASSERT_TRUE(match.Tick(now));
  GuildBattleWeek::Record(*service, opened[0], match.Outcome());
  const auto endLog = [&](const std::string& guild) {
    const Ref<GuildInfo> stored = Stored(guild);
    return stored->Logs.Find([](const Ref<ChatInfo>& log) { return log->Type == "GuildBattleEnd"; });
  };
  EXPECT_EQ(Stored(lanterns)->MatchRecord->objectId, second);
  EXPECT_EQ(Stored(lanterns)->BattleScore, 10);  // a draw's score
  ASSERT_TRUE(endLog(lanterns));
  EXPECT_FALSE(endLog(lanterns)->Changes.Contains("MatchRecord")) << "the games keep the newer match";
  EXPECT_EQ(Stored(embers)->MatchRecord->objectId, first);
  EXPECT_EQ(Stored(embers)->MatchRecord->WinnerGuild, lanterns + "," + embers);
  ASSERT_TRUE(endLog(embers));
  EXPECT_TRUE(endLog(embers)->Changes.Contains("MatchRecord"));
  const Answer records = Call("GetGuildBattleRecords", {{"GuildID", lanterns}});
  ASSERT_EQ(records.error, "");
  const List<Value> rows = records.result["GuildBattleMatchRecord"].AsList();
  ASSERT_EQ(rows.Count(), 2);
  EXPECT_EQ(rows[1]["objectId"], first);
  EXPECT_EQ(rows[1]["WinnerGuild"], lanterns + "," + embers);
}

TEST_F(GuildBattleTest, ATimeAskedAgainIsTheSameMatchAndAHouseMatchGivenUpLeavesNoRecord) {
  const auto sunday = New<GuildBattleTime>();
  sunday->ID = 1;
  sunday->Enabled = true;
  sunday->DayOfWeek = 0;
  sunday->Hour = 14;
  sunday->Duration = 60;
  sunday->BattleDuration = 60;
  MasterTable::Instance().GuildBattleTime.Add(sunday);
  const auto records = [&](const std::string& guild) {
    return Call("GetGuildBattleRecords", {{"GuildID", guild}}).result["GuildBattleMatchRecord"].AsList();
  };

  ASSERT_EQ(Request(lanterns), "");
  const std::string first = Stored(lanterns)->MatchRecord->objectId;
  ASSERT_EQ(Request(lanterns), "") << "the answer was lost, and the master asks again";
  EXPECT_EQ(Stored(lanterns)->MatchRecord->objectId, first);
  ASSERT_EQ(Call("GuildBattleRequest", {{"GuildID", lanterns}, {"TimeID", 1}}).error, "");
  const Ref<GuildBattleMatchRecord> moved = Stored(lanterns)->MatchRecord;
  EXPECT_NE(moved->objectId, first);
  EXPECT_EQ(moved->StartDate, DateTime(2030, 5, 12, 14));
  ASSERT_EQ(records(lanterns).Count(), 1) << "the match given up is no record of the guild";
  EXPECT_EQ(records(lanterns)[0]["objectId"], moved->objectId);

  // The Embers take the house guild's place on Sunday: the Lanterns' house match is gone too.
  As(rival);
  ASSERT_EQ(Call("GuildBattleRequest", {{"GuildID", embers}, {"TimeID", 1}}).error, "");
  As(master);
  const List<Value> met = records(lanterns);
  ASSERT_EQ(met.Count(), 1);
  EXPECT_EQ(met[0]["GuildIDs"].AsList(), (List<Value>{lanterns, embers}));
  EXPECT_EQ(Request(lanterns), "GB_ALREADY_MATCHED") << "met by a guild, a guild keeps its time";
}

TEST_F(GuildBattleTest, TheGuildsBestPlayerIsMailedTheirPrizeOnce) {
  const auto prize = New<MasterGuildPvPReward>();
  prize->Enabled = true;
  prize->Type = "MVP_Contribution";
  prize->Rewards = {New<GeneralReward>("Cash", 20)};
  MasterTable::Instance().MasterGuildPvPReward.Add(prize);
  ASSERT_EQ(Request(lanterns), "");
  As(rival);
  ASSERT_EQ(Request(embers), "");
  As(member);
  now = DateTime(2030, 5, 11, 20, 5);
  ASSERT_EQ(Call("GetPvPBattleAddress").error, "");
  ASSERT_EQ(opened.Count(), 1);
  GuildBattleOutcome outcome;
  outcome.matchId = opened[0].matchId;
  outcome.winner = embers;
  outcome.scores.Set(lanterns, 1);
  outcome.scores.Set(embers, 2);
  for (const auto& [id, guild, points] :
       {std::tuple{master, lanterns, 5}, {member, lanterns, 25}, {rival, embers, 0}}) {
    const auto player = New<GuildPlayerState>();
    player->objectId = id;
    player->guildId = guild;
    player->ContributionPoint = points;
    outcome.players.Add(player);
  }
  GuildBattleWeek::Record(*service, opened[0], outcome);
  GuildBattleWeek::Record(*service, opened[0], outcome);
  const auto prizes = [&](const std::string& who) {
    As(who);
    return Call("FetchUserMail", {{"TimeZoneOffset", 0}}).result["Mails"].AsList().Count([](const Value& mail) {
      return mail["Type"] == "GuildBattleMvpReward";
    });
  };
  EXPECT_EQ(prizes(member), 1) << "the Lanterns' most points";
  EXPECT_EQ(prizes(master), 0);
  EXPECT_EQ(prizes(rival), 0) << "no points, no finest";
  As(member);
  const Value record = Call("GetGuildBattleRecords", {{"GuildID", lanterns}}).result["GuildBattleMatchRecord"][0];
  const Value mvps = record["BattleResult"]["MvpDatas"][0];
  EXPECT_EQ(mvps["GuildID"], lanterns);
  EXPECT_EQ(mvps["MvpList"][0]["PlayerId"], member);
  EXPECT_EQ(mvps["MvpList"][0]["FieldData"].As<int>(), 25);
}

TEST_F(GuildBattleTest, AnEndedSeasonPaysEachGuildsBandOnceByTheRankingItEndedWith) {
  const auto band = [](int minRank, int maxRank, int money, int gold) {
    const auto row = New<MasterGuildBattleSeasonReward>();
    row->MinRank = minRank;
    row->MaxRank = maxRank;
    row->GuildMoney = money;
    row->Rewards = {New<GeneralReward>("Gold", gold)};
    return row;
  };
  MasterTable::Instance().MasterGuildBattleSeasonReward = {band(2, 3, 40, 200), band(1, 1, 100, 500)};
  const auto score = [&](const std::string& guild, int value) {
    service->RunForPlayer(master, [&](CloudCall& call) {
      const Ref<GuildInfo> stored = GuildStore(call).Find(guild);
      stored->BattleScore = value;
      GuildStore(call).Save(*stored);
      return Value();
    });
  };
  const auto seasonMails = [&](const std::string& who) {
    As(who);
    return Call("FetchUserMail", {{"TimeZoneOffset", 0}})
        .result["Mails"]
        .AsList()
        .Where([](const Value& mail) { return mail["Type"] == "GuildBattleSeasonReward"; })
        .Select([](const Value& mail) { return mail["Rewards"][0]["RewardValue"].As<int>(); });
  };
  score(lanterns, 50);
  score(embers, 30);
  As(member);
  EXPECT_EQ(Call("ClaimGuildBattleSeasonReward").error, "");
  EXPECT_TRUE(seasonMails(member).Empty()) << "the season runs on";

  const auto funds = [&] {
    return service->RunForPlayer(master, [&](CloudCall& call) { return Value(GuildStore(call).Find(lanterns)->Money); })
        .As<int>();
  };
  const int money = funds();
  MasterTable::Instance().MasterGuildBattleSeason[0]->EndDate = ServerDateTime::FromServerTime(DateTime(2030, 5, 7));
  now = DateTime(2030, 5, 8);
  As(member);
  const Answer claimed = Call("ClaimGuildBattleSeasonReward");
  ASSERT_EQ(claimed.error, "");
  EXPECT_EQ(claimed.result["Guild"]["RewardSeason"].As<int>(), 2);
  As(master);
  EXPECT_EQ(Call("ClaimGuildBattleSeasonReward").error, "") << "the master looks too, later";
  EXPECT_EQ(funds(), money + 100);
  EXPECT_EQ(seasonMails(member), (List<int>{500}));
  EXPECT_EQ(seasonMails(master), (List<int>{500})) << "every member, once";

  // Scores of a later battle do not move the season's places.
  score(embers, 90);
  As(rival);
  ASSERT_EQ(Call("ClaimGuildBattleSeasonReward").error, "");
  EXPECT_EQ(seasonMails(rival), (List<int>{200}));
}

}  // namespace
