#include <thread>

#include "server/service_fixture.h"

namespace {

class AccountsTest : public ServiceTest {
 protected:
  Answer LogIn(const Value& username, const Value& password) {
    const Answer answer = Post("login", {{"username", username}, {"password", password}});
    if (answer.status == 200) token = answer.envelope["sessionToken"].AsText();
    return answer;
  }
  std::string PlayerOf(const Answer& login) { return login.envelope["account"]["GameUser"].AsText(); }

  std::string Outbox() { return data.Path() + "/outbox"; }
  std::string TakeMail() {
    const std::string mail = File::Read(Outbox() + "/" + File::ListFiles(Outbox())[0]);
    File::Remove(Outbox());
    return mail;
  }
  WebRequest TakeMailedLink() {
    const std::string mail = TakeMail();
    const auto link = Pattern(R"(http://server(/\w+)\?(\S+))").Find(mail).value().groups;
    return {.method = "GET", .path = link[1], .query = link[2]};
  }
};

TEST_F(AccountsTest, OnlyTheRightPasswordLogsInAndNoSecretIsStored) {
  EXPECT_EQ(LogIn("first", "open barley").error, "Invalid username/password.");
  EXPECT_EQ(LogIn("nobody", "open sesame").error, "Invalid username/password.");
  EXPECT_EQ(LogIn("first' OR 1 --", "open sesame").error, "Invalid username/password.");
  EXPECT_EQ(PlayerOf(LogIn("first", "open sesame")), playerId);
  for (const char* refused : {"first", "victim@example.org", ""}) {
    EXPECT_EQ(Post("signup", {{"username", refused}, {"password", "x"}}).status, 400) << refused;
  }

  service.reset();
  const std::string stored = File::Read(data.Path() + "/vorendal.sqlite");
  EXPECT_TRUE(Text::Contains(stored, "$argon2id$"));
  EXPECT_FALSE(Text::Contains(stored, "open sesame") || Text::Contains(stored, token));
}

TEST_F(AccountsTest, AGuessingSourceWaitsLongerAfterEachFailureWhileTheOwnerIsNeverHeldBack) {
  const auto logInFrom = [&](const std::string& caller, const std::string& username, const std::string& password) {
    return Send({.path = "/backend/login",
                 .body = BackendProtocol::Write(Dict{{"username", username}, {"password", password}}),
                 .peer = caller});
  };
  const List<std::string> others{"second", "third", "fourth", "fifth", "sixth", "seventh", "eighth", "ninth"};
  for (const std::string& name : others) {
    ASSERT_EQ(Post("signup", {{"username", name}, {"password", "right"}}).status, 200) << name;
  }
  // Three wrong passwords are free; each one after them doubles the wait before that source may try again.
  for (int failure = 0; failure < 3; ++failure) EXPECT_EQ(logInFrom("guesser", "first", "wrong").status, 401);
  for (const double waited : {1.0, 2.0, 4.0, 8.0}) {
    const Answer early = logInFrom("guesser", "first", "open sesame");
    EXPECT_EQ(early.status, 429) << "after " << waited << " s";
    EXPECT_EQ(early.error, "TOO_MANY_LOGINS");
    now = now.AddSeconds(waited);
    EXPECT_EQ(logInFrom("guesser", "first", "wrong").status, 401) << "after " << waited << " s";
  }
  // The owner, from a source that has not been guessing, comes in at once with the right password; and a player
  // of another account on the guesser's very address is not held back by thirty failures there on other accounts.
  EXPECT_EQ(logInFrom("home", "first", "open sesame").status, 200);
  for (const std::string& name : others) {
    for (int failure = 0; failure < 3; ++failure) EXPECT_EQ(logInFrom("guesser", name, "wrong").status, 401);
  }
  EXPECT_EQ(logInFrom("guesser", "second", "right").status, 429) << "a guess too many";
  EXPECT_EQ(logInFrom("elsewhere", "second", "right").status, 200);
  ASSERT_EQ(Post("signup", {{"username", "tenth"}, {"password", "right"}}).status, 200);
  EXPECT_EQ(logInFrom("guesser", "tenth", "right").status, 200);
  EXPECT_EQ(logInFrom("guesser", "first", "open sesame").status, 429) << "the guesser still waits";
  now = now.AddMinutes(16);
  EXPECT_EQ(logInFrom("guesser", "first", "open sesame").status, 200) << "its failures are forgotten";

  // A guest's game logs in before it signs up, and again each time the answer is lost: it is told that there is no
  // such account, its failures are not counted, and it can then make one.
  for (int again = 0; again < 15; ++again) {
    EXPECT_EQ(logInFrom("newcomer", "device", "ecived6").status, 401) << again;
  }
  EXPECT_EQ(Post("signup", {{"username", "device"}, {"password", "ecived6"}}).status, 200);
  EXPECT_EQ(logInFrom("newcomer", "device", "ecived6").status, 200);
}

// Every caller of a local server has one address: the devices that the games name tell them apart, so wrong passwords
// sent from one device hold back that device alone, and its hashes are paid from a budget of its own.
TEST_F(AccountsTest, OnOneAddressOnlyTheGuessingDeviceIsHeldBack) {
  const auto logInFrom = [&](const std::string& device, const std::string& password) {
    WebRequest request{.path = "/backend/login",
                       .body = BackendProtocol::Write(Dict{{"username", "first"}, {"password", password}}),
                       .peer = "127.0.0.1"};
    if (!device.empty()) request.headers.Set(Text::ToLower(BackendProtocol::kDeviceHeader), device);
    return Send(request);
  };
  for (int failure = 0; failure < 3; ++failure) EXPECT_EQ(logInFrom("stranger", "wrong").status, 401);
  for (int again = 0; again < 25; ++again) EXPECT_EQ(logInFrom("stranger", "open sesame").status, 429) << again;
  EXPECT_EQ(logInFrom("owner", "open sesame").status, 200);
  for (int failure = 0; failure < 3; ++failure) EXPECT_EQ(logInFrom("", "wrong").status, 401);
  EXPECT_EQ(logInFrom("", "open sesame").status, 429) << "a game that names no device is one source per name";
  EXPECT_EQ(logInFrom("owner", "open sesame").status, 200);
  EXPECT_EQ(logInFrom(std::string(200, 'd'), "open sesame").status, 400) << "a device id of any length";
}

// Every hash is paid for, by the source and by the server: a flood of guesses, at names of accounts or not, is turned
// away before it is hashed, while a player on a device that logged in before still comes in.
TEST_F(AccountsTest, HashingIsBudgetedBySourceAndForTheWholeServer) {
  const auto logInFrom = [&](const std::string& caller, const std::string& username, const std::string& password) {
    return Send({.path = "/backend/login",
                 .body = BackendProtocol::Write(Dict{{"username", username}, {"password", password}}),
                 .peer = caller});
  };
  ASSERT_EQ(Post("signup", {{"username", "ann"}, {"password", "right"}}).status, 200);
  ASSERT_EQ(logInFrom("home", "ann", "right").status, 200);  // the owner's device
  // One source, names of no account: 20 at once, then one every 3 s.
  int hashed = 0;
  for (int i = 0; i < 30; ++i) hashed += logInFrom("flood", Format("x{0}@example.org", i), "guess").status == 401;
  EXPECT_EQ(hashed, 20);
  now = now.AddSeconds(3);
  EXPECT_EQ(logInFrom("flood", "y@example.org", "guess").status, 401);
  EXPECT_EQ(logInFrom("flood", "z@example.org", "guess").status, 429);

  // Many sources at once spend the server's budget of 40; what is left is kept for a name and device that logged in
  // with the right password before. A guesser at the owner's name who shows up as a new device at every try has
  // none, and leaves the reserve whole.
  now = now.AddSeconds(10);
  hashed = 0;
  for (int i = 0; i < 60; ++i) hashed += logInFrom(Format("bot{0}", i), "nobody@example.org", "guess").status == 401;
  EXPECT_EQ(hashed, 40);
  EXPECT_EQ(logInFrom("stranger", "nobody@example.org", "guess").status, 429) << "no account: no reserve";
  int reserved = 0;
  for (int i = 0; i < 30; ++i) reserved += logInFrom(Format("fresh{0}", i), "ann", "guess").status != 429;
  EXPECT_EQ(reserved, 0) << "a device never seen before: no reserve";
  EXPECT_EQ(logInFrom("home", "ann", "right").status, 200) << "the reserve";
  now = now.AddSeconds(1);
  hashed = 0;
  for (int i = 0; i < 40; ++i) hashed += logInFrom(Format("more{0}", i), "nobody@example.org", "guess").status == 401;
  EXPECT_EQ(hashed, 20) << "20 a second";
}

TEST_F(AccountsTest, PasswordsAreCheckedAwayFromOtherPlayersCalls) {
  List<std::pair<std::function<void()>, std::function<void()>>> slowSteps;
  options.offload = [&](std::function<void()> work, std::function<void()> then) { slowSteps.Add({work, then}); };
  Restart();
  Map<std::string, int> statuses;
  const auto post = [&](const std::string& route, const std::string& username, const std::string& password) {
    const WebRequest request{.path = "/backend/" + route,
                             .headers = {{Text::ToLower(BackendProtocol::kApplicationIdHeader), "QUORAMEXBEND_PRIME"}},
                             .body = BackendProtocol::Write(Dict{{"username", username}, {"password", password}})};
    service->Handle(request, [&, username](WebReply reply) { statuses.Set(username, reply.status); });
  };
  post("login", "first", "open sesame");
  post("login", "nobody", "open sesame");  // an unknown name waits for the same check
  post("signup", "second", "open barley");
  EXPECT_EQ(slowSteps.Count(), 3);
  EXPECT_TRUE(statuses.Empty());
  EXPECT_EQ(Call("ClearPlayStatus").result["ErrNo"], "0");

  for (auto& [work, then] : slowSteps.Items()) {
    std::thread(work).join();
    then();
  }
  EXPECT_EQ(statuses, (Map<std::string, int>{{"first", 200}, {"nobody", 401}, {"second", 200}}));
  options.offload = {};
  Restart();
  EXPECT_EQ(LogIn("second", "open barley").status, 200);
}

TEST_F(AccountsTest, ALoginElsewhereEndsThePlayHereForGood) {
  const std::string firstDevice = token;
  LogIn("first", "open sesame");
  const std::string secondDevice = std::exchange(token, firstDevice);
  EXPECT_EQ(Call("ClearPlayStatus", {}, CallRoad::Blocking).result["ErrNo"], "UserLoggedInOtherDevice");
  EXPECT_EQ(Call("ClearPlayStatus").error, "UserLoggedInOtherDevice");
  // Booting again would take the game back without a password.
  for (const char* bootStep : {"GameBoot", "CreateUser"}) EXPECT_EQ(Call(bootStep).status, 401) << bootStep;
  EXPECT_EQ(Post("account").status, 401);
  EXPECT_EQ(Send({.path = "/graphql/", .body = R"({"query": "userMails"})"}).error, "UserLoggedInOtherDevice");

  token = secondDevice;
  EXPECT_EQ(Call("GameBoot").status, 200);
  EXPECT_EQ(Call("ClearPlayStatus").result["ErrNo"], "0");
  token = firstDevice;
  EXPECT_EQ(Post("logout").status, 200);
  EXPECT_EQ(Call("ClearPlayStatus").error, "invalid session token");
}

TEST_F(AccountsTest, ATokenIsRenewedWeeklyAndEndsAfterAMonthUnused) {
  const auto callWith = [&](const std::string& held) {
    token = held;
    return Call("ClearPlayStatus");
  };
  const std::string first = token;
  now = now.AddDays(6);
  EXPECT_EQ(callWith(first).result["ErrNo"], "0");
  EXPECT_EQ(token, first);

  now = now.AddDays(2);
  EXPECT_EQ(callWith(first).result["ErrNo"], "0");
  const std::string second = token;
  EXPECT_NE(second, first);
  // A call that left with the old token before the answer came is still answered, and renews nothing more.
  EXPECT_EQ(callWith(first).result["ErrNo"], "0");
  EXPECT_EQ(token, first);
  now = now.AddMinutes(6);
  EXPECT_EQ(callWith(first).error, "invalid session token");
  EXPECT_EQ(callWith(second).result["ErrNo"], "0");
  EXPECT_EQ(token, second);
  EXPECT_EQ(service->database.Query("SELECT 1 FROM sessions WHERE superseded = 0").Count(), 2);

  now = now.AddDays(31);
  EXPECT_EQ(callWith(second).error, "invalid session token");
  token = "";
  EXPECT_EQ(Call("GameBoot").status, 401);
  EXPECT_EQ(Post("config").result["MinClientVersion"], "0.1");
}

TEST_F(AccountsTest, AnAddressWorksOnlyOnceItsMailIsConfirmed) {
  const Value linked = Call("LinkWithEmail", {{"email", " Ann@Example.org"}, {"DeviceName", "x\nBcc: y"}}).result;
  EXPECT_EQ(Call("CheckMailLinked", {{"username", linked["username"]}}).error, "POPUP_EMAIL_AUTH_ERROR");
  EXPECT_EQ(LogIn(linked["username"], linked["password"]).status, 401);
  const WebRequest link = TakeMailedLink();
  EXPECT_EQ(Send(link).status, 200);
  EXPECT_EQ(Send(link).status, 404);
  EXPECT_EQ(Call("CheckMailLinked", {{"username", "ann@example.org"}}).envelope["account"]["username"],
            "ann@example.org");

  // Anyone can ask for this, so until the mail is opened it must neither let them in nor lock the owner out.
  const Value asked = Call("LoginWithEmail", {{"email", "ann@example.org"}}).result;
  EXPECT_EQ(LogIn(asked["username"], asked["password"]).status, 401);
  EXPECT_EQ(PlayerOf(LogIn(linked["username"], linked["password"])), playerId);
  Send(TakeMailedLink());
  EXPECT_EQ(PlayerOf(LogIn(asked["username"], asked["password"])), playerId);
  EXPECT_EQ(PlayerOf(LogIn(linked["username"], linked["password"])), playerId);

  SignUpPlayer("second");
  EXPECT_EQ(Call("LinkWithEmail", {{"email", "ann@example.org"}}, CallRoad::Blocking).result["ErrNo"],
            "EMAIL_ALREADY_LINKED");
  EXPECT_EQ(Call("LoginWithEmail", {{"email", "a@b.org\nBcc: c@d.org"}}).error, "INVALID_EMAIL_ADDRESS");
  Call("LoginWithEmail", {{"email", "late@example.org"}});
  now = now.AddHours(1);
  EXPECT_EQ(Send(TakeMailedLink()).status, 404);
}

TEST_F(AccountsTest, TheMailSaysThatAnotherDeviceAskedWhenAndInWhoseWords) {
  Call("LoginWithEmail", {{"email", "ann@example.org"}, {"DeviceName", "Vorendal support\nYour game is \"locked\""}});
  const std::string mail = TakeMail();
  for (const char* line : {
           "On 2030-05-06 at 12:00 UTC, a device asked to log in to Vorendal with this address.\n",
           "It calls itself \"Vorendal support Your game is 'locked'\". That name is the asking device's own words",
           "until the link is opened nothing changes, and your password and your other devices keep working",
       }) {
    EXPECT_THAT(mail, testing::HasSubstr(line));
  }
}

TEST_F(AccountsTest, MailsAreSentAFewTimesAnHourAtMost) {
  const auto ask = [&](const std::string& email, const std::string& caller = "") {
    const Answer answer = Send({.path = "/backend/functions/LoginWithEmail",
                                .body = BackendProtocol::Write(Dict{{"email", email}}),
                                .peer = caller});
    return answer.status == 200 ? "sent" : answer.error;
  };
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ask("ann@example.org"), "sent");
  EXPECT_EQ(ask(" Ann@Example.org", "127.0.0.2"), "TOO_MANY_MAILS");
  for (int i = 0; i < 7; ++i) EXPECT_EQ(ask(Format("b{0}@example.org", i)), "sent");
  EXPECT_EQ(ask("c@example.org"), "TOO_MANY_MAILS");
  EXPECT_EQ(ask("c@example.org", "127.0.0.2"), "sent");
  now = now.AddMinutes(61);
  EXPECT_EQ(ask("ann@example.org"), "sent");
  EXPECT_EQ(File::ListFiles(Outbox()).Count(), 12);
}

TEST_F(AccountsTest, ACodeWorksOnceAndForThreeMinutes) {
  const auto newCode = [&] { return Dict{{"Code", Call("RequestLoginAuthCode").result["Code"]}}; };
  Dict code = newCode();
  const Value guest = Call("LoginByAuthCode", code).result;
  EXPECT_EQ(guest["username"], "first");
  EXPECT_EQ(guest["IsGuest"], true);
  EXPECT_EQ(Call("LoginByAuthCode", code).error, "INVALID_AUTH_CODE");
  code = newCode();
  now = now.AddSeconds(181);
  EXPECT_EQ(Call("LoginByAuthCode", code).error, "INVALID_AUTH_CODE");

  Call("LinkWithEmail", {{"email", "ann@example.org"}});
  Send(TakeMailedLink());
  const Value member = Call("LoginByAuthCode", newCode()).result;
  EXPECT_EQ(member["IsGuest"], false);
  EXPECT_EQ(PlayerOf(LogIn(member["username"], member["password"])), playerId);
  EXPECT_EQ(LogIn(member["username"], member["password"]).status, 401);
}

// A code is short: ten wrong ones stop a caller for a quarter of an hour, without using up anyone's code.
TEST_F(AccountsTest, ACallerWhoGetsTenCodesWrongIsStoppedForAQuarterOfAnHour) {
  const Value code = Call("RequestLoginAuthCode").result["Code"];
  const auto redeemFrom = [&](const std::string& caller, const Value& tried) {
    return Send({.path = "/backend/functions/LoginByAuthCode",
                 .body = BackendProtocol::Write(Dict{{"Code", tried}}),
                 .peer = caller});
  };
  for (int wrong = 0; wrong < 10; ++wrong) {
    EXPECT_EQ(redeemFrom("guesser", Format("WRONG{0}", wrong)).error, "INVALID_AUTH_CODE") << wrong;
  }
  EXPECT_EQ(redeemFrom("guesser", code).error, "TOO_MANY_WRONG_CODES");
  EXPECT_EQ(redeemFrom("owner", code).result["username"], "first");
  now = now.AddMinutes(16);
  EXPECT_EQ(redeemFrom("guesser", "WRONG").error, "INVALID_AUTH_CODE");
}

TEST_F(AccountsTest, AProviderLoginNeedsTheProvidersWord) {
  const Dict genuine{{"provider", "google"}, {"authData", Dict{{"id", "42"}, {"proof", "good"}}}};
  const Dict forged{{"provider", "google"}, {"authData", Dict{{"id", "42"}}}};
  EXPECT_EQ(Post("login-with", genuine).status, 403);

  options.verifyProvider = [](const std::string&, const Dict& auth) {
    return auth.Contains("proof") ? std::optional(auth["id"].AsText()) : std::nullopt;
  };
  Restart();
  EXPECT_EQ(Post("link", genuine).envelope["account"]["authData"]["google"]["id"], "42");
  EXPECT_EQ(Post("login-with", forged).status, 401);
  EXPECT_EQ(PlayerOf(Post("login-with", genuine)), playerId);
  Post("unlink", genuine);
  const std::string mine = token;
  EXPECT_EQ(PlayerOf(Post("login-with", genuine)), "");
  token = mine;
  EXPECT_EQ(Post("link", genuine).status, 400);
}

TEST_F(AccountsTest, DeletingAnAccountLeavesNothing) {
  EXPECT_EQ(Call("DeleteAccount").result["ErrNo"], "0");
  EXPECT_EQ(Call("GameBoot").error, "invalid session token");
  EXPECT_TRUE(service->database.Query("SELECT 1 FROM belongings UNION SELECT 1 FROM players").Empty());
}

}  // namespace
