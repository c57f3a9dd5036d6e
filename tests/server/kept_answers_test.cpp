#include "data/master/general_reward.h"
#include "server/accounts/secrets.h"
#include "server/calls/wallet.h"
#include "server/service_fixture.h"

namespace {

// A press that pays 10 gold, and the count of its runs.
class KeptAnswersTest : public ServiceTest {
 protected:
  Answer PayTen(const std::string& callId, int mark = 0, CallRoad road = CallRoad::Queue) {
    const auto pay = [this](CloudCall& call) {
      ++runs;
      Grant(call, GeneralReward("Gold", 10));
      call.reply.Set("Run", runs);
    };
    return RunAsFunction(pay, road, {{"Mark", mark}}, callId);
  }
  int Gold() { return BootedUser()->Gold; }

  int runs = 0;
};

TEST_F(KeptAnswersTest, ARepeatOfAPressIsAnsweredAsTheFirstTryWithoutRunningAgain) {
  for (const CallRoad road : {CallRoad::Queue, CallRoad::Blocking}) {
    const std::string id = Format("press-{0}", EnumName(road));
    const int gold = Gold();
    const Answer first = PayTen(id, 0, road);
    ASSERT_EQ(first.result["ErrNo"], "0");
    Restart();  // the answer was kept with what the call changed
    const Answer again = PayTen(id, 0, road);
    EXPECT_EQ(ToJson(again.envelope), ToJson(first.envelope));
    EXPECT_EQ(Gold(), gold + 10);
    EXPECT_EQ(again.result["Run"], first.result["Run"]);
  }
  EXPECT_EQ(runs, 2);

  // A new press of the same call is a call of its own.
  const int gold = Gold();
  EXPECT_EQ(PayTen("another press").status, 400);  // an id is letters, digits, '-' and '_'
  EXPECT_EQ(PayTen("another-press").result["Run"], 3);
  EXPECT_EQ(Gold(), gold + 10);
}

TEST_F(KeptAnswersTest, AnIdIsThePressOfOnePlayerAndOneFunctionWithItsOwnParameters) {
  PayTen("press");
  const Answer reused = PayTen("press", 1);
  EXPECT_EQ(reused.error, "CALL_ID_REUSED");
  EXPECT_EQ(runs, 1);

  // The same id of another function or of another player names another press.
  EXPECT_EQ(Press("press", "SetRepresentCard", {{"CardID", 1}}).result["ErrNo"], "0");
  SignUpPlayer("second");
  EXPECT_EQ(PayTen("press").result["Run"], 2);
  EXPECT_EQ(BootedUser()->Gold, 1010);
}

TEST_F(KeptAnswersTest, OnlyAPressThatChangedTheStoreIsKept) {
  // Refused, it changed nothing: the same press runs again once it can.
  const auto buy = [this](CloudCall& call) {
    ++runs;
    Charge(call, "Gold", 1500);
  };
  EXPECT_EQ(RunAsFunction(buy, CallRoad::Queue, {}, "dear").error, "SHORTAGE_GOLD");
  RunAsFunction([](CloudCall& call) { Grant(call, GeneralReward("Gold", 1000)); });
  EXPECT_EQ(RunAsFunction(buy, CallRoad::Queue, {}, "dear").result["ErrNo"], "0");
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(Gold(), 500);

  // Nothing is kept of a call that only looks, so its id says nothing of another.
  const auto look = [this](CloudCall& call) { call.reply.Set("Gold", call.user()->Gold + runs++); };
  EXPECT_EQ(RunAsFunction(look, CallRoad::Queue, {}, "look").result["Gold"], 502);
  EXPECT_EQ(RunAsFunction(look, CallRoad::Queue, {{"Other", 1}}, "look").result["Gold"], 503);
}

// A refusal that still wrote something (the record of a battle end that the replay refused) writes it once: its repeat
// is refused alike, on either road, and writes nothing.
TEST_F(KeptAnswersTest, ARefusalThatWroteSomethingIsRefusedAgainWithoutWritingItAgain) {
  const auto refuse = [this](CloudCall& call) {
    ++runs;
    call.keptWhenRefused.Add([player = call.user()->objectId](Database& database) {
      database.Run("INSERT INTO validate_logs (id, player_id, created_at, record) VALUES (?, ?, 0, '{}')",
                   Secrets::NewObjectId(), player);
    });
    call.Refuse("INVALID_BATTLE_INFO");
  };
  const auto records = [this] { return service->database.Query("SELECT id FROM validate_logs").Count(); };
  for (const CallRoad road : {CallRoad::Queue, CallRoad::Blocking}) {
    const std::string id = Format("refused-{0}", EnumName(road));
    const Answer first = RunAsFunction(refuse, road, {}, id);
    Restart();
    const Answer again = RunAsFunction(refuse, road, {}, id);
    EXPECT_EQ(again.status, first.status);
    EXPECT_EQ(ToJson(again.envelope), ToJson(first.envelope));
    EXPECT_EQ(again.error.empty() ? again.result["ErrNo"] : Value(again.error), "INVALID_BATTLE_INFO");
  }
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(records(), 2);
  RunAsFunction(refuse, CallRoad::Queue, {}, "another-refusal");
  EXPECT_EQ(records(), 3) << "a new press is refused on its own";
}

// The store keeps secrets only as hashes, and so do kept answers: a session token that a press gave is given anew to
// its repeat, which the lost answer leaves with the old token.
TEST_F(KeptAnswersTest, ARepeatOfAPressThatRenewedTheSessionGetsATokenAndNoneIsKept) {
  const std::string old = token;
  now = now.AddDays(8);  // the session is due for renewal
  const Answer first = PayTen("renewing");
  ASSERT_TRUE(first.envelope["sessionToken"].IsText());
  const std::string renewed = first.envelope["sessionToken"].AsText();
  const std::string kept = (*service->database.QueryOne("SELECT answer FROM kept_answers"))["answer"].AsText();
  EXPECT_FALSE(Text::Contains(kept, renewed));

  token = old;  // the answer was lost
  now = now.AddMinutes(1);
  const Answer again = PayTen("renewing");
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(again.result["Run"], 1);
  ASSERT_TRUE(again.envelope["sessionToken"].IsText());
  EXPECT_NE(token, old);
  now = now.AddMinutes(10);  // the old token is gone, the new one works
  EXPECT_EQ(Call("SetRepresentCard", {{"CardID", 1}}).status, 200);
  EXPECT_EQ(PayTen("renewing").result["Run"], 1);
  EXPECT_FALSE(PayTen("renewing").envelope.Contains("sessionToken")) << "the new token is not replaced";
}

// Nothing is kept for an account that the call deleted, whose kept answers would outlive it.
TEST_F(KeptAnswersTest, APressThatDeletesTheAccountIsAnsweredAndKeepsNothing) {
  PayTen("before");
  EXPECT_EQ(Press("farewell", "DeleteAccount").result["ErrNo"], "0");
  EXPECT_TRUE(service->database.Query("SELECT call_id FROM kept_answers").Empty());
  EXPECT_EQ(Press("farewell", "DeleteAccount").status, 401) << "the session went with the account";
}

TEST_F(KeptAnswersTest, KeptAnswersArePrunedAfterADay) {
  PayTen("old");
  now = now.AddHours(23);
  PayTen("old");
  EXPECT_EQ(runs, 1);
  PayTen("recent");
  now = now.AddHours(2);
  EXPECT_EQ(PayTen("old").result["Run"], 3);  // a day old, it is forgotten; a call id that late is no repeat
  const List<Dict> kept = service->database.Query("SELECT call_id FROM kept_answers ORDER BY call_id");
  EXPECT_EQ(kept.Select([](const Dict& row) { return row["call_id"].AsText(); }), (List<std::string>{"old", "recent"}));
  now = now.AddHours(25);
  PayTen("new");
  EXPECT_EQ(service->database.Query("SELECT call_id FROM kept_answers").Count(), 1);
}

}  // namespace

namespace {

// A store kept before answers were kept without secrets: the step that brings it up to date takes the session tokens
// out of its kept answers, marking them renewed, and drops the kept answers of one-time codes.
TEST(KeptAnswersStore, AnOlderStoreLosesTheSecretsOfItsKeptAnswers) {
  const File::TemporaryFolder folder;
  Database database(folder.Path() + "/vorendal.sqlite");
  const std::span<const Sql> scripts = ServerSchema();
  const auto step = std::ranges::find_if(
      scripts, [](const Sql& script) { return Text::Contains(script.Text(), "ADD COLUMN renewed"); });
  ASSERT_NE(step, scripts.end());
  database.Migrate(scripts.first(static_cast<size_t>(step - scripts.begin())));
  database.Run("INSERT INTO accounts (id, username) VALUES ('a', 'alder')");
  for (const auto& [function, callId, answer] :
       {std::tuple{"Pay", "renewing",
                   R"({"result":{"Gold":10},"account":{"username":"alder"},"sessionToken":"t0k3n"})"},
        std::tuple{"Pay", "plain", R"({"result":{"Gold":20}})"},
        std::tuple{"RequestLoginAuthCode", "code", R"({"result":{"Code":"QX7RW2KD"}})"}}) {
    database.Run("INSERT INTO kept_answers VALUES ('a', ?, ?, 'digest', ?, 0)", function, callId, answer);
  }

  database.Migrate(scripts);
  const List<Dict> kept = database.Query("SELECT call_id, answer, renewed FROM kept_answers ORDER BY call_id");
  ASSERT_EQ(kept.Count(), 2);
  EXPECT_EQ(kept[0]["call_id"].AsText(), "plain");
  EXPECT_EQ(ToJson(ParseJson(kept[0]["answer"].AsText())), R"({"result":{"Gold":20}})");
  EXPECT_EQ(kept[0]["renewed"].As<int>(), 0);
  EXPECT_EQ(kept[1]["call_id"].AsText(), "renewing");
  EXPECT_EQ(ToJson(ParseJson(kept[1]["answer"].AsText())), R"({"result":{"Gold":10},"account":{"username":"alder"}})");
  EXPECT_EQ(kept[1]["renewed"].As<int>(), 1);
}

}  // namespace
