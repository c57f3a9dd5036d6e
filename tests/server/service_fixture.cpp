/*
 * Runs a GameService inside the test process and speaks to it in the game's own message format.
 * Every request ends in Send, which adds the session token of the latest sign-up and unpacks the
 * reply; Call names a function, and Press adds the id by which the server knows a repeat. Test
 * code can also run inside the server, through a cloud function that calls whatever closure the
 * test has set. Time is the fixture's own and stands still until a test moves it.
 */
#include "server/service_fixture.h"

#include "battle/model/battle_snapshot.h"
#include "battle/model/battle_user.h"
#include "battle/model/dungeon_info.h"
#include "battle/model/user_action.h"
#include "core/json_binding.h"
#include "data/master/master_card_combination.h"
#include "data/master/master_outpost.h"
#include "server/calls/battle_road.h"

namespace {
// Shared by the whole process, since the cloud function below has no way to the fixture. It holds
// one closure at a time, and calling the function while it is empty throws.
std::function<void(CloudCall&)> codeUnderTest;
}

CLOUD_FUNCTION(CodeUnderTest) { codeUnderTest(call); }

ServiceTest::ServiceTest() : ServiceTest("") {}

ServiceTest::ServiceTest(const std::string& contentFolder)
    : options{.dataFolder = data.Path(),
              .contentFolder = contentFolder.empty() ? content.Path() : contentFolder,
              .address = "http://server"} {
  // Set before the service starts, so that it begins at the test's time. The closure reads the
  // fixture's now at each question, and so must not outlive the fixture.
  Clock::SetSource([this] { return now; });
  Restart();
  playerId = SignUpPlayer("first");
}

ServiceTest::~ServiceTest() {
  // The service goes first, while the tables and the clock it works with are still in place.
  service.reset();
  MasterTable::Instance().Reset();
  Clock::SetSource({});
}

void ServiceTest::Restart() {
  // The old service is destroyed before the new one is built. Assigning alone would build the new
  // one first, and two would have the same data folder open.
  service.reset();
  service = std::make_unique<GameService>(options);
}

ServiceTest::Answer ServiceTest::Send(WebRequest request) {
  request.headers.Set(Text::ToLower(BackendProtocol::kApplicationIdHeader), "QUORAMEXBEND_PRIME");
  request.headers.Set(Text::ToLower(BackendProtocol::kSessionHeader), token);
  const WebReply reply = service->Handle(request);
  // A reply that is not JSON has no envelope: its body becomes the result and error stays empty,
  // so here only the status tells of a failure.
  if (reply.contentType != "application/json") return {.status = reply.status, .result = reply.body};
  const Value envelope = BackendProtocol::Read(reply.body);
  // As the game does: a new token comes with the account it is for.
  if (envelope.Contains("account") && envelope.Get("sessionToken").IsText()) token = envelope["sessionToken"].AsText();
  return {reply.status, envelope.Get("error").ToString(), envelope.Get("result"), envelope};
}

ServiceTest::Answer ServiceTest::Post(const std::string& route, const Dict& body) {
  return Send({.path = "/backend/" + route, .body = BackendProtocol::Write(body)});
}

ServiceTest::Answer ServiceTest::Call(const std::string& function, const Dict& params, CallRoad road) {
  // The announced press is cleared as it is taken and so marks one call only. BootedUser and a
  // RunAsFunction without an id come through here too and would use it up.
  if (!nextPress_.empty()) return Press(std::exchange(nextPress_, {}), function, params, road);
  return Send({.path = "/backend/functions/" + function,
               .headers = {{Text::ToLower(BackendProtocol::kRoadHeader), std::string(EnumName(road))}},
               .body = BackendProtocol::Write(params)});
}

ServiceTest::Answer ServiceTest::Press(const std::string& callId, const std::string& function, const Dict& params,
                                       CallRoad road) {
  return Send({.path = "/backend/functions/" + function,
               .headers = {{Text::ToLower(BackendProtocol::kRoadHeader), std::string(EnumName(road))},
                           {Text::ToLower(BackendProtocol::kCallIdHeader), callId}},
               .body = BackendProtocol::Write(params)});
}

// Sends a battle's end under the press id made from the open battle's own id. The same function
// and params sent again keep the last id and count as a repeat, even after the battle has closed.
// With no battle open, a different body goes out as a plain call.
ServiceTest::Answer ServiceTest::SendEnd(const std::string& function, const Dict& params, CallRoad road) {
  const std::optional<Dict> open =
      service->database.QueryOne("SELECT seed FROM battles WHERE player_id = ?", BootedUser()->objectId);
  const std::string body = function + BackendProtocol::Write(params);
  if (open) {
    const std::string press =
        BackendProtocol::BattleEndCallId(ParseJson((*open)["seed"].AsText())["objectId"].AsText());
    // The game takes an end that the replay refused for the battle's end; a test that ends it once more with other
    // moves sends a press of its own.
    const bool ofThisBattle = lastEnd_.starts_with(press);
    if (press == refusedEnd_ && body != lastEndBody_) {
      lastEnd_ = (ofThisBattle ? lastEnd_ : press) + "-again";
    } else if (body != lastEndBody_ || !ofThisBattle) {
      lastEnd_ = press;
    }
    lastEndBody_ = body;
  } else if (body != lastEndBody_) {
    return Call(function, params, road);
  }
  Answer answer = Press(lastEnd_, function, params, road);
  const Value error = answer.result.IsMap() ? answer.result.Get("ErrNo") : Value(answer.error);
  // Stores the id without its "-again" endings, so that it still equals the battle's own press.
  // After P is refused, other moves go as "P-again", and after another refusal as "P-again-again".
  if (open && error == Value("INVALID_BATTLE_INFO")) refusedEnd_ = lastEnd_.substr(0, lastEnd_.find("-again"));
  return answer;
}

ServiceTest::Answer ServiceTest::RunAsFunction(std::function<void(CloudCall&)> code, CallRoad road, const Dict& params,
                                               const std::string& callId) {
  codeUnderTest = std::move(code);
  // The closure usually refers to the caller's locals, so it is dropped on every way out, an
  // exception included.
  const ScopeExit forget([] { codeUnderTest = {}; });
  return callId.empty() ? Call("CodeUnderTest", params, road) : Press(callId, "CodeUnderTest", params, road);
}

// Leaves the closure set after returning, until it is replaced or the next RunAsFunction clears
// it; what it refers to must live that long.
void ServiceTest::SetCodeUnderTest(std::function<void(CloudCall&)> code) { codeUnderTest = std::move(code); }

std::string ServiceTest::SignUpPlayer(const std::string& username) {
  // The token must be in place before CreateUser, which is sent in the new account's name.
  token = Post("signup", {{"username", username}, {"password", "open sesame"}}).envelope["sessionToken"].AsText();
  return Call("CreateUser").envelope["account"]["GameUser"].AsText();
}

Ref<BattleUser> ServiceTest::NextBattleUser() {
  Ref<BattleUser> player;
  RunAsFunction([&](CloudCall& call) {
    const auto dungeon = MasterTable::Instance().MasterOutpostDungeon[0];
    BattlePlan plan{.mod = "Outpost"};
    plan.SetStages(dungeon->Stage, dungeon->HealthDelta, dungeon->AttackDelta);
    player = StartBattle(call, plan)->User;
  });
  return player;
}

List<Dict> ServiceTest::FeedPosts(const std::string& type) {
  // Posts made while the test's clock stands still share one time, so rowid keeps them in the
  // order of writing.
  return service->database
      .Query("SELECT author_id, param, global FROM social_posts WHERE type = ? ORDER BY created_at, rowid", type)
      .Select([](const Dict& row) {
        const std::string param = row["param"].AsText();
        return Dict{{"author", row["author_id"]},
                    {"param", Text::TryParseInt(param) ? Value(param) : ParseJson(param)},
                    {"global", row["global"].To<int64_t>() != 0}};
      });
}

Ref<UserInfo> ServiceTest::BootedUser() {
  const auto user = New<UserInfo>();
  user->Apply(Call("GameBoot").result.AsMap());
  return user;
}

// The win and the cleared stage are the caller's claim and are not checked against the snapshot,
// so a test can report an end that its moves do not bear out. The actions travel as JSON text
// within the params.
Dict ServiceTest::BattleEndParams(const BattleSnapShot& end, bool win, int clearedStage, double playTime) {
  return {{"Win", win},
          {"Quit", false},
          {"ClearedStage", clearedStage},
          {"CurrentStage", end.DungeonInfo->currentStage},
          {"Turn", end.turn},
          {"UserActions", ToJson(end.userActions)},
          {"MasterTableStamp", MasterTable::Instance().TimeStamp},
          {"GMVersion", "3.5.49"},
          {"PlayTime", playTime},
          {"ClientLastStatus", "{}"}};
}

std::pair<Dict, Dict> ServiceTest::ForgedEnds(const Dict& honest, List<Ref<UserAction>>& log, int kept) {
  Dict cut = honest;
  // Must be written before the insertion below, which changes the caller's own log. With kept = 2
  // of 5 actions the cut log holds 2, and the other holds 6 with the added end as its third.
  cut.Set("UserActions", ToJson(log.Take(kept)));
  Dict decree = honest;
  log.Insert(kept, New<UserAction>("ActBattleEnd", 1));
  decree.Set("UserActions", ToJson(log));
  return {cut, decree};
}

void ServiceTest::WriteMasteries(int trick) {
  List<Dict> masteries;
  for (const MasteryType type : EnumValues<MasteryType>()) {
    masteries.Add({{"Type", EnumName(type)}, {"Value", type == MasteryType::Trick ? trick : 1}});
    // Types up to Earth get a second row, of value 2 at level 10, beside the first one, which
    // names no level.
    if (type <= MasteryType::Earth) masteries.Add({{"Type", EnumName(type)}, {"Level", 10}, {"Value", 2}});
  }
  content.Write("master/MasterMastery.json", ToJson(masteries));
}
