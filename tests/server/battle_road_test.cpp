#include "server/calls/battle_road.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_seed.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/card_info.h"
#include "battle/model/user_action.h"
#include "battle/rules/monsters/monster_info.h"
#include "core/record_copy.h"
#include "data/player/owned_items.h"
#include "server/calls/wallet.h"
#include "server/players/player_records.h"
#include "server/service_fixture.h"

namespace {

constexpr int kWeakMonster = 0;
constexpr int kDeadlyMonster = 1;

// An engine of a mode's own, which gets the whole collection in its seed.
Ref<GameMaster> OwnEngine(const Dict& seed) { return MakeStandardEngine(seed); }

// A mode as small as one can be.
class BattleRoadTest : public ServiceTest {
 protected:
  Answer Start(int monster, const Dict& params = {}) {
    const auto start = [monster](CloudCall& call) {
      Charge(call, "Stamina", 5);
      BattlePlan plan{.mod = "Outpost", .modID = 0};
      plan.SetStages({{monster}}, 1, 1);
      StartBattle(call, plan);
    };
    const Answer answer = RunAsFunction(start, CallRoad::Queue, params);
    if (answer.status == 200) {
      game = MakeStandardEngine(answer.result["BattleSeed"].AsMap());
      Play("GameStart");
    }
    return answer;
  }

  void Play(const char* verb, int param = 0) { game->Action(New<UserAction>(verb, param)); }

  // Gives the "ErrNo".
  std::string End(bool win = true) {
    const auto end = [this](CloudCall& call) {
      const FinishedBattle battle = FinishBattle(call, "Outpost");
      EXPECT_EQ(battle.end->FirstDifference(game->battleStatus), "");
      if (battle.won) AddCurrency(*call.user(), "Gold", 50);
    };
    const Dict params{{"Win", win}, {"UserActions", ToJson(game->battleStatus->userActions)}};
    return RunAsFunction(end, CallRoad::Blocking, params).result["ErrNo"].AsText();
  }

  Value Continue(bool cash, bool ad, bool free, int modID = 0) {
    const Dict params{{"IsCash", cash}, {"IsAd", ad}, {"IsFree", free}, {"Mod", "Outpost"}, {"ModID", modID}};
    return Call("BattleContinue", params, CallRoad::Blocking).result;
  }

  Ref<GameMaster> game;
};

TEST_F(BattleRoadTest, AnHonestWinPaysOnceAlsoAfterARestart) {
  const Value seed = Start(kWeakMonster).result["BattleSeed"];
  Restart();
  EXPECT_EQ(BootedUser()->LastBattleSeed, seed["objectId"].AsText());
  EXPECT_EQ(ToJson(Call("GetLastBattleSeed", {{"BattleLoadable", true}}).result), ToJson(seed));
  EXPECT_EQ(Call("GetLastBattleSeed", {{"BattleLoadable", false}}).result["ResumeFromBeginning"], 1);

  Play("Attack");
  EXPECT_EQ(End(), "0");
  EXPECT_EQ(End(), "INVALID_BATTLE_INFO");
  const Ref<UserInfo> user = BootedUser();
  EXPECT_EQ(user->Gold, 1050);
  EXPECT_EQ(user->Stamina, 45);
  EXPECT_EQ(user->LastBattleSeed, "");
  EXPECT_EQ(Call("GetLastBattleSeed", {{"BattleLoadable", true}}).error, "NO_BATTLE_TO_RESUME");
}

// A battle is replayed however long its log: here the target picked and let go again twenty thousand times and more.
TEST_F(BattleRoadTest, AWinOfALongLogPays) {
  ASSERT_EQ(Start(kWeakMonster).status, 200);
  const int monster = game->UntreatedMonsters()[0]->ID;
  for (int pick = 0; pick < 20'002; ++pick) Play("SetFirstTarget", monster);
  Play("Attack");
  ASSERT_GT(game->battleStatus->userActions.Count(), 20'000);
  EXPECT_EQ(End(), "0");
  EXPECT_EQ(BootedUser()->Gold, 1050);
}

// The server builds its engine straight from the seed that it has just read. That must be the battle that a copy of
// the seed gives, as the game's own engine has it, also when the set-up changes the player's cards.
// Also at a later start, whose belongings' forms are partly those of the start before, kept where the records have
// not changed since: each battle is the one that its seed gives.
TEST_F(BattleRoadTest, TheServersEngineIsTheBattleOfTheSeed) {
  for (const bool standardStats : {false, true, false}) {
    Dict seed;
    Ref<BattleSnapShot> started;
    RunAsFunction([&](CloudCall& call) {
      call.user()->allCards[1]->Level += 1;
      call.user()->allCards[2]->TRSkillSlotStates.Add(1);
    });
    const Answer answer = RunAsFunction([&](CloudCall& call) {
      BattlePlan plan{.mod = "Outpost", .modID = 0};
      plan.SetStages({{kWeakMonster}}, 1, 1);
      plan.seedFields.Set("UseStandardStat", standardStats);
      started = StartBattle(call, plan);
      seed = call.reply["BattleSeed"].AsMap();
    });
    ASSERT_EQ(answer.status, 200) << answer.error;
    const Ref<BattleSeed> record = Util::RecordFrom<BattleSeed>(seed);
    const Ref<BattleSnapShot> copied = GameMaster::GenerateBattleStatus(record);
    EXPECT_EQ(copied->FirstDifference(MakeStandardEngine(seed)->battleOrigin), "") << standardStats;
    EXPECT_EQ(copied->FirstDifference(started), "") << standardStats;
    EXPECT_EQ(ToJson(Util::RecordFrom<BattleSeed>(seed)), ToJson(record)) << "the copy leaves the seed as it was";
  }
}

// The start's reply carries the seed's text as the store keeps it, which the end replays from; written again from what
// the game reads, it is the same text, so the game reads the values that the server's engine was built from.
TEST_F(BattleRoadTest, TheStartSendsTheSeedThatTheEndReplays) {
  const Answer started = Start(kWeakMonster);
  ASSERT_EQ(started.status, 200) << started.error;
  std::string kept;
  RunAsFunction([&](CloudCall& call) {
    const auto row = call.database().QueryOne("SELECT seed FROM battles WHERE player_id = ?", call.user()->objectId);
    kept = (*row)["seed"].AsText();
  });
  EXPECT_EQ(BackendProtocol::Write(started.result["BattleSeed"]), kept);
  EXPECT_EQ(BackendProtocol::Write(BackendProtocol::Read(kept)), kept);
}

// Where two values differ in kind or value, key order included; empty when nowhere.
std::string FirstDifference(const Value& mine, const Value& read, const std::string& path = "seed") {
  if (mine.Kind() != read.Kind()) return path + ": another kind";
  if (mine.IsList()) {
    if (mine.AsList().Count() != read.AsList().Count()) return path + ": another count";
    for (int i = 0; i < mine.AsList().Count(); ++i) {
      const std::string found = FirstDifference(mine[i], read[i], Format("{0}[{1}]", path, i));
      if (!found.empty()) return found;
    }
    return "";
  }
  if (mine.IsMap()) {
    if (mine.AsMap().Keys() != read.AsMap().Keys()) return path + ": other keys";
    for (const auto& [key, value] : mine.AsMap()) {
      const std::string found = FirstDifference(value, read[key], path + "." + key);
      if (!found.empty()) return found;
    }
    return "";
  }
  if (mine.IsRecord()) return ToJson(mine) == ToJson(read) ? "" : path + ": another record";
  return mine == read ? "" : Format("{0}: {1} against {2}", path, mine, read);
}

// The server's engine is built from the seed as the game reads it. The records of a seed of the whole collection reach
// that form without being read back from their text, and must be the very values that the text reads as, kind for kind:
// dates, lists, fractions and enumerations among them.
TEST_F(BattleRoadTest, TheSeedIsWhatItsTextReadsAs) {
  RunAsFunction([](CloudCall& call) {
    UserInfo& user = *call.user();
    const auto card = Clone(user.allCards[0]);
    card->ID = 900;
    card->objectId = "card900";
    card->Level = 15;
    card->CharImgScale = 0.1;
    card->CriticalChance = 1e-7;
    card->atb = CardAttribute::Water;
    card->LastEnchantDate = DateTime(2030, 1, 2, 3, 4, 5);
    user.allCards.Add(card);
    user.allRunes.Add(Util::RecordFrom<RuneInfo>(
        Dict{{"objectId", "rune1"}, {"MasterID", 1}, {"Count", 3}, {"createdAt", DateTime(2029, 12, 31)}}));
    user.allEquipItems.Add(Util::RecordFrom<EquipmentInfo>(
        Dict{{"objectId", "gear1"}, {"MasterID", 1}, {"Level", 9}, {"AdditionalAbility", List<int>{1, 2}}}));
  });
  Dict seed;
  std::string kept;
  RunAsFunction([&](CloudCall& call) {
    BattlePlan plan{.mod = "Outpost", .modID = 0, .makeEngine = OwnEngine};
    plan.SetStages({{kWeakMonster}}, 1.5, 0.25);
    StartBattle(call, plan);
    seed = call.reply["BattleSeed"].AsMap();
    kept = (*call.database().QueryOne("SELECT seed FROM battles WHERE player_id = ?", call.user()->objectId))["seed"]
               .AsText();
  });
  ASSERT_GT(seed["userInfo"]["allCards"].AsList().Count(), 1);
  EXPECT_EQ(FirstDifference(seed, BackendProtocol::Read(kept)), "");
}

// The start writes the player's belongings from forms kept since the last battle, made again for what changed. The
// stored text, which the reply carries, must be byte for byte the seed with the whole player written out, as the first
// battle of a new player and as the next of a player whose belongings came and went and changed in between; and the
// values that the engine is built from must be what that text reads as.
TEST_F(BattleRoadTest, TheSeedWritesThePlayerAsItIsNowByteForByte) {
  const auto kept = [](CloudCall& call) {
    return (*call.database().QueryOne("SELECT seed FROM battles WHERE player_id = ?", call.user()->objectId))["seed"]
        .AsText();
  };
  const auto change = [](UserInfo& user, int round) {
    const auto card = Clone(user.allCards[0]);
    card->ID = 900 + round;
    card->objectId = Format("card{0}", card->ID);
    card->CharImgScale = 0.1 * round;
    card->LastEnchantDate = DateTime(2030, 1, 2, 3, 4, round);
    user.allCards.Add(card);
    user.allCards[0]->Level += 3;
    user.allCards[0]->TRSkillSlotStates.Add(round);
    if (round % 2 == 1) user.allRunes.Clear();
    user.allRunes.Add(Util::RecordFrom<RuneInfo>(Dict{{"objectId", Format("rune{0}", round)},
                                                      {"MasterID", 1},
                                                      {"Count", round},
                                                      {"createdAt", DateTime(2029, 12, 31)}}));
    user.allEquipItems.Add(Util::RecordFrom<EquipmentInfo>(
        Dict{{"objectId", Format("gear{0}", round)}, {"MasterID", 1}, {"AdditionalAbility", List<int>{round, 2}}}));
    if (round == 3) user.allEquipItems.RemoveAt(0);
    user.Nickname = Format("Nick \"{0}\" \u00e9", round);
  };
  for (int round = 0; round < 4; ++round) {
    if (round > 0) RunAsFunction([&](CloudCall& call) { change(*call.user(), round); });
    RunAsFunction([&](CloudCall& call) {
      BattlePlan plan{.mod = "Outpost", .modID = 0, .makeEngine = OwnEngine};
      plan.SetStages({{kWeakMonster}}, 1.5, 0.25);
      StartBattle(call, plan);
      const std::string text = kept(call);
      Dict whole = BackendProtocol::Read(text).AsMap();
      Dict player = PlayerRecords::BattleProfile(*call.user());
      player.Set("LastBattleSeed", whole["userInfo"]["LastBattleSeed"]);  // the start has since kept its own
      whole.Set("userInfo", player);
      EXPECT_EQ(BackendProtocol::Write(whole), text) << round;
      EXPECT_EQ(FirstDifference(call.reply["BattleSeed"], BackendProtocol::Read(text)), "") << round;
    });
  }
  EXPECT_GT(BootedUser()->allEquipItems.Count(), 1);
}

// An end on the standard engine begins from the state that its start built while the kept seed is still the start's
// very text on the same master data; otherwise it builds the battle from the text. The seed as the start read it is
// taken while the text is the same, whatever the master data. Marks in the kept state and seed show which.
TEST_F(BattleRoadTest, AnEndBeginsFromItsStartsStateOnlyForTheSameTextAndMasterData) {
  const struct {
    bool sameText, sameMaster, begunFromTheStart;
  } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
  for (const auto& [sameText, sameMaster, begunFromTheStart] : cases) {
    ASSERT_EQ(Start(kWeakMonster).status, 200);
    std::string kept;
    RunAsFunction([&](CloudCall& call) {
      kept = (*call.database().QueryOne("SELECT seed FROM battles WHERE player_id = ?", call.user()->objectId))["seed"]
                 .AsText();
    });
    Dict seed = BackendProtocol::Read(kept).AsMap();
    const Ref<BattleSnapShot> marked = MakeStandardEngine(seed)->battleOrigin;
    seed.Set("Marked", true);
    marked->cardIndexToClone = 54321;
    const std::string stamp = service->master.TimeStamp();
    service->startedBattles().Keep(playerId, sameText ? kept : kept + " ", seed, sameMaster ? stamp : stamp + "x",
                                   marked);
    Play("Attack");
    const Dict params{{"UserActions", ToJson(game->battleStatus->userActions)}};
    bool ended = false;
    RunAsFunction(
        [&](CloudCall& call) {
          const FinishedBattle battle = FinishBattle(call, "Outpost");
          EXPECT_EQ(battle.origin->cardIndexToClone == 54321, begunFromTheStart) << sameText << sameMaster;
          EXPECT_EQ(battle.started.seed.Contains("Marked"), sameText) << sameMaster;
          if (!begunFromTheStart) EXPECT_EQ(battle.end->FirstDifference(game->battleStatus), "") << sameText;
          ended = true;
        },
        CallRoad::Blocking, params);
    EXPECT_TRUE(ended) << sameText << sameMaster;
  }
}

TEST_F(BattleRoadTest, ForgedLogsAreRefused) {
  using Step = std::pair<const char*, int>;
  const struct {
    int monster;
    List<Step> steps;
    bool claimsWin;
  } forgeries[] = {
      {kDeadlyMonster, {}, true},
      {kDeadlyMonster, {{"ActBattleEnd", 1}}, true},
      {kDeadlyMonster, {{"Attack", 0}, {"Resurrect", 100}}, false},
      {kWeakMonster, {{"Resurrect", 100}, {"Attack", 0}}, true},
      {kWeakMonster, {{"AddHand", 0}, {"Attack", 0}}, true},
      {kWeakMonster, {{"GameStart", 0}, {"Attack", 0}}, true},
  };
  for (const auto& [monster, steps, claimsWin] : forgeries) {
    Start(monster);
    for (const auto& [verb, param] : steps) Play(verb, param);
    EXPECT_EQ(End(claimsWin), "INVALID_BATTLE_INFO") << ToJson(game->battleStatus->userActions);
  }
  Start(kWeakMonster);
  Play("Attack");
  game->battleStatus->userActions.Insert(1, New<UserAction>("CheatUseCard"));
  EXPECT_EQ(End(), "INVALID_BATTLE_INFO");
  EXPECT_EQ(BootedUser()->Gold, 1000);
}

// Each log wins, but holds an action that the battle itself would not take.
TEST_F(BattleRoadTest, AWinWithAnActionThatTheBattleRefusesIsRefused) {
  const List<List<Ref<UserAction>>> additions = {
      {New<UserAction>("Dance")},
      {New<UserAction>("PvpAddMonster", 1)},
      {New<UserAction>("NextMonsterSelect", 0)},
  };
  for (const auto& added : additions) {
    SCOPED_TRACE(added[0]->Action);
    Start(kWeakMonster);
    Play("Attack");
    ASSERT_TRUE(game->battleStatus->Clear);
    game->battleStatus->userActions.InsertRange(1, added);
    EXPECT_EQ(End(), "INVALID_BATTLE_INFO");
  }
  EXPECT_EQ(BootedUser()->Gold, 1000);

  // After the win the battle only records what a screen still lets through, as the game's engine does: a tap on the
  // board, then the screen's own end, as it sends it when the same blow felled the player, and the win pays.
  Start(kWeakMonster);
  Play("Attack");
  Play("Attack");
  Play("ActBattleEnd");
  ASSERT_EQ(game->battleStatus->userActions.Count(), 4);
  EXPECT_EQ(End(), "0");
  EXPECT_EQ(BootedUser()->Gold, 1050);
}

TEST_F(BattleRoadTest, EachContinueIsPaidForAndRevivesOnce) {
  Start(kDeadlyMonster);
  EXPECT_EQ(Continue(true, false, false, 8)["ErrNo"], "INVALID_BATTLE_INFO");
  EXPECT_EQ(Continue(false, true, true)["ErrNo"], "NOT_DOUBLE_MEMBERSHIP");
  for (const auto& [cash, ad] : {std::pair{true, false}, {true, false}, {false, true}, {false, false}}) {
    Play("Attack");
    ASSERT_FALSE(game->IsUserAlive());
    Play("Resurrect", Continue(cash, ad, false)["HPRatio"].As<int>());
  }
  EXPECT_EQ(Continue(true, false, false)["ErrNo"], "SHORTAGE_CASH");  // 1 and then 2 of the 3
  EXPECT_EQ(Continue(false, true, false)["ErrNo"], "NO_MORE_FREE_CONTINUE");
  Play("Attack");

  auto& log = game->battleStatus->userActions;
  log.Add(New<UserAction>("Resurrect", 100));
  EXPECT_EQ(End(false), "INVALID_BATTLE_INFO");
  log.RemoveAt(log.Count() - 1);
  Play("ActBattleEnd");
  EXPECT_EQ(End(false), "0");
  const Ref<UserInfo> user = BootedUser();
  EXPECT_EQ((List<int>{user->Cash, user->Gold, user->CashContinueTime}), (List<int>{0, 600, 0}));
}

TEST_F(BattleRoadTest, AStartOnOtherMasterDataCostsNothing) {
  EXPECT_EQ(Start(kWeakMonster, {{"MasterTableStamp", "old"}}).error, "MASTER_DATA_OUTDATED");
  EXPECT_EQ(BootedUser()->Stamina, 50);
  EXPECT_EQ(Start(kWeakMonster, {{"MasterTableStamp", MasterTable::Instance().TimeStamp}}).status, 200);
}

}  // namespace

TEST_F(BattleRoadTest, ACrashReportStaysWithItsOwnBattleAndTheyAreFew) {
  const auto report = [this](const std::string& seedId, const std::string& trace = "at the card skill",
                             const std::string& actions = "[{},{}]") {
    const Dict params{{"battleSeedId", seedId}, {"stackTrace", trace}, {"UserActions", actions}};
    return Call("BattleCrashed", params, CallRoad::Queue);
  };
  EXPECT_NE(report("no such battle").status, 200);
  const std::string seed = Start(kWeakMonster).result["BattleSeed"]["objectId"].AsText();
  EXPECT_NE(report("another battle").status, 200);
  EXPECT_EQ(report(seed, "at the card skill", "[{").status, 400) << "the caller's fault, not the server's";
  // A long battle's log and a deep trace are taken as the game sends them, the trace kept to its first 8000 bytes.
  std::string longLog = "[";
  for (int action = 0; action < 400; ++action) longLog += (action ? "," : "") + std::string(R"({"Action":"Attack"})");
  EXPECT_EQ(report(seed, std::string(9000, 't'), longLog + "]").status, 200);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(report(seed).status, 200);

  const auto kept = [](CloudCall& call) {
    const List<Value> reports = OpenBattle::Find(call)->notes["CrashReports"].As<List<Value>>();
    EXPECT_EQ(reports.Count(), 5);
    EXPECT_EQ(reports[0]["StackTrace"].AsText(), std::string(8000, 't'));
    EXPECT_EQ(reports[0]["Actions"].As<int>(), 400);
    EXPECT_EQ(reports[1]["StackTrace"].AsText(), "at the card skill");
    EXPECT_EQ(reports[1]["Actions"].As<int>(), 2);
  };
  RunAsFunction(kept, CallRoad::Queue);
  Play("Attack");
  EXPECT_EQ(End(), "0") << "a battle that crashed on the client still ends";
}
