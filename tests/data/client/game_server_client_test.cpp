/*
 * Runs the server client against a real server process and follows calls, logins, restarts and
 * failures from end to end. A ServerClientTest enters the game, calls through CallBlocking or
 * CallQueued, and reads the outcome from the callback, the player record or host, which notes
 * boxes and events. Blocking calls may end without a callback, while queued ones pass through the
 * player's queue and give a CloudResult. Faults are made by editing the server's database, killing
 * the server or listening on its port in its stead. The tests on other fixtures set up their own
 * engine or process.
 */
#include <atomic>
#include <thread>

#include "battle/model/card_info.h"
#include "core/server_clock.h"
#include "data/client/connected_game.h"
#include "data/client/local_server.h"
#include "data/master/master_table.h"
#include "data/master/master_user_level.h"
#include "data/player/user_info.h"
#include "platform/device/preferences.h"
#include "platform/device/protected_store.h"
#include "platform/net/http_client.h"
#include "server/http/http_listener.h"
#include "server/store/database.h"
#include "testing.h"

namespace {

using Lines = List<std::string>;

class ServerClientTest : public testing::Test, public ConnectedGame {
 protected:
  ServerClientTest() {
    // Without translations the boxes show their keys, which the tests compare with. Only the
    // maintenance text is set, because its two places for date and time matter.
    Localization::Clear();
    Localization::Set("UNDER_MAINTENANCE", "closed until {0} {1}");
  }
  ~ServerClientTest() override { Localization::Clear(); }

  // The "ErrNo" that the callback got, or "no callback".
  std::string CallBlocking(const std::string& function, const Dict& params = {}) {
    std::string outcome = "no callback";
    const RoutineHandle call = Client().CallCloudFunction(
        function, params,
        [&](bool success, const Dict& reply) {
          outcome = reply["ErrNo"].AsText();
          EXPECT_EQ(success, outcome == "0");
        },
        true);
    EXPECT_TRUE(host.waitBoxShown);
    // Waits for the routine and not for the callback, since some errors end a call without one.
    // The outcome then keeps its first value.
    WaitFor([&] { return !call.IsRunning(); });
    EXPECT_FALSE(host.waitBoxShown);
    return outcome;
  }

  // Sends the call through the player's queue and waits for its result. Errors that end a blocking
  // call without a callback still come back here, in the result's error.
  CloudResult CallQueued(const std::string& function, const Dict& params = {}) {
    std::optional<CloudResult> outcome;
    host.user->CallCloudFunction(function, params, [&](const CloudResult& result) { outcome = result; });
    WaitFor([&] { return outcome.has_value(); });
    return *outcome;
  }

  // Waits for a box, presses its OK and gives its text.
  std::string ConfirmBox() {
    WaitFor([&] { return !host.boxes.Empty(); });
    // Taken off the list before its OK is pressed, because the press may itself show the next box.
    const RecordingHost::Box box = host.boxes.RemoveAt(0);
    if (box.onOk) box.onOk();
    return box.text;
  }

  HttpResponse Fetch(HttpRequest request) {
    const Ref<HttpCall> call = Http::Send(std::move(request));
    WaitFor([&] { return call->IsDone(); });
    return call->Response();
  }

  // Opens the server's database file beside the running server, so the change is there for the
  // next call to meet.
  void EditStore(Sql statement) { Database(ServerFolder() + "/vorendal.sqlite").Run(statement); }
  int CachedPackages() { return File::ListFiles(AppFolders::Data() + "/MasterTable").Count(); }
};

TEST_F(ServerClientTest, AGuestFindsTheirStateAgainAfterBothProgramsRestart) {
  Enter();
  EXPECT_TRUE(host.user->IsLocalUser() && Client().IsGuestAccount() && Util::TimeUpdated());
  EXPECT_EQ(CallBlocking("SetRepresentCard", {{"CardID", 5}, {"TrSlotIdx", 0}}), "0");
  host.user->ReportPushSettings();
  host.user->localInfo->AchievementProgress.Add(New<LocalData>(1, 40));
  host.user->ReportLocalDataToServer();
  WaitFor([&] { return !host.user->reporting && !host.user->PushSettings.Empty(); });
  // Restarting the game clears host.user. This reference keeps the old player for the comparison.
  const Ref<UserInfo> before = host.user;

  RestartServer();
  RestartGame();
  ASSERT_TRUE(Client().GetCurrentUser());
  Enter();
  EXPECT_EQ(host.user->objectId, before->objectId);
  EXPECT_EQ(host.user->RepresentCard->ID, 5);
  EXPECT_EQ(host.user->GetCardInfo(5)->RepresentTRSlotIdx, before->GetCardInfo(5)->RepresentTRSlotIdx);
  EXPECT_EQ(ToJson(host.user->PushSettings), ToJson(before->PushSettings));
  EXPECT_EQ(ToJson(host.user->BattleSetting), ToJson(before->BattleSetting));
  // The progress was added as key 1 with value 40. It comes back as a list indexed by key, with 0
  // filled in for key 0.
  EXPECT_EQ(host.user->AchievementProgress, (List<int64_t>{0, 40}));
  EXPECT_EQ(Fetch({.url = GameServerClient::CDN_URL() + "Music/theme.ogg?p=12"}).body, "la la");
}

TEST_F(ServerClientTest, MasterDataIsCachedAndOnlyEditsAreFetchedAgain) {
  LoadMasterData();
  RestartGame();
  LoadMasterData();
  // The second start found the package of the first and stored no other.
  EXPECT_EQ(CachedPackages(), 1);
  EXPECT_EQ(MasterTable::Instance().MasterCard.Count(), 28);

  content.Write("master/MasterUserLevel.json", "[{'Level': 1, 'Stamina': 99}]");
  // Both programs start anew, so the edited table has to come from the server, and the package
  // already cached does not hide it.
  RestartServer();
  RestartGame();
  LoadMasterData();
  EXPECT_EQ(MasterTable::Instance().MasterUserLevel[0]->Stamina, 99);
  WaitFor([&] { return CachedPackages() == 2; });  // written while the start goes on
}

// A login kept without its session is nobody's to speak for: its sign-ins are not listed, and no new one is linked.
TEST_F(ServerClientTest, AKeptLoginWithoutItsSessionNeitherListsNorLinksSignIns) {
  Enter();
  // Rewrites the stored session: the account gets a linked sign-in and the token is emptied. The
  // client reads it at the restart that follows, so it has a user with a sign-in but nothing to
  // prove it with.
  Dict session = ParseJson(ProtectedStore::Get("BackendSession").value()).AsMap();
  Dict account = session["user"].AsMap();
  account.Set("authData", Dict{{"google", Dict{{"id", "g1"}}}});
  session.Set("user", account);
  session.Set("token", "");
  ProtectedStore::Set("BackendSession", ToJson(session));
  RestartGame();
  ASSERT_TRUE(Client().GetCurrentUser());
  ASSERT_TRUE(Client().GetCurrentUser()->authData.Contains("google"));
  EXPECT_FALSE(Client().IsAuthenticated());
  EXPECT_EQ(Client().GetLinkedAuthList(), List<std::string>{});
  bool answered = false;
  Client().LinkWithAuth("facebook", Dict{{"id", "f1"}}, [&] { answered = true; }, [&] { answered = true; });
  // Checked straight after the call and before any frame, when a request that had been sent would
  // still be pending.
  EXPECT_EQ(Http::PendingCount(), 0) << "nothing is sent";
  EXPECT_FALSE(answered);
}

TEST_F(ServerClientTest, QueuedCallsKeepTheirOrderAndAFailureDoesNotStopThem) {
  Enter();
  Lines seen;
  // There is no card 99. The middle call fails, the player keeps card 3, and the call behind it
  // still goes out.
  for (const int card : {3, 99, 4}) {
    host.user->CallCloudFunction("SetRepresentCard", {{"CardID", card}, {"Note", "text"}},
                                 [&](const CloudResult& result) {
                                   // Reads the player inside the callback, which shows that a
                                   // reply is applied before its callback runs.
                                   seen.Add(Format("{0} {1}", result.Succeeded(), host.user->RepresentCardID));
                                 });
  }
  WaitFor([&] { return seen.Count() == 3; });
  EXPECT_EQ(seen, (Lines{"True 3", "False 3", "True 4"}));
  // Only accepted calls are logged as events, and the text parameter is left out of them.
  EXPECT_EQ(host.events, (Lines{R"(SetRepresentCard{"CardID":3})", R"(SetRepresentCard{"CardID":4})"}));

  bool mailsCame = false;
  host.user->FetchMails([&](const List<Ref<UserMail>>&) { mailsCame = true; });
  WaitFor([&] { return mailsCame; });
}

TEST_F(ServerClientTest, BlockingCallsFlyOneAtATimeAndTypedOnesApplyNothing) {
  Enter();
  int answers = 0;
  for (const int card : {1, 2}) Client().SetRepresentCard(card, [&](bool success, const Dict&) { answers += success; });
  // The second call is held back until the first is answered, so two calls make one request in
  // flight.
  EXPECT_EQ(Http::PendingCount(), 1);
  WaitFor([&] { return answers == 2; });
  EXPECT_EQ(CallBlocking("ReuseFriend", {{"IsAd", true}, {"FriendInfoID", "x"}}), "FRIEND_NOT_IN_COOLTIME");
  EXPECT_EQ(CallBlocking("Nonsense"), "there is no function Nonsense");
  {
    // Rewards left in the reply by whoever called are that caller's to show: the one error says so.
    const Log::Capture log;
    EXPECT_EQ(CallBlocking("ReqTodayChainLoginReward"), "0");
    ASSERT_EQ(log.entries.Count(), 1);
    EXPECT_EQ(log.entries[0].level, LogLevel::Error);
    EXPECT_EQ(log.entries[0].message,
              "ReqTodayChainLoginReward - CloudFunction 호출한 곳에서 Rewards 를 처리해 주시오");
  }

  Lines seen;
  for (const int card : {7, 99}) {
    Client().CallCloudFunc<bool>(
        "SetRepresentCard", [&](bool accepted) { seen.Add(ToText(accepted)); },
        [&](const std::string&) { seen.Add("failed"); }, {{"CardID", card}});
  }
  WaitFor([&] { return seen.Count() == 2; });
  // The two typed calls do not wait for each other, so the order of their answers is left open.
  EXPECT_THAT(seen.Items(), testing::UnorderedElementsAre("True", "failed"));
  // The server accepted card 7, but a typed call only hands over its result. The player record
  // still shows card 2 from the blocking calls.
  EXPECT_EQ(host.user->RepresentCardID, 2);
}

TEST_F(ServerClientTest, TheErrorsThatEndThePlayReachNoCallback) {
  Enter();
  // Marks the session as replaced by a later login.
  EditStore("UPDATE sessions SET superseded = 1");
  EXPECT_EQ(CallBlocking("ClearPlayStatus"), "no callback");
  EXPECT_EQ(ConfirmBox(), "SessionExpiredRestartApp");
  EXPECT_EQ(host.events.Last(), "quit");

  File::WriteAtomic(ServerFolder() + "/remote_config.json", R"({"MaintenanceUntil": "2999-01-02T03:04:00Z"})");
  // The restart makes the server take up the new configuration file. It keeps its port and its
  // store, so the client just goes on.
  RestartServer();
  // The maintenance ends at 03:04 UTC, which two hours further east is 05:04 in the box.
  Clock::SetZone(TimeSpan::FromHours(2));
  EXPECT_EQ(CallBlocking("ClearPlayStatus"), "no callback");
  Clock::SetZone(std::nullopt);
  EXPECT_EQ(ConfirmBox(), "closed until 01/02/2999 05:04");

  // The maintenance is still on, so this also shows that a ban is told ahead of it.
  EditStore("UPDATE accounts SET banned = 1");
  EXPECT_EQ(CallBlocking("ClearPlayStatus"), "no callback");
  EXPECT_EQ(host.events.Last(), "criminal");
  // The queue does give its caller the error, unlike the blocking call.
  EXPECT_EQ(CallQueued("ClearPlayStatus").error, "Criminal!");
}

TEST_F(ServerClientTest, AnExpiredLoginIsRecoveredOnceWithTheLinkCredentials) {
  Enter();
  // These credentials are what the client logs in with again when its session turns out to be
  // gone.
  Client().linkUsername = Client().userID;
  Client().linkPassword = GameServerClient::GetGuestPassword(Client().userID);
  EditStore("DELETE FROM sessions");
  // A queued call only reports the lost session. The blocking call after it logs in again, repeats
  // itself and succeeds.
  EXPECT_EQ(CallQueued("ClearPlayStatus").error, "invalid session token");
  EXPECT_EQ(CallBlocking("ClearPlayStatus"), "0");

  // Now every login succeeds and is void at once.
  EditStore("CREATE TRIGGER void AFTER INSERT ON sessions BEGIN DELETE FROM sessions; END");
  // The trigger acts on new logins only, so the session from the recovery above has to be removed
  // by hand. The next recovery then gets a void session, and the client gives up with the box
  // instead of logging in for ever.
  EditStore("DELETE FROM sessions");
  EXPECT_EQ(CallBlocking("ClearPlayStatus"), "no callback");
  EXPECT_EQ(ConfirmBox(), "SessionExpiredRestartApp");
}

TEST_F(ServerClientTest, AWeekOldTokenIsExchangedWithoutThePlayerNoticing) {
  Enter();
  // Dates the session back to the epoch, far older than the age at which a token is exchanged.
  EditStore("UPDATE sessions SET created_at = 0");
  EXPECT_TRUE(CallQueued("ClearPlayStatus").Succeeded());
  // Removes the old session. The calls below can succeed only if the client has already changed to
  // a new token.
  EditStore("DELETE FROM sessions WHERE created_at = 0");
  EXPECT_EQ(CallBlocking("ClearPlayStatus"), "0");
  EXPECT_TRUE(CallQueued("ClearPlayStatus").Succeeded());
}

TEST_F(ServerClientTest, WithTheServerDownThePlayerGetsFiveTriesAndTheQuitBox) {
  Enter();
  server->Kill();
  // Without the retryable flag the failure goes to the callback and no box asks for another try.
  EXPECT_EQ(CallBlocking("ClearPlayStatus"), "UNABLE_TO_CONNECT_CHECK_NETWORK");
  EXPECT_TRUE(CallQueued("ClearPlayStatus").failed);

  // Presses through one whole round of tries. Each OK sends the request again, the boxes count
  // from 1 to 5, and the sixth box ends the game.
  const auto expectGivingUp = [&](const char* retryText) {
    for (int attempt = 1; attempt <= 5; ++attempt) EXPECT_EQ(ConfirmBox(), Format("{0} ({1}/5)", retryText, attempt));
    EXPECT_EQ(ConfirmBox(), "UNABLE_TO_CONNECT_QUIT");
    EXPECT_EQ(host.events.Last(), "quit");
  };
  Client().CallCloudFunction("ClearPlayStatus", {}, [](bool, const Dict&) { FAIL(); }, true, /*retryable=*/true);
  expectGivingUp("UNABLE_TO_CONNECT_CHECK_RETRY");
  // The quit box is the only way on: no other blocking call goes out, although the player's queue still does.
  bool answered = false;
  Client().CallCloudFuncNonBlock("ClearPlayStatus", [&](bool, const Dict&) { answered = true; });
  bool fetched = false;
  Client().FetchUpdatedMasterData([&] { fetched = true; });
  // The download counts its own five tries from the start, with its own text.
  expectGivingUp("ERROR_DATA_DOWNLOAD_RETRY");
  EXPECT_FALSE(fetched);

  Client().FetchUpdatedMasterData([&] { fetched = true; });
  ConfirmBox();
  // The server comes back on the same port, so the fetch can end without the client being set up
  // again.
  RestartServer();
  WaitFor([&] { return fetched; });
  EXPECT_TRUE(CallQueued("ClearPlayStatus").Succeeded());
  // The call made after the quit box stays unanswered even now that the server is back.
  EXPECT_FALSE(answered);
}

TEST_F(ServerClientTest, APackageThatDoesNotDecodeIsRetried) {
  server->Kill();
  // The killed server has left its port free, so the client's next requests arrive at this
  // listener.
  HttpListener impostor(server->Port());
  // Three ways to be wrong: a text that is no package, a number in place of a text, and a body
  // that is not JSON. Each request takes the next one.
  Lines bodies{R"({"result": "bm90IGd6aXA="})", R"({"result": 5})", "<html>"};
  std::thread serving([&] { impostor.Run([&](const WebRequest&) { return WebReply{.body = bodies.RemoveAt(0)}; }); });
  // Runs before the thread and the listener are destroyed. A std::thread that is still joinable
  // when destroyed would end the whole program.
  const ScopeExit stop([&] {
    impostor.Stop();
    serving.join();
  });
  Client().FetchUpdatedMasterData([] { FAIL(); });
  for (int attempt = 1; attempt <= 3; ++attempt)
    EXPECT_EQ(ConfirmBox(), Format("ERROR_DATA_DOWNLOAD_RETRY ({0}/5)", attempt));
  // A package that failed to decode must not be stored, or the next start would read it from the
  // cache.
  EXPECT_EQ(CachedPackages(), 0);
}

// A call that the server turned away unread, as one too many of the session's, is sent again after a pause until it
// is taken: the screen sees only the answer.
TEST_F(ServerClientTest, ACallTurnedAwayAsTooManyIsSentAgainUntilItIsTaken) {
  Enter();
  server->Kill();
  HttpListener impostor(server->Port());
  // Counted on the serving thread and read on the test's, hence atomic.
  std::atomic<int> asked = 0;
  std::thread serving([&] {
    impostor.Run([&](const WebRequest&) {
      // Requests one to three are turned away and the fourth gets the 7, which is why four are
      // expected at the end.
      if (++asked <= 3) return WebReply::Failure(BackendProtocol::kBusyStatus, BackendProtocol::kServerBusy);
      return WebReply{.body = R"({"result": 7})"};
    });
  });
  const ScopeExit stop([&] {
    impostor.Stop();
    serving.join();
  });
  std::optional<Value> result;
  Client().CallCloudFunc<Value>(
      "FetchUserInfo", [&](const Value& answer) { result = answer; },
      [](const std::string& message) { FAIL() << message; });
  WaitFor([&] { return result.has_value(); });
  EXPECT_EQ(*result, Value(7));
  EXPECT_EQ(asked.load(), 4);
}

// The server answers a try of a press that it has seen with its first answer, so every try of a press names it alike
// and no two presses do.
TEST_F(ServerClientTest, EachTryOfAPressCarriesThePresssCallId) {
  Enter();
  server->Kill();
  HttpListener impostor(server->Port());
  Lines ids;
  std::thread serving([&] {
    impostor.Run([&](const WebRequest& request) {
      ids.Add(request.Header(BackendProtocol::kCallIdHeader));
      // The first try of the blocking press fails, as a lost answer does.
      if (ids.Count() == 1) return WebReply::Failure(HttpStatus::kServerError, "lost");
      return WebReply{.body = R"({"result": {"ErrNo": "0"}})"};
    });
  });
  const ScopeExit stop([&] {
    impostor.Stop();
    serving.join();
  });
  int answered = 0;
  // The failed first try shows a box, and its OK sends the second one. Both belong to this one
  // press.
  Client().CallCloudFunction("ClearPlayStatus", {}, [&](bool, const Dict&) { ++answered; }, true, /*retryable=*/true);
  ConfirmBox();
  WaitFor([&] { return answered == 1; });
  EXPECT_EQ(CallBlocking("ClearPlayStatus"), "0");
  // A screen that sends its call again names the press of its first try.
  CallQueued("ClearPlayStatus");
  std::optional<CloudResult> again;
  // Passes the id of the queued call just made, so this request counts as a further try of that
  // press.
  host.user->CallCloudFunction("ClearPlayStatus", {}, [&](const CloudResult& result) { again = result; }, ids.Last());
  WaitFor([&] { return again.has_value(); });

  // In order of arrival: 0 and 1 are the two tries of the first press, 2 is the second blocking
  // press, 3 the queued call and 4 its repetition. That makes three different ids in five
  // requests.
  ASSERT_EQ(ids.Count(), 5);
  EXPECT_EQ(ids[0].size(), 32u);
  EXPECT_EQ(ids[1], ids[0]);
  EXPECT_EQ(ids[4], ids[3]);
  EXPECT_EQ((std::set<std::string>{ids[0], ids[2], ids[3]}).size(), 3u);
}

TEST_F(ServerClientTest, AKilledServerLosesNoAnsweredCallAndHalfAppliesNone) {
  Enter();
  // Each call changes a card's row and the player's. The next one is always in flight when an answer is handled.
  for (const int killAfter : {3, 8, 14, 20}) {
    // The last card whose change was confirmed. Each round goes on from what the store holds, so
    // the rounds build on each other.
    int answered = host.user->RepresentCardID;
    int open = 0;
    for (int card = answered + 1; card < DECK_SLOT_COUNT; ++card, ++open) {
      host.user->CallCloudFunction("SetRepresentCard", {{"CardID", card}, {"TrSlotIdx", 0}},
                                   [&, card](const CloudResult& result) {
                                     open -= 1;
                                     if (result.Succeeded()) answered = card;
                                     // Called from within the handling of an answer, while the
                                     // next request is already under way. The calls left in the
                                     // queue then fail, and each still lowers the open count.
                                     if (card >= killAfter) server->Kill();
                                   });
    }
    WaitFor([&] { return open == 0; });
    RestartServer();
    Enter();
    const int stored = host.user->RepresentCardID;
    // If the answer for card 3 kills the server, the change to card 4 may have been stored with
    // its answer lost. Both 3 and 4 are right then, but nothing lower and nothing higher.
    EXPECT_THAT(stored, testing::AnyOf(answered, answered + 1));
    for (const auto& card : host.user->allCards) {
      // Each accepted call gave its card slot 0. If the cards from 1 to the stored one have it and
      // no others do, the card's row and the player's were written together.
      EXPECT_EQ(card->RepresentTRSlotIdx == 0, card->ID >= 1 && card->ID <= stored) << card->ID;
    }
  }
}

TEST_F(ServerClientTest, TheServerOutlivesAnOversizedBody) {
  // The body is 5 MiB of spaces, which the server refuses as too large. Entering the game
  // afterwards shows that it still answers.
  const HttpResponse refused = Fetch({.url = Client().serverURL + "config", .body = std::string(5 << 20, ' ')});
  EXPECT_EQ(refused.status, 413);
  Enter();
}

TEST_F(ServerClientTest, ACodeCarriesTheAccountToAnotherLogin) {
  Enter();
  const std::string player = host.user->objectId;
  const std::string code = CallQueued("RequestLoginAuthCode").reply["Code"].AsText();
  bool loggedOut = false;
  Client().Logout([&] { loggedOut = true; });
  WaitFor([&] { return loggedOut; });
  // After the logout a new start must find no kept login, so the code alone leads back to the
  // player.
  RestartGame();
  EXPECT_FALSE(Client().GetCurrentUser());

  List<Dict> replies;
  for (const std::string& typed : Lines{"WRONG", code}) {
    // Waits for one reply more than before, so the wrong code is answered before the right one is
    // sent.
    const int before = replies.Count();
    Client().LoginWithAuthCode(typed, [&](bool, const Dict& reply) { replies.Add(reply); });
    WaitFor([&] { return replies.Count() > before; });
  }
  EXPECT_EQ(ToJson(replies[0]), R"({"ErrNo":"INVALID_AUTH_CODE"})");
  const std::string name = replies[1]["username"].AsText();
  // The reply to the right code names a login whose guest password follows from its name, and that
  // login leads to the same player.
  Client().LogIn(name, GameServerClient::GetGuestPassword(name), [](bool, const std::string&) {});
  WaitFor([&] { return Client().GetCurrentUser() != nullptr; });
  EXPECT_EQ(Client().GetCurrentUser()->GameUser, player);

  bool linkFailed = false;
  Client().LinkWithAuth("google", {{"id", "1"}}, [] { FAIL(); }, [&] { linkFailed = true; });
  WaitFor([&] { return linkFailed; });
  // A link that failed leaves the account as it was.
  EXPECT_TRUE(Client().IsGuestAccount());
}

TEST_F(ServerClientTest, ABootReplyWithoutARequiredKeyFailsInsteadOfHanging) {
  Enter();
  for (const char* key : {"ServerTime", "GameUser", "MyRunes"}) {
    Dict reply = Boot();
    reply.Remove(key);
    std::string failure;
    Client().LoadPlayer(reply, [](const Ref<UserInfo>&) { FAIL(); }, [&](const std::string& why) { failure = why; });
    WaitFor([&] { return !failure.empty(); });
    // The failure names the missing key, which tells the three cases apart.
    EXPECT_THAT(failure, testing::HasSubstr(key));
  }
}

TEST_F(ServerClientTest, ProgressIsKeptForEachPlayerAndTheOldSharedCountsGoToTheLastPlayerOnly) {
  Enter();
  const std::string me = host.user->objectId;
  const std::string counts = R"([{"Key": 0, "Value": 9}])";
  Preferences::SetString(LocalUserInfo::KEY_ACHIEVEMENT_PROGRESS, counts);
  // Names another player as the last one on this device. The old counts are stored without an
  // owner, so they are taken for that player's, and this player's start drops them.
  Preferences::SetString("GameUserObjID", "somebody else");
  Enter();
  EXPECT_TRUE(host.user->localInfo->AchievementProgress.Empty()) << "counted for another player";
  EXPECT_FALSE(Preferences::HasKey(LocalUserInfo::KEY_ACHIEVEMENT_PROGRESS));

  Preferences::SetString(LocalUserInfo::KEY_ACHIEVEMENT_PROGRESS, counts);
  // Now the last player is this one, and the same counts are taken over and stored under the
  // player's own key.
  Preferences::SetString("GameUserObjID", me);
  Enter();
  EXPECT_EQ(host.user->localInfo->AchievementProgress.Count(), 1);
  EXPECT_EQ(Preferences::GetString(LocalUserInfo::PreferenceKey(LocalUserInfo::KEY_ACHIEVEMENT_PROGRESS, me)), counts);
  Preferences::SetString(LocalUserInfo::PreferenceKey(LocalUserInfo::KEY_QUEST_PROGRESS, "another"), counts);
  Enter();
  EXPECT_EQ(host.user->localInfo->AchievementProgress.Count(), 1) << "still this player's own";
  EXPECT_TRUE(host.user->localInfo->QuestProgress.Empty()) << "another player's stay theirs";
}

TEST_F(ServerClientTest, BadgesOfThingsThatAreGoneDoNotSurviveAStart) {
  Enter();
  Preferences::SetString("NotiData" + host.user->objectId,
                         R"({"NewRunes": [{"objectId": "sold"}], "NewUserTitles": [3]})");
  Enter();
  // The player owns no rune with the id "sold", so its badge goes. The title's badge stays.
  EXPECT_TRUE(host.user->NotiData->NewRunes.Empty());
  EXPECT_EQ(host.user->NotiData->NewUserTitles.Count(), 1);
}

TEST_F(ServerClientTest, ABlockingReplyIsAppliedKeyByKey) {
  Enter();
  const auto stored = New<StoredObject>();
  stored->objectId = "r1";
  stored->values = {{"Count", 1}};
  // One reply with many kinds of entry, two of them spoilt: a null among the new cards and a text
  // where a list of equipment belongs. The others must be applied all the same.
  const Dict sent{{"ServerTime", DateTime(2040, 1, 2)},
                  {"GameUser", Dict{{"Gold", 7}}},
                  {"NewCards", List<Value>{Dict{{"ID", 27}, {"MasterCardID", 27}, {"Level", 1}}, nullptr}},
                  {"Equipments", "not a list"},
                  {"ExpUserCard", List<Value>{Dict{{"ID", 2}, {"Level", 6}}}},
                  {"Rune", stored},
                  {"Runes", List<Value>{Dict{{"objectId", "r1"}, {"Count", 2}}}},
                  {"BlockContents", List<Value>{"Haptic"}},
                  {"Notice", Dict{{"Text", "{{hi}}"}}},
                  {"SpecialEventReward", Dict{{"Name", "Feast"}}}};
  const Log::Capture log;
  // The reply is written and read back as if it had crossed the wire, then converted, so the
  // values arrive in the form that a real reply has.
  GameServerClient::DefaultRecvFunc(
      GameServerClient::ConvertServerComToGame(BackendProtocol::Read(BackendProtocol::Write(sent)).AsMap()));

  EXPECT_EQ(log.entries.Count(), 1);
  EXPECT_EQ(host.user->Gold, 7);
  EXPECT_EQ(host.user->allCards.Count(), 28);
  EXPECT_EQ(host.user->GetCardInfo(2)->Level, 6);
  // The rune came first as a stored object with count 1, then in a list with count 2. The same
  // objectId makes it one rune, and it is announced as new only once.
  EXPECT_EQ(host.user->allRunes.Select(&RuneInfo::Count), List<int>{2});
  EXPECT_EQ(host.events, (Lines{"rune r1", "block Haptic", "reward Feast"}));
  // The doubled braces are those of a format string and come out single.
  EXPECT_EQ(ConfirmBox(), "{hi}");
  EXPECT_EQ(Util::GetServerTime().Date(), DateTime(2040, 1, 2));
}

TEST(ServerSettings, TheMinorVersionChoosesBetweenTwoLiveServers) {
  // One address ends in a slash and the other does not, yet both give a single slash before the
  // path.
  for (const auto& [version, url] : {std::pair{"1.3.0", "http://one/backend/"}, {"1.4.7", "http://two/backend/"}}) {
    const AppFolders::Temporary install;
    const Engine engine;
    GameServerClient::Instance().InitServerClient({ServerType::Live, "http://one/", "http://two", version});
    EXPECT_EQ(GameServerClient::Instance().serverURL, url);
    EXPECT_EQ(GameServerClient::Instance().appID, "QUORAMEXBEND_PRIME");
  }
}

TEST(LocalServer, IsTheDefaultAndKeepsTheLoginAlthoughItsPortChanges) {
  const AppFolders::Temporary install;
  // One start of the game on the shared install folder. The result tells whether a login was kept,
  // and whether the server knows it.
  const auto run = [](const ServerSettings& settings, bool signUp) {
    Engine engine;
    // In lockstep the answers keep pace with the frames, so a fixed two frames are enough to wait.
    Http::SetLockstep(true);
    GameServerClient& client = GameServerClient::Instance();
    client.InitServerClient(settings);
    if (signUp) client.Register([](bool, const std::string&) {});
    engine.StepFrames(2);
    bool known = false;
    client.backendClient->RefreshUser([&](const BackendAnswer& answer) { known = !answer.failed; });
    engine.StepFrames(2);
    return std::pair(client.GetCurrentUser() != nullptr, known);
  };
  // The first start signs up on the default server. The second, at another address, must not see
  // that login, and the third, back on the default, finds it again.
  EXPECT_EQ(run({}, true), std::pair(true, true));
  EXPECT_EQ(run(ServerSettings::ForAddress("no address"), false), std::pair(false, false));  // never sees the token
  EXPECT_EQ(run({}, false), std::pair(true, true));
}

// The game's own server run apart on its folder, as the tools that grow a player run it to stop and start it: the
// login made there is the folder's, and the game started alone on the folder later is still signed in. Before, it was
// kept for that server's address, and the next start asked how to play.
TEST(LocalServer, AServerRunApartOnTheGamesFolderKeepsItsLoginForTheGamesNextStart) {
  // Answers come from another process here, in their own time.
  const auto run = [](const ServerSettings& settings, bool signUp) {
    Engine engine;
    GameServerClient& client = GameServerClient::Instance();
    client.InitServerClient(settings);
    bool answered = !signUp;
    if (signUp) client.Register([&](bool, const std::string&) { answered = true; });
    // Steps frames with a short sleep until done is set, for 500 rounds or about five seconds at
    // the least. It takes done by reference, since a copy would never change.
    const auto settle = [&](const bool& done) {
      for (int i = 0; i < 500 && !done; ++i) {
        engine.StepFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    };
    settle(answered);
    bool known = false, refreshed = false;
    client.backendClient->RefreshUser([&](const BackendAnswer& answer) {
      known = !answer.failed;
      refreshed = true;
    });
    settle(refreshed);
    return std::pair(client.GetCurrentUser() != nullptr, known);
  };
  // The same run with the server named both ways. Only a server declared to be the folder's own
  // leaves a login that the game's next start finds.
  for (const bool ownServer : {false, true}) {
    const AppFolders::Temporary install;  // a device of its own
    {
      // Its block ends before the game starts alone, so two servers never run on the folder at
      // once.
      LocalServer apart({.dataFolder = AppFolders::Data() + "/server"});
      ASSERT_EQ(run(ServerSettings::ForAddress(apart.Address(), ownServer), true), std::pair(true, true));
    }
    EXPECT_EQ(run({}, false), std::pair(ownServer, ownServer))
        << (ownServer ? "named as the folder's own" : "named by its address");
  }
}

TEST(LocalServer, EndsWhenItsParentIsKilled) {
  const File::TemporaryFolder data;
  const SmallContent content;
  // The server reads its input from this pipe. When the shell that holds the writing end dies, the
  // server's input ends, and that is its sign to stop.
  const std::string fifo = data.Path() + "/lifeline";
  // The shell is the parent here: it alone holds the server's input open, and lends the server its own output.
  ChildProcess parent("/bin/sh", {"-c", R"(mkfifo "$1"; "$0" --child --data-dir "$2" --content-dir "$3" <"$1" &
                                           exec 3>"$1"; read forever)",
                                  Paths::BuildDir() + "/vorendal-server", fifo, data.Path(), content.Path()});
  // A first line of output shows that the server is up before its parent is killed.
  ASSERT_TRUE(parent.ReadLine(20));
  parent.Kill();
  const double start = Clock::MonotonicSeconds();
  EXPECT_FALSE(parent.ReadLine(20));
  // ReadLine fails both at the end of the output and after its 20 seconds. Only a failure well
  // before that means that the server has closed its output.
  EXPECT_LT(Clock::MonotonicSeconds() - start, 19) << "the output is still open, so the server still runs";
}

}  // namespace
