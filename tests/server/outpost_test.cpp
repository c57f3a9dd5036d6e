#include "base/paths.h"
#include "battle/engine/game_master.h"
#include "battle/engine/three_card_pick.h"
#include "battle/model/battle_model.h"
#include "battle/model/card_info.h"
#include "battle/model/user_action.h"
#include "core/social_queries.h"
#include "data/master/const_value.h"
#include "data/master/master_card_combination.h"
#include "data/master/outpost_rules.h"
#include "server/calls/battle_road.h"
#include "server/calls/social_graph.h"
#include "server/players/player_store.h"
#include "server/service_fixture.h"

namespace {

constexpr int kEasy = 0;    // one monster that dies of one hit
constexpr int kDeadly = 1;  // one that kills with one

// A chapter of two dungeons, each worth a gem for three stars; the chapter pays for its clear and each star step.
class OutpostTest : public ServiceTest {
 protected:
  OutpostTest() {
    WriteMasteries(/*trick=*/3);
    std::string values = File::Read(content.Path() + "/master/ConstValue.json");
    values.insert(
        values.rfind('}'),
        R"(, "DungeonResultMulliganPrice": 5, "DungeonResultMulliganPriceRatio": 1.1, "FriendUseCooltime": 12)");
    content.Write("master/ConstValue.json", values);
    content.Write("master/MasterOutpost.json", R"([{'ChapterNumber': 1, 'Dungeons': [0, 1],
        'ClearReward': {'RewardType': 'Cash', 'RewardValue': 10},
        'StarRewards': [{'RewardType': 'Cash', 'RewardValue': 100}, {'RewardType': 'Cash', 'RewardValue': 1000},
                        {'RewardType': 'Cash', 'RewardValue': 10000}]}])");
    content.Write("master/MasterOutpostDungeon.json", R"({'Defaults': {'Stamina': 5, 'Gold': 800, 'CardExp': 10,
        'TurnToStar': 5, 'HealthDelta': 1, 'AttackDelta': 1,
        'ThreeStarReward': {'RewardType': 'Cash', 'RewardValue': 1}},
        'Rows': [{'Stage': [[0]]}, {'OutpostID': 0, 'Stage': [[1]]}]})");
    Restart();
  }

  Answer Start(int dungeon, const Dict& extra = {}) {
    Dict params{{"DungeonID", dungeon},
                {"MasterTableStamp", MasterTable::Instance().TimeStamp},
                {"BattleSettingIndex", 0},
                {"HardLevel", 0},
                {"StaminaBooster", false}};
    for (const auto& [key, value] : extra) params.Set(key, value);
    const Answer answer = Call("OutpostStart", params);
    if (answer.status == 200) {
      game = MakeStandardEngine(answer.result["BattleSeed"].AsMap());
      Play("GameStart");
    }
    return answer;
  }

  void Play(const char* verb, int param = 0) { game->Action(New<UserAction>(verb, param)); }

  Dict EndParams(bool win, const List<int>& rejected = {}, bool free = true, bool byAd = false) {
    const Ref<BattleSnapShot> end = game->battleStatus;
    const int stages = end->DungeonInfo->Stages.Count();
    Dict params = BattleEndParams(*end, win, win ? stages : end->DungeonInfo->currentStage, 12.5);
    params.Set("FreeMulligan", free);
    params.Set("Rejected", win ? Value(rejected) : Value());
    params.Set("ByAd", byAd);
    return params;
  }

  Value End(const Dict& params) { return SendEnd("OutpostEnd", params, CallRoad::Blocking).result; }

  static List<std::string> Names(const Value& reply) {
    return reply["Rewards"].AsList().Select([](const Value& entry) { return entry["Name"].AsText(); });
  }

  Ref<GameMaster> game;
};

TEST_F(OutpostTest, AnHonestWinPaysOnceThoughItsAnswersAreLost) {
  NextCallIsPress("start");
  const Value seed = Start(kEasy).result["BattleSeed"];
  EXPECT_EQ(BootedUser()->Stamina, 45);
  EXPECT_EQ(BootedUser()->PreDefinedThreeCards.Count(), 3);
  // The answer was lost, and the game asks again: the same battle, for nothing, and the state it missed.
  NextCallIsPress("start");
  const Value resent = Start(kEasy).result;
  EXPECT_EQ(ToJson(resent["BattleSeed"]), ToJson(seed));
  EXPECT_EQ(BootedUser()->Stamina, 45);
  EXPECT_EQ(resent["GameUser"]["Stamina"], 45);
  EXPECT_EQ(resent["GameUser"]["PreDefinedThreeCards"].As<List<int>>(), BootedUser()->PreDefinedThreeCards);

  Play("Attack");
  const Dict params = EndParams(true);
  const Value reply = End(params);
  ASSERT_EQ(reply["ErrNo"], "0") << ToJson(reply);
  const float multiplier = reply["CardExpMultiplier"].As<float>();
  EXPECT_GE(multiplier, 1);
  EXPECT_EQ(reply["CardExp"], static_cast<int>(std::ceil(10 * multiplier)));
  EXPECT_EQ((List<int>{reply["OldStar"].As<int>(), reply["Star"].As<int>(), reply["TotalStar"].As<int>(),
                       reply["MaxTotalStar"].As<int>()}),
            (List<int>{0, 3, 3, 6}));
  // Three stars of six cross the first star step; the chapter is not clear while dungeon 1 has none.
  EXPECT_EQ(Names(reply), (List<std::string>{"BasicReward", "ThreeStarReward", "ChapterStarReward"}));
  EXPECT_EQ(reply["MulliganCard"].AsList().Count(), 3);
  EXPECT_EQ(reply["ExpUserCard"].AsList().Count(), 3);

  const auto paid = [this] {
    const Ref<UserInfo> user = BootedUser();
    return List<int>{user->Gold,
                     user->Cash,
                     user->Stamina,
                     user->CurrentExp,
                     user->GetModStarRecord("Outpost", 0),
                     user->GetModClearRecord("Outpost", 0)};
  };
  const int gold = 1000 + static_cast<int>(std::ceil(800 * multiplier));
  EXPECT_EQ(paid(), (List<int>{gold, 3 + 1 + 100, 45, 5, 3, game->battleStatus->turn}));
  EXPECT_EQ(BootedUser()->LastBattleSeed, "");

  // Lost again: the same claim gets the same answer and pays nothing more.
  const Value again = End(params);
  EXPECT_EQ(ToJson(again["Rewards"]), ToJson(reply["Rewards"]));
  EXPECT_EQ(again["CardExp"], reply["CardExp"]);
  EXPECT_TRUE(again["GameUser"].IsMap());
  EXPECT_EQ(paid(), (List<int>{gold, 104, 45, 5, 3, game->battleStatus->turn}));
  // A second, different claim is refused.
  EXPECT_EQ(End(EndParams(true, {0}, false))["ErrNo"], "INVALID_BATTLE_INFO");
  EXPECT_EQ(paid(), (List<int>{gold, 104, 45, 5, 3, game->battleStatus->turn}));
}

TEST_F(OutpostTest, ForgedWinsAndChangedLogsAreRefusedAndPayNothing) {
  ASSERT_EQ(Start(kDeadly).status, 400);
  ASSERT_EQ(Start(kEasy).status, 200);
  Play("Attack");
  const Dict honest = EndParams(true);
  auto& log = game->battleStatus->userActions;
  Dict noAttack = honest;
  noAttack.Set("UserActions", ToJson(log.Take(1)));
  Dict wrongSlot = honest;
  log.Last()->Param1 = 99;
  wrongSlot.Set("UserActions", ToJson(log));
  Dict decree = honest;
  log.Last()->Param1 = 0;
  log.Insert(1, New<UserAction>("ActBattleEnd", 1));
  decree.Set("UserActions", ToJson(log));
  for (const Dict* forged : {&noAttack, &wrongSlot, &decree}) {
    EXPECT_EQ(End(*forged)["ErrNo"], "INVALID_BATTLE_INFO") << (*forged)["UserActions"].AsText();
  }
  Ref<UserInfo> user = BootedUser();
  EXPECT_EQ((List<int>{user->Gold, user->GetModStarRecord("Outpost", kEasy)}), (List<int>{1000, -1}));
  EXPECT_NE(user->LastBattleSeed, "");  // still open, for an honest end

  EXPECT_EQ(End(honest)["ErrNo"], "0");
  ASSERT_EQ(Start(kDeadly).status, 200);
  Play("Attack");
  ASSERT_FALSE(game->IsUserAlive());
  EXPECT_EQ(End(EndParams(true))["ErrNo"], "INVALID_BATTLE_INFO");  // a loss that claims a win
  EXPECT_EQ(BootedUser()->GetModStarRecord("Outpost", kDeadly), -1);
}

// A refused end is kept through the refusal, with what the game sent, for its player alone: in the list of refused
// battles, and in the action log, marked as not valid and without the battle's record.
TEST_F(OutpostTest, ARefusedEndIsKeptForItsPlayerAlone) {
  const auto read = [&](std::string_view query, const char* root) {
    return Send({.path = "/graphql/", .body = ToJson(Dict{{"query", std::string(query)}})})
        .envelope["data"][root]["edges"]
        .AsList();
  };
  ASSERT_EQ(Start(kEasy).status, 200);
  Play("Attack");
  Dict noAttack = EndParams(true);
  noAttack.Set("UserActions", ToJson(game->battleStatus->userActions.Take(1)));
  ASSERT_EQ(End(noAttack)["ErrNo"], "INVALID_BATTLE_INFO");

  const List<Value> refused = read(SocialQueries::kValidateLogQuery, "gameValidateLogs");
  ASSERT_EQ(refused.Count(), 1);
  const Value& failure = refused[0]["node"];
  EXPECT_TRUE(Text::Contains(failure["message"].AsText(), "Outpost"));
  EXPECT_NE(failure["detailMsg"].AsText(), "");
  EXPECT_EQ(failure["SendedParam"]["userActions"].AsList().Count(), 1);
  EXPECT_TRUE(failure["SendedParam"]["originStatus"].IsMap());
  const List<Value> actions = read(SocialQueries::kActionLogQuery, "userActionLogs");
  ASSERT_FALSE(actions.Empty());
  const Value& line = actions[0]["node"];
  EXPECT_EQ(line["Func"].AsText(), "OutpostEnd");
  EXPECT_EQ(line["Param"]["ValidateResult"].AsText(), "ERROR");
  EXPECT_FALSE(line["Param"].Contains("UserActions")) << "the battle's record stays out of the log";
  EXPECT_EQ(BootedUser()->Gold, 1000) << "the refusal itself changed nothing";

  SignUpPlayer("onlooker");
  EXPECT_TRUE(read(SocialQueries::kValidateLogQuery, "gameValidateLogs").Empty());
}

TEST_F(OutpostTest, ALossPaysNothingAndClosesTheBattle) {
  Start(kEasy);
  Play("Attack");
  End(EndParams(true));
  const int gold = BootedUser()->Gold;
  Start(kDeadly);
  Play("Attack");
  Play("ActBattleEnd");
  const Value reply = End(EndParams(false));
  EXPECT_EQ(reply["ErrNo"], "0");
  EXPECT_FALSE(reply.AsMap().Contains("Rewards"));
  const Ref<UserInfo> user = BootedUser();
  EXPECT_EQ((List<int>{user->Gold, user->Stamina, user->GetModClearRecord("Outpost", kDeadly)}),
            (List<int>{gold, 40, -1}));
  EXPECT_EQ(user->LastBattleSeed, "");
}

TEST_F(OutpostTest, SwappedCardsArePaidForUnlessFree) {
  MasterTable::Const()->DungeonResultMulliganAdCount = 1;
  struct Claim {
    List<int> rejected;
    bool free, byAd;
    std::string error;
  };
  for (const Claim& claim :
       {Claim{{0, 2}, false, false, "SHORTAGE_FRIENDPOINT"}, Claim{{1}, true, false, "NOT_DOUBLE_MEMBERSHIP"},
        Claim{{1, 1}, true, true, ""}, Claim{{1, 2}, true, true, "0"}}) {
    Start(kEasy);
    const List<int> dealt = BootedUser()->PreDefinedThreeCards;
    Play("Attack");
    const Answer answer =
        SendEnd("OutpostEnd", EndParams(true, claim.rejected, claim.free, claim.byAd), CallRoad::Blocking);
    if (claim.error.empty()) {
      EXPECT_EQ(answer.status, 400) << "a place named twice";
      Call("ClearPlayStatus");
      continue;
    }
    EXPECT_EQ(answer.result["ErrNo"], claim.error);
    if (claim.error != "0") continue;
    const List<int> ids =
        answer.result["MulliganCard"].AsList().Select([](const Value& card) { return card["ID"].As<int>(); });
    const List<int> starting = game->battleOrigin->User->cardinfos.Select(&CardInfoInBattle::CardInfoID);
    EXPECT_EQ(ids[0], starting[dealt[0]]);
    EXPECT_FALSE(ids[1] == starting[dealt[1]] || ids[2] == starting[dealt[2]]);
    EXPECT_EQ(BootedUser()->FriendPoint, 0);
  }
}

// The game only says that an advert ran, and a free swap after one is the server's to count: so many a server day,
// each counted once though its answer was lost, and a claim past them is refused and leaves the battle to be ended
// another way.
TEST_F(OutpostTest, SwapsAfterAnAdvertAreFreeOnlySoManyAServerDay) {
  MasterTable::Const()->DungeonResultMulliganAdCount = 2;
  const auto win = [&](bool free, bool byAd) {
    Start(kEasy);
    Play("Attack");
    return EndParams(true, {1}, free, byAd);
  };
  const Dict first = win(true, true);
  EXPECT_EQ(End(first)["ErrNo"], "0");
  EXPECT_EQ(End(first)["ErrNo"], "0") << "its answer was lost";
  EXPECT_EQ(End(win(true, true))["ErrNo"], "0") << "the repeat did not count";

  const Dict third = win(true, true);
  EXPECT_EQ(End(third)["ErrNo"], "NO_MORE_ADS");
  EXPECT_NE(BootedUser()->LastBattleSeed, "");
  RunAsFunction([](CloudCall& call) { call.user()->FriendPoint = 11; });  // 5 and 1.1 times the 5 stamina, up
  Dict paid = third;
  paid.Set("FreeMulligan", false);
  paid.Set("ByAd", false);
  EXPECT_EQ(End(paid)["ErrNo"], "0") << "the refused battle is still open";
  EXPECT_EQ(End(paid)["ErrNo"], "0") << "its answer was lost";
  EXPECT_EQ(BootedUser()->FriendPoint, 0) << "paid once";

  now = now.AddDays(1);
  EXPECT_EQ(End(win(true, true))["ErrNo"], "0") << "a new server day";
}

// The pick's lesson comes at the first win of the first dungeon of the chapter after the one its open condition names,
// and its change is free; the same claim at any other win is an advert's.
TEST_F(OutpostTest, ThePicksLessonChangesACardFreeAtItsOwnWinAlone) {
  content.Write("master/OpenCondition.json", R"([{'GameMod': 'ThreeCardPickerMulligan', 'Enabled': true,
      'ChapterNumber': 0, 'OpenTime': '2020-01-01T00:00:00Z', 'CloseTime': '2999-01-01T00:00:00Z'}])");
  Restart();
  ASSERT_EQ(MasterTable::Const()->DungeonResultMulliganAdCount, 0);
  const auto lessonClaim = [&](int dungeon) {
    Start(dungeon);
    Play("Attack");
    return End(EndParams(true, {0, 2}, true, true))["ErrNo"];
  };
  EXPECT_EQ(lessonClaim(kEasy), "0");
  EXPECT_EQ(BootedUser()->FriendPoint, 0);
  EXPECT_EQ(lessonClaim(kEasy), "NO_MORE_ADS") << "a second win";
  Call("ClearPlayStatus");
  content.Write("master/MasterOutpostDungeon.json", R"({'Defaults': {'Stamina': 5, 'Gold': 800, 'CardExp': 10,
      'TurnToStar': 5, 'HealthDelta': 1, 'AttackDelta': 1},
      'Rows': [{'Stage': [[0]]}, {'OutpostID': 0, 'Stage': [[0]]}]})");
  Restart();
  EXPECT_EQ(lessonClaim(1), "NO_MORE_ADS") << "the chapter's second dungeon";
}

// The lesson's change shows what a change is for: from a pick that makes a combination, the drawn card keeps it, where
// most of the deck's other places would break it.
TEST_F(OutpostTest, ThePicksLessonsChangeNeverLowersTheCombination) {
  content.Write("master/OpenCondition.json", R"([{'GameMod': 'ThreeCardPickerMulligan', 'Enabled': true,
      'ChapterNumber': 0, 'OpenTime': '2020-01-01T00:00:00Z', 'CloseTime': '2999-01-01T00:00:00Z'}])");
  List<Dict> masteries;  // every combination pays 1.5 at the start
  for (const MasteryType type : EnumValues<MasteryType>()) {
    const bool combination = type <= MasteryType::Earth;
    masteries.Add({{"Type", EnumName(type)}, {"Value", combination ? 1.5 : 1}});
    if (combination) masteries.Add({{"Type", EnumName(type)}, {"Level", 10}, {"Value", 2}});
  }
  content.Write("master/MasterMastery.json", ToJson(masteries));
  Restart();
  const List<int> dealt{0, 3, 6};  // one element, of three kinds of job
  for (int round = 0; round < 8; ++round) {
    RunAsFunction([](CloudCall& call) {
      List<int>& clears = *call.user()->ModClearRecord->GetRecord("Outpost");
      while (clears.Count() <= kEasy) clears.Add(-1);
      clears[kEasy] = -1;  // the first win again
    });
    ASSERT_EQ(Start(kEasy).status, 200);
    RunAsFunction([&](CloudCall& call) { call.user()->PreDefinedThreeCards = dealt; });
    const List<double> base = ThreeCardPickRules::LimitedBaseMultiplier(game->battleStatus->User->BaseMultiplier);
    const float before = ThreeCardPickRules::MultiplierOfPlaces(base, dealt);
    ASSERT_GT(before, 1) << "the fixture's pick makes a combination";
    Play("Attack");
    const Value reply = End(EndParams(true, {1}, true, true));
    ASSERT_EQ(reply["ErrNo"], "0") << ToJson(reply);
    EXPECT_GE(reply["CardExpMultiplier"].As<float>(), before) << "round " << round;
    EXPECT_NE(reply["MulliganCard"][1]["ID"].As<int>(), game->battleStatus->User->cardinfos[dealt[1]]->CardInfoID)
        << "it was changed";
  }
}

TEST_F(OutpostTest, TheCardPiecesAWonBattleTookArePaidOnce) {
  content.Write("master/MasterMonster.json", R"([{'Element': 'Fire', 'HPPerLevel': 1, 'APPerLevel': 1, 'Turn': 3,
      'DropCardPieceID': 0, 'PieceDropChance': 1, 'PieceDropMin': 3, 'PieceDropMax': 3},
      {'Element': 'Fire', 'HPPerLevel': 900000, 'APPerLevel': 900000, 'Turn': 1}])");
  Restart();
  ASSERT_EQ(Start(kEasy).status, 200);
  Play("Attack");
  ASSERT_EQ(game->battleStatus->takenItems.Count(), 1) << "the monster's pieces were swept up";
  const auto pieces = [this] {
    const Ref<UserCardPiece> held =
        BootedUser()->CardPieces.Find([](const Ref<UserCardPiece>& entry) { return entry->MasterCardID == 0; });
    return held ? held->Count : 0;
  };
  const Dict params = EndParams(true);
  const Value reply = End(params);
  ASSERT_EQ(reply["ErrNo"], "0") << ToJson(reply);
  EXPECT_EQ(pieces(), 3);
  EXPECT_EQ(ToJson(End(params)["Rewards"]), ToJson(reply["Rewards"])) << "a lost answer";
  EXPECT_EQ(pieces(), 3) << "paid once";
}

// Where checks are off, as players run the server, the start and the end look only at the cards that they name: what
// a win changes on owned cards, the experience of the three picked and the hero pieces of its three-star reward, is
// kept all the same, and the rest of the collection is as it was. The card that the chapter's clear gives is the one
// that the action log says the end acquired.
TEST_F(OutpostTest, WithChecksOffAWinKeepsWhatItGaveTheOwnedCards) {
  const bool checked = StoredPlayer::ChecksUnnamed();
  const ScopeExit restore([checked] { StoredPlayer::CheckUnnamed(checked); });
  StoredPlayer::CheckUnnamed(false);
  const int kind = BootedUser()->GetCardInfo(20)->MasterCardID;  // a card out of the pick's reach, or in it
  content.Write("master/MasterOutpostDungeon.json",
                Format(R"({{'Defaults': {{'Stamina': 5, 'Gold': 800, 'CardExp': 10, 'TurnToStar': 5, 'HealthDelta': 1,
                       'AttackDelta': 1, 'ThreeStarReward': {{'RewardType': 'HeroPiece', 'RewardValue': 7, 'Extra': {0}}}}},
                       'Rows': [{{'Stage': [[0]]}}]}})",
                       kind));
  content.Write("master/MasterOutpost.json", R"([{'ChapterNumber': 1, 'Dungeons': [0],
      'ClearReward': {'RewardType': 'Card', 'RewardValue': 27}}])");
  Restart();
  const Ref<UserInfo> before = BootedUser();

  ASSERT_EQ(Start(kEasy).status, 200);
  Play("Attack");
  const Value reply = End(EndParams(true));
  ASSERT_EQ(reply["ErrNo"], "0") << ToJson(reply);
  const List<int> trained =
      reply["ExpUserCard"].AsList().Select([](const Value& card) { return card["ID"].As<int>(); });
  ASSERT_EQ(trained.Count(), 3);

  const Value logged =
      Send({.path = "/graphql/", .body = ToJson(Dict{{"query", std::string(SocialQueries::kActionLogQuery)}})})
          .envelope["data"]["userActionLogs"]["edges"][0]["node"];
  EXPECT_EQ(logged["Func"].AsText(), "OutpostEnd");
  EXPECT_EQ(logged["AcquiredCardMIDs"].As<List<int>>(), (List<int>{27}));

  Restart();  // what the store kept
  const Ref<UserInfo> after = BootedUser();
  for (const Ref<CardInfo>& card : before->allCards) {
    const Ref<CardInfo> kept = after->GetCardInfo(card->ID);
    EXPECT_EQ(kept->HeroPiece, card->HeroPiece + (card->ID == 20 ? 7 : 0)) << card->ID;
    EXPECT_EQ(kept->exp() > card->exp(), trained.Contains(card->ID)) << card->ID;
  }
  EXPECT_EQ(after->allCards.Count(), before->allCards.Count() + 1);
}

TEST_F(OutpostTest, AHardLevelOpensOnlyOnceItsChapterIsClearedOnTheLevelBelow) {
  content.Write("master/MasterHardOutpost.json", "[{'HardLevel': 1, 'ReqOutpostID': 0}]");
  Restart();
  EXPECT_EQ(Start(kEasy, {{"HardLevel", 1}}).error, "DUNGEON_LOCKED");
  EXPECT_EQ(BootedUser()->Stamina, 50);
  RunAsFunction([](CloudCall& call) {
    List<int>& clears = *call.user()->ModClearRecord->GetRecord("Outpost");
    while (clears.Count() < 2) clears.Add(-1);
    clears[0] = clears[1] = 3;
  });
  EXPECT_EQ(Start(kEasy, {{"HardLevel", 1}}).status, 200);
}

// The chapter that a hard level asks for opens that level at its clear, which the friends are told of once.
TEST_F(OutpostTest, TheClearThatOpensAHardLevelIsToldOnce) {
  content.Write("master/MasterHardOutpost.json", "[{'HardLevel': 1, 'ReqOutpostID': 0}, {'HardLevel': 2}]");
  Restart();
  RunAsFunction([](CloudCall& call) {
    List<int>& stars = *call.user()->ModStarRecord->GetRecord("Outpost");
    while (stars.Count() < 2) stars.Add(-1);
    stars[1] = 3;  // the chapter's other dungeon
  });
  for (int win = 0; win < 2; ++win) {
    ASSERT_EQ(Start(kEasy).status, 200);
    Play("Attack");
    ASSERT_EQ(End(EndParams(true))["ErrNo"], "0");
  }
  const List<Dict> told = FeedPosts("ToHardOutpost");
  ASSERT_EQ(told.Count(), 1) << "the chapter is cleared once";
  EXPECT_EQ(told[0]["param"], Value("1"));
  EXPECT_EQ(told[0]["author"], Value(playerId));
}

TEST_F(OutpostTest, StartsAreChecked) {
  EXPECT_EQ(Start(1).error, "DUNGEON_LOCKED");
  EXPECT_EQ(Start(kEasy, {{"StaminaBooster", true}}).error, "BOOSTER_NOT_OPEN");
  EXPECT_EQ(Start(kEasy, {{"HardLevel", 1}}).error, "DUNGEON_LOCKED");
  // The deck is checked first: a player short of stamina, or naming a friend's card that is not there, hears that
  // the deck does not exist.
  RunAsFunction([](CloudCall& call) { call.user()->Stamina = 2; });
  for (const int deck : {9, -1}) {
    EXPECT_EQ(Start(kEasy, {{"BattleSettingIndex", deck}}).error, "INVALID_DECK") << deck;
    EXPECT_EQ(Start(kEasy, {{"BattleSettingIndex", deck}, {"FriendInfoID", "nobody"}, {"FriendCardID", "x"}}).error,
              "INVALID_DECK")
        << deck;
  }
  RunAsFunction([](CloudCall& call) { call.user()->Stamina = 50; });
  EXPECT_EQ(BootedUser()->Stamina, 50);

  Start(kEasy);
  Play("Attack");
  End(EndParams(true));
  EXPECT_FALSE(game->battleOrigin->StaminaBooster);
  // Three stars open the booster: twice the stamina, and a battle that knows it is boosted.
  EXPECT_EQ(Start(kEasy, {{"StaminaBooster", true}}).status, 200);
  EXPECT_EQ(BootedUser()->Stamina, 35);
  EXPECT_TRUE(game->battleOrigin->StaminaBooster);

  // A dungeon taken out of play cannot be started, not even by a player who has cleared it.
  const std::string path = "master/MasterOutpostDungeon.json";
  content.Write(
      path, Text::Replace(File::Read(content.Path() + "/" + path), R"("Rows": [{)", "'Rows': [{'Enabled': false, "));
  Restart();
  EXPECT_THAT(Start(kEasy).error, testing::HasSubstr("DungeonID"));
  EXPECT_EQ(BootedUser()->Stamina, 35);
}

// Another player's hero lends at every start; a friend's once a cool-down.
TEST_F(OutpostTest, AHelpersCardJoinsTheBattleOnceACoolDown) {
  const std::string helper = playerId;
  const std::string helperToken = token;
  const std::string card = BootedUser()->GetCardInfo(BootedUser()->RepresentCardID)->objectId;
  playerId = SignUpPlayer("borrower");
  const Dict borrow{{"FriendInfoID", helper}, {"FriendCardID", card}};
  for (int start = 0; start < 2; ++start) {
    const Answer first = Start(kEasy, borrow);
    ASSERT_EQ(first.status, 200) << first.error << " at start " << start;
    EXPECT_EQ(first.result["BattleSeed"]["AdditionalCards"].AsList().Count(), 1);
    EXPECT_EQ(game->battleOrigin->User->cardinfos.Count(), 28);
    Play("Attack");
    End(EndParams(true));
  }
  EXPECT_TRUE(BootedUser()->LastFriendUsedTime.Empty()) << "another player's hero notes no rest";
  RunAsFunction([&](CloudCall& call) { SocialGraph(call).Befriend(playerId, helper); });
  ASSERT_EQ(Start(kEasy, borrow).status, 200);
  Play("Attack");
  End(EndParams(true));
  EXPECT_EQ(Start(kEasy, borrow).error, "FRIEND_IN_COOLTIME");
  now = now.AddHours(MasterTable::Instance().Const()->FriendUseCooltime + 1);
  EXPECT_EQ(Start(kEasy, borrow).status, 200);
  EXPECT_EQ(Start(kEasy, {{"FriendInfoID", helper}, {"FriendCardID", "another"}}).error, "INVALID_FRIEND_CARD");
  EXPECT_EQ(Start(kEasy, {{"FriendInfoID", playerId}, {"FriendCardID", card}}).error, "TOAST_CAN_NOT_TOGETHER");
  token = helperToken;
}

// Three friend-card events: one lending now, one over and one to come. The content opens at level 2.
class EventFriendTest : public OutpostTest {
 protected:
  EventFriendTest() {
    std::string values = File::Read(content.Path() + "/master/ConstValue.json");
    values.insert(values.rfind('}'), R"(, "FriendCardEventUseCoolTime": 30)");
    content.Write("master/ConstValue.json", values);
    content.Write("master/OpenCondition.json", R"([{'GameMod': 'FriendCardEvent', 'ReqLevel': 2,
        'OpenTime': '2020-01-01T00:00:00Z', 'CloseTime': '2999-01-01T00:00:00Z'}])");
    content.Write("master/FriendCardEvent.json", R"({'Defaults': {'Grade': 1, 'Level': 30, 'SkillLevel1': 3,
        'SkillLevel2': 2}, 'Rows': [
        {'MasterCardID': 4, 'BeginDate': '2030-05-01T00:00:00Z', 'EndDate': '2030-05-20T00:00:00Z'},
        {'MasterCardID': 5, 'BeginDate': '2030-04-01T00:00:00Z', 'EndDate': '2030-05-01T00:00:00Z'},
        {'MasterCardID': 6, 'BeginDate': '2030-05-20T00:00:00Z', 'EndDate': '2030-06-01T00:00:00Z'}]})");
    Restart();
  }

  List<Value> EventFriends() { return Call("FetchRecommendedFriendsInfo").result["EventFriends"].AsList(); }
  void SetLevel(int level) {
    RunAsFunction([level](CloudCall& call) { call.user()->Level = level; });
  }
};

TEST_F(EventFriendTest, OnlyTheRunningEventLendsAndOnlyOnceTheContentIsOpen) {
  const Dict lent{{"FriendInfoID", "lent-0"}, {"FriendCardID", "lent-0"}};
  EXPECT_EQ(EventFriends().Count(), 0) << "closed below level 2";
  EXPECT_EQ(Start(kEasy, lent).error, "INVALID_FRIEND_CARD");

  SetLevel(2);
  const List<Value> friends = EventFriends();
  ASSERT_EQ(friends.Count(), 1);
  EXPECT_EQ(friends[0]["objectId"], "lent-0");
  EXPECT_EQ(friends[0]["MasterCardID"], 4);
  EXPECT_EQ(friends[0]["ID"], -1);
  EXPECT_EQ(friends[0]["EventTitle"], "EVENT_FRIEND_TITLE");
  for (const char* ended : {"lent-1", "lent-2", "lent-9"}) {
    EXPECT_EQ(Start(kEasy, {{"FriendInfoID", ended}, {"FriendCardID", ended}}).error, "INVALID_FRIEND_CARD") << ended;
  }
  EXPECT_EQ(Start(kEasy, {{"FriendInfoID", "lent-0"}, {"FriendCardID", "lent-1"}}).error, "INVALID_FRIEND_CARD");
  now = DateTime(2030, 5, 20);
  EXPECT_EQ(EventFriends()[0]["objectId"], "lent-2") << "the next event lends from its first moment";
}

TEST_F(EventFriendTest, TheLentHeroIsTheServersAndRestsForTheEventsCoolDown) {
  SetLevel(2);
  const Dict lent{{"FriendInfoID", "lent-0"}, {"FriendCardID", "lent-0"}};
  NextCallIsPress("start");
  const Answer first = Start(kEasy, lent);
  ASSERT_EQ(first.status, 200) << first.error;
  // The answer was lost: the same start again neither refuses the resting hero nor notes a second use.
  NextCallIsPress("start");
  ASSERT_EQ(Start(kEasy, lent).status, 200);
  const Value card = first.result["BattleSeed"]["AdditionalCards"][0];
  EXPECT_EQ(card["MasterCardID"], 4);
  EXPECT_EQ(card["Level"], 30);
  EXPECT_EQ(card["Grade"], 1);
  EXPECT_EQ(card["SkillLevel1"], 3);
  EXPECT_EQ(BootedUser()->LastFriendUsedTime.Count(), 1);
  EXPECT_EQ(BootedUser()->dicLastFriendUsedTime["lent-0"], now);
  Play("Attack");
  End(EndParams(true));

  // A player's hero would rest 12 hours; the event's rests 30.
  now = now.AddHours(13);
  EXPECT_EQ(Start(kEasy, lent).error, "FRIEND_IN_COOLTIME");
  now = now.AddHours(18);
  EXPECT_EQ(Start(kEasy, lent).status, 200);
}

// The first battle's lesson shows a swap on its first deal and waits for a combination: its start is dealt a field
// with none, which that swap gives one.
class FirstBattleLesson : public ServiceTest {
 protected:
  FirstBattleLesson() : ServiceTest(Paths::SourceDir() + "/content") { SignUpPlayer("ada"); }
};

TEST_F(FirstBattleLesson, TheLessonsSwapMakesACombinationOnEveryFirstDeal) {
  for (int start = 0; start < 8; ++start) {
    RunAsFunction([](CloudCall& call) { call.user()->Stamina = 99; });
    const Answer answer = Call("OutpostStart", {{"DungeonID", 0},
                                                {"MasterTableStamp", MasterTable::Instance().TimeStamp},
                                                {"BattleSettingIndex", 0},
                                                {"HardLevel", 0},
                                                {"StaminaBooster", false}});
    ASSERT_EQ(answer.status, 200) << answer.result.ToString();
    const Ref<GameMaster> game = MakeStandardEngine(answer.result["BattleSeed"].AsMap());
    game->Action(New<UserAction>("GameStart", 0));
    const double dealt = game->battleStatus->currentMultiplier();
    EXPECT_EQ(dealt, 1) << "a field without a combination";
    const Ref<GameMaster> swapped = GameMaster::Preview(*game->battleStatus);
    swapped->testfunc(OutpostRules::kLessonSwapHand, OutpostRules::kLessonSwapField);
    swapped->UpdateCombination();
    EXPECT_GT(swapped->battleStatus->currentMultiplier(), dealt) << "start " << start;
  }
}

}  // namespace
