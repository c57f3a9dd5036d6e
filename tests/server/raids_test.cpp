#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include <thread>

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_seed.h"
#include "battle/model/card_info.h"
#include "battle/model/user_action.h"
#include "core/json_binding.h"
#include "core/record_copy.h"
#include "data/player/raid_records.h"
#include "server/calls/guild_store.h"
#include "server/calls/raid_store.h"
#include "server/calls/social_graph.h"
#include "server/http/http_listener.h"
#include "server/service_fixture.h"

namespace {

// One boss of 30,000 health at level 1 (level 2 has twice that), of a season that runs around the test's day.
class RaidTest : public ServiceTest {
 protected:
  RaidTest() {
    content.Write("master/MasterMonster.json",
                  R"([{'ID': 0, 'Element': 'Fire', 'HPPerLevel': 1, 'APPerLevel': 1, 'Turn': 3},
        {'ID': 1, 'Element': 'Fire', 'HPPerLevel': 900000, 'APPerLevel': 900000, 'Turn': 1},
        {'ID': 2, 'Element': 'Water', 'HPPerLevel': 30000, 'APPerLevel': 1, 'Turn': 9, 'DropCardPieceID': 27,
         'CharacterID': 5},
        {'ID': 3, 'Element': 'Water', 'HPPerLevel': 400000, 'APPerLevel': 1, 'Turn': 9}])");
    content.Write("master/MasterRaid.json", R"({'Defaults': {'Enabled': true, 'Stamina': 5, 'GlobalOpenStamina': 3,
        'ReqSoulStone': 1, 'ReqGem': 2, 'AttackDelta': 1, 'RewardPieceCount': [10, 5, 2], 'RewardBoxCount': [3, 2, 1],
        'RewardTrPieceCount': [2, 1, 0], 'SummonerReward': {'RewardType': 'Gold', 'RewardValue': 500},
        'MaxDamageBossPieceCount': 4, 'PickRewardPieceCount': 2, 'MaxPlayRewardBoxCount': 1,
        'GlobalRewardFriendPoint': [30, 20], 'GlobalRewardBoxCount': [1],
        'LevelOpenRewards': {'PieceCount': 3, 'GemCount': 1, 'Rewards': [{'RewardType': 'Gold', 'RewardValue': 7}]}},
        'Rows': [{'Level': 1, 'HealthDelta': 1}, {'Level': 2, 'HealthDelta': 2}]})");
    content.Write("master/MasterRaidSeason.json", R"([{'Enabled': true, 'OpenTime': '2030-05-01T00:00:00Z',
        'CloseTime': '2030-06-01T00:00:00Z', 'BossMonsters': [2, 3]}])");
    std::string values = File::Read(content.Path() + "/master/ConstValue.json");
    values.insert(values.rfind('}'), R"(, "RaidBossM": 1440, "TurnToGlobalRaidRemainM": 360,
        "MaxGlobalRaidPlayer": 2, "OpenRaidToFriendsRequireRatio": 0.0001, "RaidMaxAdditionalCardCount": 2,
        "LimitRaidRankBox": 3, "RaidPickRewardRank": 1)");
    content.Write("master/ConstValue.json", values);
    Restart();
    GiveMaterials();
  }

  void GiveMaterials() {
    RunAsFunction([](CloudCall& call) {
      call.user()->SoulStone = 5;
      call.user()->WaterGem = 10;
      call.user()->Stamina = 200;
    });
  }

  // A player who signs in by a provider the service vouches for: no password to hash.
  std::string NewPlayer(const std::string& name) {
    const std::string accountId = service->accounts.LogInWithProvider("raid-test", name);
    token = service->accounts.OpenSession(accountId);
    const std::string id = Call("CreateUser").envelope["account"]["GameUser"].AsText();
    GiveMaterials();
    return id;
  }

  std::string Summon(int level = 1, int boss = 2) {
    const Answer answer =
        Call("SummonRaidBoss", {{"MonsterID", boss}, {"RaidID", level - 1}, {"SoloMode", false}}, CallRoad::Blocking);
    EXPECT_EQ(answer.result["ErrNo"], "0") << answer.error;
    return answer.result["RaidInfo"]["objectId"].AsText();
  }

  void Befriend(const std::string& one, const std::string& other) {
    RunAsFunction([&](CloudCall& call) { SocialGraph(call).Befriend(one, other); });
  }

  Ref<UserRaid> Raid(const std::string& raidId) {
    return Util::RecordFrom<UserRaid>(Call("GetRaidDetail", {{"RaidObjectID", raidId}}).result["RaidInfo"]);
  }

  // The start's battle, played `attacks` blows long.
  static Ref<GameMaster> Play(const Value& seed, int attacks) {
    auto game = New<GameMaster>(GameMaster::GenerateBattleStatus(Util::RecordFrom<BattleSeed>(seed.AsMap())));
    game->Action(New<UserAction>("GameStart", 0));
    for (int blow = 0; blow < attacks && !game->battleStatus->Clear && game->IsUserAlive(); ++blow) {
      game->Action(New<UserAction>("Attack", 0));
    }
    return game;
  }

  // What a repeated call must answer alike: all but the changes of the player's state, which the first answer carried.
  static std::string Essence(Value reply) {
    if (!reply.IsMap()) return ToJson(reply);
    Dict sorted;
    List<std::string> keys = reply.AsMap().Keys();
    keys.Sort();
    for (const std::string& key : keys) {
      if (key != "GameUser" && key != "ServerTime") sorted.Set(key, reply[key]);
    }
    return ToJson(sorted);
  }

  static Dict EndParams(const List<Ref<UserAction>>& log) { return EndParams(ToJson(log)); }
  static Dict EndParams(const std::string& actions) {
    return {{"Win", true},
            {"Quit", false},
            {"ClearedStage", 0},
            {"CurrentStage", 0},
            {"Turn", 1},
            {"UserActions", actions},
            {"MasterTableStamp", MasterTable::Instance().TimeStamp},
            {"GMVersion", "3.5.49"},
            {"PlayTime", 3.5},
            // What the game says of the boss is its own affair: the server counts its replay.
            {"ClientLastStatus", R"({"LastStageMonHP": [0], "InitHP": 1})"}};
  }

  Answer Start(const std::string& raidId, const List<Value>& cards = {}) {
    return Call("RaidStart", {{"RaidObjectID", raidId},
                              {"SelectedCards", cards},
                              {"MasterTableStamp", MasterTable::Instance().TimeStamp},
                              {"BattleSettingIndex", 0}});
  }

  // A battle of the logged-in player: the damage the replay deals, and the end's answer.
  std::pair<int64_t, Answer> Fight(const std::string& raidId, int attacks = 3) {
    const Answer start = Start(raidId);
    EXPECT_EQ(start.status, 200) << start.error;
    const Ref<GameMaster> game = Play(start.result["BattleSeed"], attacks);
    return {game->GetTotalDamage(), Call("RaidEnd", EndParams(game->battleStatus->userActions))};
  }
};

TEST_F(RaidTest, ABattleTakesWhatItsReplayDealtOnceAndTheSummonersFirstBattleIsFree) {
  const std::string raidId = Summon();
  const Ref<UserInfo> summoner = BootedUser();
  EXPECT_EQ(std::tuple(summoner->SoulStone, summoner->WaterGem), std::tuple(4, 8)) << "the summon's price";
  EXPECT_EQ(Raid(raidId)->CurrentHP, 30000);

  const Answer start = Start(raidId);
  ASSERT_EQ(start.status, 200) << start.error;
  EXPECT_EQ(BootedUser()->Stamina, 200) << "the summoner's first battle of a level they have not cleared";
  const Ref<GameMaster> game = Play(start.result["BattleSeed"], 4);
  const int64_t dealt = game->GetTotalDamage();
  ASSERT_GT(dealt, 0);
  Dict params = EndParams(game->battleStatus->userActions);
  params.Set("TotalDamage", 999999);  // a claim of the game's own is not read
  const Answer end = Call("RaidEnd", params);
  ASSERT_EQ(end.status, 200) << end.error;
  EXPECT_EQ(end.result["TotalDamage"].To<int64_t>(), dealt);
  EXPECT_EQ(end.result["PlayCount"].To<int>(), 1);
  EXPECT_EQ(ToJson(Call("RaidEnd", params).result["RaidInfo"]), ToJson(end.result["RaidInfo"])) << "a lost answer";
  EXPECT_EQ(Raid(raidId)->CurrentHP, 30000 - dealt);

  const auto [second, secondEnd] = Fight(raidId);
  EXPECT_EQ(BootedUser()->Stamina, 195) << "then the raid's price";
  EXPECT_EQ(Raid(raidId)->CurrentHP, 30000 - dealt - second);
  EXPECT_EQ(secondEnd.result["AccDamage"].To<int64_t>(), dealt + second);

  // The best battle is kept for replays: played again from its seed, it deals what was counted.
  const std::string recordId = secondEnd.result["MyRecord"]["objectId"].AsText();
  const Answer replay = Call("GetRaidReplay", {{"RaidRecordID", recordId}}, CallRoad::Blocking);
  ASSERT_TRUE(replay.result.Contains("RaidRecord")) << ToJson(replay.result);
  const auto best = Util::RecordFrom<UserRaidRecord>(replay.result["RaidRecord"]);
  ASSERT_TRUE(best->BattleSeed);
  auto again = New<GameMaster>(GameMaster::GenerateBattleStatus(best->BattleSeed));
  for (const auto& action : Util::DeserializeJson<List<Ref<UserAction>>>(best->UserAction)) again->Action(action);
  EXPECT_EQ(again->GetTotalDamage(), std::max(dealt, second));

  ASSERT_EQ(Start(raidId).status, 200);
  auto forged = Play(Start(raidId).result["BattleSeed"], 1)->battleStatus->userActions;
  forged.Insert(1, New<UserAction>("CheatUseCard", 0));
  EXPECT_EQ(Call("RaidEnd", EndParams(forged)).error, "INVALID_BATTLE_INFO");
  EXPECT_EQ(Raid(raidId)->CurrentHP, 30000 - dealt - second);
}

// A season's record shows what the ranking's row does: the level fought, and the guild of a member (not of a request).
TEST_F(RaidTest, ASeasonsRecordCarriesTheLevelFoughtAndTheFightersGuild) {
  RunAsFunction([](CloudCall& call) { GuildStore(call).Create("Lanterns", 100'010'001); });
  const auto [dealt, end] = Fight(Summon());
  ASSERT_EQ(end.status, 200) << end.error;
  const Answer ranks = Call("GetRaidRankInfo", {{"Season", 0}});
  const Value record = ranks.result["DamageTo2"]["MyRankInfo"];
  EXPECT_EQ(record["Difficulty"].To<int>(), 1);
  EXPECT_EQ(record["Score"].To<int64_t>(), dealt);
  EXPECT_EQ(record["GuildName"].AsText(), "Lanterns");
  EXPECT_EQ(record["GuildUID"].AsText(), BootedUser()->GuildInfo->objectId);
  EXPECT_EQ(record["GuildMark"].To<int64_t>(), BootedUser()->GuildInfo->Mark);
  EXPECT_FALSE(record.Contains("RaidRecordID")) << "the battle stays the server's";
}

// A cut-off battle goes on from the server's record of it: only the open battle's own raid, and only while it runs.
TEST_F(RaidTest, ACutOffBattleGoesOnOnlyAgainstItsOwnRaidWhileTheRaidRuns) {
  const std::string raidId = Summon();
  const std::string other = Summon();
  const auto check = [&](const std::string& id) { return Call("CheckRaidContinue", {{"RaidObjectID", id}}).error; };
  EXPECT_EQ(check(raidId), "INVALID_BATTLE_INFO") << "no battle is open";

  const Answer start = Start(raidId);
  ASSERT_EQ(start.status, 200) << start.error;
  EXPECT_EQ(check(raidId), "");
  EXPECT_EQ(check(other), "INVALID_BATTLE_INFO") << "the open battle is of another raid";
  const Ref<GameMaster> game = Play(start.result["BattleSeed"], 3);
  ASSERT_EQ(Call("RaidEnd", EndParams(game->battleStatus->userActions)).status, 200);
  EXPECT_EQ(check(raidId), "INVALID_BATTLE_INFO") << "the battle has ended";

  ASSERT_EQ(Start(raidId).status, 200);
  now = now.AddMinutes(1440 + 1);
  EXPECT_EQ(check(raidId), "RAID_ALREADY_FINISHED") << "the raid's time ran out";
}

TEST_F(RaidTest, FriendsComeInOnlyOnceTheSummonerHasOpenedTheRaidAndStrangersOnlyOnceItOpensToAll) {
  const std::string owner = playerId;
  const std::string raidId = Summon();
  const std::string ownerToken = token;
  EXPECT_EQ(Call("OpenRaidToFriends", {{"RaidObjectID", raidId}}).error, "RAID_OPEN_NEEDS_DAMAGE");
  Fight(raidId);

  const std::string friendId = NewPlayer("friend");
  const std::string friendToken = token;
  Befriend(owner, friendId);
  EXPECT_EQ(Start(raidId).error, "RAID_NOT_OPEN_TO_YOU");
  NewPlayer("stranger");
  const std::string strangerToken = token;
  EXPECT_TRUE(Call("GetRaidList").result["RaidList"].AsList().Empty());

  token = ownerToken;
  ASSERT_EQ(Call("OpenRaidToFriends", {{"RaidObjectID", raidId}}).status, 200);
  token = friendToken;
  EXPECT_EQ(Call("GetRaidList").result["RaidList"].AsList().Count(), 1);
  Fight(raidId);
  EXPECT_EQ(BootedUser()->Stamina, 195);
  token = strangerToken;
  EXPECT_EQ(Start(raidId).error, "RAID_NOT_OPEN_TO_YOU");

  now = now.AddMinutes(1440 - 360);
  EXPECT_EQ(Call("GetRaidList").result["GlobalRaidList"].AsList().Count(), 1);
  const int stamina = BootedUser()->Stamina;
  Fight(raidId);
  EXPECT_EQ(BootedUser()->Stamina, stamina - 3) << "the price for all";
  EXPECT_EQ(Raid(raidId)->GlobalPlayedUsers.Count(), 1);
  NewPlayer("second stranger");
  Fight(raidId);
  NewPlayer("one too many");
  EXPECT_EQ(Start(raidId).error, "RAID_NOT_OPEN_TO_YOU") << "two strangers at most";
}

TEST_F(RaidTest, ADefeatedBossPaysEachFighterOnceByRankAfterTheFightingAndALevelOpensOnce) {
  const std::string owner = playerId;
  const std::string ownerToken = token;
  const std::string raidId = Summon();
  Fight(raidId, 2);
  ASSERT_EQ(Call("OpenRaidToFriends", {{"RaidObjectID", raidId}}).status, 200);
  const std::string friendId = NewPlayer("friend");
  const std::string friendToken = token;
  Befriend(owner, friendId);
  Fight(raidId, 6);
  EXPECT_EQ(Call("ClaimRaidReward", {{"RaidObjectID", raidId}}).error, "WAIT_CALULATION") << "the boss lives";

  RunAsFunction([&](CloudCall& call) {
    RaidStore store(call);
    const Ref<UserRaid> raid = store.Find(raidId);
    raid->CurrentHP = 1;
    store.Save(*raid);
  });
  const auto [blow, end] = Fight(raidId);
  ASSERT_GT(blow, 0);
  const Ref<UserRaid> raid = Util::RecordFrom<UserRaid>(end.result["RaidInfo"]);
  EXPECT_LE(raid->CurrentHP, 0);
  EXPECT_EQ(raid->EndDate, now) << "the last blow ends the fighting";
  token = ownerToken;
  EXPECT_TRUE(BootedUser()->IsClearedRaidLevel(2, 1)) << "the summoner has cleared the level";
  EXPECT_EQ(Start(raidId).error, "RAID_ALREADY_FINISHED");

  now = now.AddSeconds(1);
  const int gold = BootedUser()->Gold;
  const Answer claim = Call("ClaimRaidReward", {{"RaidObjectID", raidId}});
  ASSERT_EQ(claim.status, 200) << claim.error;
  EXPECT_EQ(claim.result["Rank"].To<int>(), 2);
  // Summoner: 500 gold, 10 pieces, 2 star crystals, 3 boxes; place 2: 5 pieces, 1 star crystal, one extra box and
  // one of success. The boss's figure is no hero's: the crystals are those of the hero whose pieces it drops.
  const List<Value> rewards = claim.result["Rewards"].AsList();
  EXPECT_EQ(rewards.Count([](const Value& entry) { return entry.Contains("RaidBoxTier"); }), 5);
  const List<Value> crystals = rewards.Where([](const Value& entry) { return entry.Contains("TrPiece"); });
  ASSERT_EQ(crystals.Count(), 2);
  EXPECT_EQ(std::tuple(crystals[0]["TrPiece"].To<int>(), crystals[1]["TrPiece"].To<int>(),
                       crystals[0]["TrPieceID"].To<int>(), crystals[1]["TrPieceID"].To<int>()),
            std::tuple(2, 1, 27, 27));
  EXPECT_EQ(Essence(Call("ClaimRaidReward", {{"RaidObjectID", raidId}}).result), Essence(claim.result))
      << "a lost answer";
  const std::string ownRecord =
      Call("GetRaidDetail", {{"RaidObjectID", raidId}}).result["MyRecord"]["objectId"].AsText();
  const Value kept = Call("GetRaidReplay", {{"RaidRecordID", ownRecord}}).result["RaidRecord"];
  EXPECT_FALSE(kept["UserAction"].AsText().empty()) << "the claim keeps the best battle for its replays";
  const Ref<UserInfo> paid = BootedUser();
  EXPECT_EQ(paid->TakenRaidRankBoxCount, 1);
  EXPECT_EQ(paid->GetResourceCount("TrPiece", CardInfo::CreateMockCardInfo(-1, 27)), 3);
  const int goldFromBoxes = 300 * rewards.Count([](const Value& entry) { return entry.Get("RaidBoxTier") == "1"; });
  EXPECT_EQ(paid->Gold, gold + 500 + goldFromBoxes) << "paid once";

  token = friendToken;
  const Answer first = Call("ClaimRaidReward", {{"RaidObjectID", raidId}});
  ASSERT_EQ(first.status, 200) << first.error;
  EXPECT_EQ(first.result["Rank"].To<int>(), 1);
  EXPECT_EQ(Essence(Call("ClaimRaidReward", {{"RaidObjectID", raidId}}).result), Essence(first.result));

  token = ownerToken;
  EXPECT_EQ(Call("ClaimRaidLevelOpenReward", {{"MasterMonsterID", 2}, {"Level", 2}}).status, 200);
  EXPECT_TRUE(BootedUser()->IsRewardedRaidLevel(2, 2));
  Summon(2);
}

// A summon that the game sends again after a lost answer is the same press: one raid and one price. A boss that got
// away is summoned again once, by one of those who fought it, at its own level and with the health it kept.
TEST_F(RaidTest, ASummonSentAgainIsOneAndABossThatGotAwayIsSummonedAgainOnce) {
  const Dict press{{"MonsterID", 2}, {"RaidID", 0}, {"SoloMode", false}, {"PurchaseID", "press-1"}};
  const Answer first = Call("SummonRaidBoss", press, CallRoad::Blocking);
  ASSERT_EQ(first.result["ErrNo"], "0") << first.error;
  EXPECT_EQ(Essence(Call("SummonRaidBoss", press, CallRoad::Blocking).result), Essence(first.result));
  EXPECT_EQ(BootedUser()->SoulStone, 4) << "charged once";
  const std::string raidId = first.result["RaidInfo"]["objectId"].AsText();
  EXPECT_EQ(Call("GetRaidList").result["RaidList"].AsList().Count(), 1);

  const std::string owner = playerId;
  const std::string ownerToken = token;
  const auto [dealt, end] = Fight(raidId);
  ASSERT_GT(dealt, 0);
  const Dict again{{"RaidObjectID", raidId}, {"PurchaseID", "press-2"}};
  EXPECT_EQ(Call("ReSummonRaidBoss", again, CallRoad::Blocking).result["ErrNo"], "RAID_NOT_RESUMMONABLE");
  NewPlayer("stranger");
  now = now.AddMinutes(1440 + 1);
  EXPECT_EQ(Call("ReSummonRaidBoss", again, CallRoad::Blocking).result["ErrNo"], "RAID_NOT_FOUND")
      << "only one who fought it";

  token = ownerToken;
  const int stones = BootedUser()->SoulStone;
  const Answer summoned = Call("ReSummonRaidBoss", again, CallRoad::Blocking);
  ASSERT_EQ(summoned.result["ErrNo"], "0") << summoned.error;
  EXPECT_EQ(Essence(Call("ReSummonRaidBoss", again, CallRoad::Blocking).result), Essence(summoned.result));
  EXPECT_EQ(BootedUser()->SoulStone, stones - 1) << "charged once";
  const Ref<UserRaid> raid = Util::RecordFrom<UserRaid>(summoned.result["RaidInfo"]);
  EXPECT_EQ(std::tuple(raid->OriginalOwnerObjectID, raid->OwnerObjectID, raid->CurrentHP, raid->EndDate),
            std::tuple(owner, owner, 30000.0 - static_cast<double>(dealt), now.AddMinutes(1440)));
  EXPECT_EQ(Call("ReSummonRaidBoss", {{"RaidObjectID", raidId}, {"PurchaseID", "press-3"}}, CallRoad::Blocking)
                .result["ErrNo"],
            "ALREADY_RESUMMONED")
      << "a new press";
}

TEST_F(RaidTest, TheServersOwnPlayersFightTheRaidsThatTheirFriendOpensToThem) {
  content.Write("server/house_players.json", "{'Players': [{'Name': 'Bramble'}, {'Name': 'Wren'}]}");
  Restart();
  Call("FetchUserMail", {{"TimeZoneOffset", 0}});  // the house players sit down
  const List<Dict> house = service->database.Query(
      "SELECT players.id FROM players JOIN provider_links USING (account_id) WHERE provider = 'vorendal-house'");
  ASSERT_EQ(house.Count(), 2);
  for (const Dict& row : house) Befriend(playerId, row["id"].AsText());

  const std::string raidId = Summon();
  const auto [mine, end] = Fight(raidId);
  EXPECT_EQ(Raid(raidId)->PlayedUsers.Count(), 1) << "not before the raid is open to them";
  ASSERT_EQ(Call("OpenRaidToFriends", {{"RaidObjectID", raidId}}).status, 200);
  const Ref<UserRaid> raid = Raid(raidId);
  EXPECT_EQ(raid->PlayedUsers.Count(), 3);
  EXPECT_LT(raid->CurrentHP, 30000 - mine) << "their blows count";
  Fight(raidId);
  EXPECT_EQ(Call("GetRaidDetail", {{"RaidObjectID", raidId}}).result["RaidRecords"][1]["PlayCount"].To<int>(), 2)
      << "and they fight again after each of the player's battles";
}

// Fifty players fight one boss at once over the wire, twenty battles each, and each sends every end twice at once as
// a game that lost the first answer would. The health falls by the replayed damage of the battles that came in
// before the last blow, the boss falls once, and each of them is paid once.
TEST_F(RaidTest, AThousandClaimsAtOnceCountEachBattleOnceAndTheBossFallsOnce) {
  constexpr int kPlayers = 50;
  constexpr int kBattles = 20;
  const std::string owner = playerId;
  const std::string ownerToken = token;
  const std::string raidId = Summon(1, 3);
  Fight(raidId, 1);
  ASSERT_EQ(Call("OpenRaidToFriends", {{"RaidObjectID", raidId}}).status, 200);
  List<std::string> tokens;
  List<std::string> ids;
  for (int number = 0; number < kPlayers; ++number) {
    ids.Add(NewPlayer(Format("fighter {0}", number)));
    tokens.Add(token);
    Befriend(owner, ids.Last());
  }

  // Two blows a battle: the boss has health for some six hundred such battles, and a thousand are fought. The fighters
  // share the log as text, since a battle's records count their references on one thread only.
  List<Ref<UserAction>> log{New<UserAction>("GameStart", 0)};
  for (int blow = 0; blow < 2; ++blow) log.Add(New<UserAction>("Attack", 0));
  const std::string actions = ToJson(log);
  const double startHealth = Raid(raidId)->CurrentHP;
  const List<Ref<UserRaidRecord>> before = Call("GetRaidDetail", {{"RaidObjectID", raidId}})
                                               .result["RaidRecords"]
                                               .AsList()
                                               .Select(Util::RecordFrom<UserRaidRecord>);
  double damageBefore = 0;
  for (const auto& record : before) damageBefore += record->AccDamage;

  HttpListener listener(0);
  const int port = Text::ParseInt(Text::Split(listener.Address(), ':').Last());
  std::thread serving([&] {
    listener.Run(HttpListener::Handler(
        [&](WebRequest request, HttpListener::Respond respond) { service->Handle(request, std::move(respond)); }));
  });
  const ScopeExit stop([&] {
    listener.Stop();
    serving.join();
  });
  const auto post = [port](const std::string& session, const std::string& function, const Dict& params) {
    const std::string body = BackendProtocol::Write(params);
    const std::string request = Format(
        "POST /backend/functions/{0} HTTP/1.1\r\nHost: here\r\nConnection: close\r\nContent-Type: "
        "application/json\r\nContent-Length: {1}\r\n{2}: QUORAMEXBEND_PRIME\r\n{3}: {4}\r\n{5}: Queue\r\n\r\n{6}",
        function, body.size(), BackendProtocol::kApplicationIdHeader, BackendProtocol::kSessionHeader, session,
        BackendProtocol::kRoadHeader, body);
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    const ScopeExit closing([socket] { close(socket); });
    sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(static_cast<uint16_t>(port))};
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A failure comes back as text, so that an assertion on it says what went wrong.
    if (connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
      return Value("connect: " + std::string(std::strerror(errno)));
    if (send(socket, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
      return Value("send: " + std::string(std::strerror(errno)));
    std::string answer;
    char bytes[16384];
    for (ssize_t count; (count = read(socket, bytes, sizeof bytes)) > 0;)
      answer.append(bytes, static_cast<size_t>(count));
    const size_t split = answer.find("\r\n\r\n");
    if (split == std::string::npos) return Value("no answer: " + answer.substr(0, 300));
    const Value result = BackendProtocol::Read(answer.substr(split + 4)).Get("result");
    return result.IsNone() ? Value("no result: " + answer.substr(0, 300)) : result;
  };

  struct Claimed {
    Value seed;
    Value first;
    Value second;
  };
  std::vector<std::vector<Claimed>> claims(kPlayers);
  std::vector<std::thread> fighters;
  for (int number = 0; number < kPlayers; ++number) {
    fighters.emplace_back([&, number] {
      const std::string session = tokens[number];
      for (int battle = 0; battle < kBattles; ++battle) {
        const Value start = post(session, "RaidStart",
                                 {{"RaidObjectID", raidId},
                                  {"SelectedCards", List<Value>()},
                                  {"MasterTableStamp", MasterTable::Instance().TimeStamp},
                                  {"BattleSettingIndex", 0}});
        if (!start.IsMap() || !start.Contains("BattleSeed")) break;  // the boss has fallen
        Claimed claim{.seed = start["BattleSeed"]};
        std::thread again([&] { claim.second = post(session, "RaidEnd", EndParams(actions)); });
        claim.first = post(session, "RaidEnd", EndParams(actions));
        again.join();
        claims[number].push_back(claim);
      }
    });
  }
  for (std::thread& fighter : fighters) fighter.join();

  int sent = 0;
  int counted = 0;
  int blows = 0;
  double countedDamage = 0;
  for (const std::vector<Claimed>& player : claims) {
    for (const Claimed& claim : player) {
      sent += 2;
      ASSERT_TRUE(claim.first.IsMap() && claim.second.IsMap())
          << BackendProtocol::Write(claim.first) << " / " << BackendProtocol::Write(claim.second);
      EXPECT_EQ(Essence(claim.first), Essence(claim.second)) << "two ends of one battle are answered alike";
      const int64_t replayed = Play(claim.seed, 2)->GetTotalDamage();
      EXPECT_EQ(claim.first["TotalDamage"].To<int64_t>(), replayed);
      if (!claim.first.Contains("PlayCount")) continue;
      ++counted;
      countedDamage += static_cast<double>(replayed);
      if (claim.first["RaidInfo"]["CurrentHP"].To<double>() <= 0) ++blows;
    }
  }
  EXPECT_GE(sent, 1000);
  EXPECT_GT(counted, kPlayers) << "the fight went on for rounds";
  token = ownerToken;
  const Ref<UserRaid> raid = Raid(raidId);
  EXPECT_EQ(blows, 1) << "the boss falls once";
  EXPECT_LE(raid->CurrentHP, 0);
  EXPECT_EQ(startHealth - raid->CurrentHP, countedDamage) << "only the replays count, each once";
  double recorded = -damageBefore;
  for (const auto& record : Call("GetRaidDetail", {{"RaidObjectID", raidId}})
                                .result["RaidRecords"]
                                .AsList()
                                .Select(Util::RecordFrom<UserRaidRecord>)) {
    recorded += record->AccDamage;
  }
  EXPECT_EQ(recorded, countedDamage);

  // Every fighter claims twice at once, and is paid once.
  now = now.AddSeconds(1);
  List<int> goldBefore;
  for (const std::string& session : tokens) {
    token = session;
    goldBefore.Add(BootedUser()->Gold);
  }
  std::vector<std::pair<Value, Value>> rewards(kPlayers);
  std::vector<std::thread> claimers;
  for (int number = 0; number < kPlayers; ++number) {
    claimers.emplace_back([&, number] {
      const Dict params{{"RaidObjectID", raidId}};
      std::thread again([&] { rewards[number].second = post(tokens[number], "ClaimRaidReward", params); });
      rewards[number].first = post(tokens[number], "ClaimRaidReward", params);
      again.join();
    });
  }
  for (std::thread& claimer : claimers) claimer.join();
  for (int number = 0; number < kPlayers; ++number) {
    const Value& paid = rewards[number].first;
    ASSERT_TRUE(paid.IsMap() && paid.Contains("Rewards")) << ToJson(paid);
    EXPECT_EQ(Essence(paid), Essence(rewards[number].second));
    int gold = 0;
    for (const Value& entry : paid["Rewards"].AsList()) gold += entry.Contains("Gold") ? entry["Gold"].To<int>() : 0;
    token = tokens[number];
    EXPECT_EQ(BootedUser()->Gold, goldBefore[number] + gold) << "fighter " << number;
  }
  EXPECT_EQ(Util::RecordFrom<UserRaid>(Call("GetRaidDetail", {{"RaidObjectID", raidId}}).result["RaidInfo"])
                ->RewardTakenUsers.Count(),
            kPlayers);
}

}  // namespace
