/*
 * Sets up a service whose tables hold a raid season, and gives the raid tests the steps of a
 * player's part in it: sign in, summon, befriend, start, play and end. A battle is played on both
 * sides: Play fights it here from the seed that RaidStart answers, and the log of that fight goes
 * to RaidEnd, where the server replays it to count the damage. Calls are made by the player whose
 * session is in token, which NewPlayer changes. Fight joins start, play and end for tests that
 * need only the outcome.
 */
#pragma once

#include "battle/engine/game_master.h"
#include "battle/model/battle_seed.h"
#include "battle/model/user_action.h"
#include "core/json_binding.h"
#include "core/record_copy.h"
#include "data/player/raid_records.h"
#include "server/calls/social_graph.h"
#include "server/service_fixture.h"

// One boss of 30,000 health at level 1 (level 2 has twice that), of a season that runs around the test's day.
class RaidTest : public ServiceTest {
 protected:
  RaidTest() {
    content.Write("master/MasterMonster.json",
                  R"([{'ID': 0, 'Element': 'Fire', 'HPPerLevel': 1, 'APPerLevel': 1, 'Turn': 3},
        {'ID': 1, 'Element': 'Fire', 'HPPerLevel': 900000, 'APPerLevel': 900000, 'Turn': 1},
        {'ID': 2, 'Element': 'Water', 'HPPerLevel': 30000, 'APPerLevel': 1, 'Turn': 9, 'DropCardPieceID': 27,
         'CharacterID': 27},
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
    // The added text begins with a comma and goes in just before the last closing brace, so the
    // object must already hold a value. The tests count on these minutes: a raid of 1440 minutes
    // that opens to all with 360 left does so 1080 minutes after its summoning.
    values.insert(values.rfind('}'), R"(, "RaidBossM": 1440, "TurnToGlobalRaidRemainM": 360,
        "MaxGlobalRaidPlayer": 2, "OpenRaidToFriendsRequireRatio": 0.0001, "RaidMaxAdditionalCardCount": 2,
        "LimitRaidRankBox": 3, "RaidPickRewardRank": 1)");
    content.Write("master/ConstValue.json", values);
    Restart();
    GiveMaterials();
  }

  // Sets the amounts instead of adding to them, so players start from the same figures: one summon
  // then leaves 5 - 1 = 4 stones and 10 - 2 = 8 gems.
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
    // The new session stays in token, so later calls are this player's. A test that goes back to
    // an earlier player must keep that token first.
    token = service->accounts.OpenSession(accountId);
    const std::string id = Call("CreateUser").envelope["account"]["GameUser"].AsText();
    GiveMaterials();
    return id;
  }

  std::string Summon(int level = 1, int boss = 2) {
    // RaidID counts from zero and levels from one, so level 1 is sent as 0.
    const Answer answer =
        Call("SummonRaidBoss", {{"MonsterID", boss}, {"RaidID", level - 1}, {"SoloMode", false}}, CallRoad::Blocking);
    // EXPECT and not ASSERT, because GoogleTest's fatal checks return without a value and fit only
    // functions that return void. Fight is bound by the same rule.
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
    // The battle can end before all the blows are struck, when it is cleared or the player falls,
    // so the log may be shorter than asked.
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
    // Setting the keys in sorted order gives equal answers equal text. Only the top level is
    // sorted and filtered.
    for (const std::string& key : keys) {
      if (key != "GameUser" && key != "ServerTime") sorted.Set(key, reply[key]);
    }
    return ToJson(sorted);
  }

  static Dict EndParams(const List<Ref<UserAction>>& log) { return EndParams(ToJson(log)); }
  static Dict EndParams(const std::string& actions) {
    // The figures beside the log are the same whatever was played; UserActions alone tells one
    // battle from another.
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
    // The damage comes from the local game and not from the answer, so a test can hold the
    // server's count against a figure of its own.
    return {game->GetTotalDamage(), SendEnd("RaidEnd", EndParams(game->battleStatus->userActions))};
  }
};
