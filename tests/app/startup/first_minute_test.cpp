/*
 * Drives whole starts of the game, from the launch through consent, login and naming to the hub,
 * and checks what the player sees and what is stored on the way. The fixture's steps build on each
 * other: a first start is a launch, the consent, a guest login and a name, and tests that need an
 * existing account run it before they quit. What the device and the server folder keep is handed
 * from one launch to the next, so many tests change that state and then launch. The version test
 * at the end parses texts alone, without the game.
 */
#include "app/hub/game_manager.h"
#include "app/hub/main_menu.h"
#include "app/live_game.h"
#include "app/startup/game_starter.h"
#include "app/startup/login/login_option.h"
#include "app/startup/my_version.h"
#include "app/startup/title_scene.h"
#include "core/server_clock.h"
#include "data/client/game_server_client.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "platform/device/app_folders.h"
#include "platform/device/device_info.h"
#include "platform/device/outside_services.h"
#include "platform/device/preferences.h"
#include "platform/device/protected_store.h"
#include "platform/device/screen_sleep.h"
#include "platform/scene/scene.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "testing.h"
#include "ui/widgets/cards/card_illustration.h"

namespace {

// The whole game on a fresh install, played by touch against a real server process.
class FirstMinute : public LiveGameTest {
 protected:
  // Start without the ticks only shows a reminder, so allButton has to be tapped first.
  void Consent() {
    Tap("allButton");
    Shot("consent");
    Tap("start");
  }
  // Needs a login that has just been made, as the name is asked for after the intro lesson. It
  // returns only once the field has gone, so the caller goes on with a name that was accepted.
  void ChooseName() {
    PlayIntroLesson();
    driver->WaitFor("nameInput");
    Tap("nameInput");
    driver->Type("Rowan");
    driver->Wait(2);
    Shot("nickname");
    Tap("okBtn");
    driver->WaitUntil([&] { return !driver->IsVisible("nameInput"); }, "the name is set");
  }
  void PlayFirstStart() {
    Launch();
    Consent();
    driver->WaitFor("guest");
    Shot("login");
    Tap("guest");
    ChooseName();
  }
  // The box may have values filled in, so only the piece before the first placeholder or line
  // break is compared: of "Needs {0}\nnow" that would be "Needs ".
  void ExpectBox(const std::string& key) {
    driver->WaitFor("PopupBox/ok");
    driver->Expect("PopupBox/label", Text::Tokens(Localization::Get(key), "{\n")[0]);
  }
};

TEST_F(FirstMinute, ANewcomerReachesTheHubAndTheSecondStartGoesStraightIn) {
  PlayFirstStart();
  WaitForHub();
  Shot("hub");
  const std::string nickname = Player()->Nickname;
  // The typed name gets a # and a suffix that the test cannot foresee, so only its beginning is
  // checked here.
  EXPECT_TRUE(nickname.starts_with("Rowan#"));
  EXPECT_EQ(Preferences::GetInt("TitleSceneInfoIndex"), 1);

  Launch();
  // The title's handle is used without a check, so its scene has to be up by then; two frames are
  // enough for that and leave the title standing.
  driver->Wait(Engine::kFrameSeconds * 2);
  const Handle<Node> firstCard = Scenes::Find<TitleScene>()->cardImages[0];
  EXPECT_EQ(firstCard->GetInChildren<Picture>()->GetTexture(), Texture::Load("CharImg/hero_takeru"));
  Shot("title");
  WaitForHub();
  // The same full name, suffix included, shows that the second start used the kept account rather
  // than a new one.
  EXPECT_EQ(Player()->Nickname, nickname);
  EXPECT_FALSE(driver->IsVisible("nameInput"));
  EXPECT_EQ(Preferences::GetInt("TitleSceneInfoIndex"), 0);
  EXPECT_EQ(log.startSceneNotes, 2) << "the screen loader reports each start's own scene, which it did not load";
  // An entry left in the log fails the test with its own words, so both starts have to be quiet as
  // well as successful.
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message;
}

TEST_F(FirstMinute, APasswordInThePlainPreferencesIsMovedAwayAtTheStart) {
  Preferences::SetString("LastEmail", "ann@example.org");
  Preferences::SetString("LastEmailKey", "secret");
  Preferences::Save();
  Launch();
  // allButton belongs to the consent screen, so the password has been moved before the player
  // agrees or logs in.
  driver->WaitFor("allButton");
  EXPECT_FALSE(Preferences::HasKey("LastEmailKey"));
  // The password is tied to its address: asking for another one gives nothing.
  EXPECT_EQ(RememberedLogin::PasswordFor("bob@example.org"), std::nullopt);
  EXPECT_EQ(RememberedLogin::PasswordFor("ann@example.org"), "secret");
}

TEST_F(FirstMinute, TheTitleShowsAStoredIllustration) {
  Preferences::SetString("TitleSceneInfo", R"({"TitleY": 0, "Illustration": {"Image": "CharImg/hero_fern",
      "ImageWidth": 400, "ImageHeight": 400, "Scale": 1, "BGColor": "203040"}})");
  Preferences::Save();
  Launch();
  driver->Wait(Engine::kFrameSeconds * 2);
  const Handle<TitleScene> title = Scenes::Find<TitleScene>();
  // The illustration takes the place of the cards, so the card root is off while the image shows
  // the texture named in the stored JSON.
  EXPECT_FALSE(title->cardRoot->IsActive());
  EXPECT_TRUE(title->illustration->image->IsActiveInScene());
  EXPECT_EQ(title->illustration->image->GetTexture(), Texture::Load("CharImg/hero_fern"));
}

// The loading ring turns from the start until the title goes, also while the login waits with an empty progress line.
TEST_F(FirstMinute, TheLoadingRingTurnsUntilTheTitleGoes) {
  Launch();
  Consent();
  driver->WaitFor("guest");
  const Handle<TitleScene> title = Scenes::Find<TitleScene>();
  EXPECT_EQ(title->processText->GetText(), "");
  EXPECT_TRUE(title->loadingEff->IsActiveInScene());
  Shot("login-ring");
}

// The version line ends with the day the game was built, as a year, a month and a day.
TEST_F(FirstMinute, TheTitleShowsTheVersionAndTheDayOfTheBuild) {
  Launch();
  driver->Wait(Engine::kFrameSeconds * 2);
  const std::string line = Scenes::Find<TitleScene>()->versionText->GetText();
  EXPECT_THAT(line, testing::HasSubstr(MyVersion::version()));
  // MatchesRegex has to fit the whole line, so nothing may follow the closing bracket. The day is
  // checked by its shape alone, as its value changes with the build.
  EXPECT_THAT(line, testing::MatchesRegex(R"(.* Premium \([0-9]{4}-[0-9]{2}-[0-9]{2}\))"));
}

TEST_F(FirstMinute, WithTheServerDownThePlayerIsAskedToRetry) {
  PlayFirstStart();
  Quit();
  // The game has quit before the server goes, so the next launch finds a kept session and nobody
  // to answer for it.
  server.reset();
  Launch();
  ExpectBox("ERROR_DATA_DOWNLOAD_RETRY");
  // The kept session's boot fails as well, and asks at once rather than after the game data.
  driver->WaitFor("\"" + Localization::Get("UNABLE_TO_CONNECT_CHECK_RETRY") + "\"");
  Shot("server-down");
  StartServer();
  // More than one request can fail and ask, so each box is answered as it shows up until the hub
  // is ready, however many there are.
  driver->WaitUntil(
      [&] {
        if (driver->IsVisible("PopupBox/ok")) driver->Tap("PopupBox/ok");
        return MainMenu::Instance->ready;
      },
      "the hub");
}

TEST_F(FirstMinute, ALoginThatMeetsADeadServerCanBeTriedAgain) {
  Launch();
  Consent();
  Tap("steam_code");
  driver->WaitFor("inputAuthCode/close");
  driver->Back();  // leaves the input
  // With the field left, this one closes the code window, and the login buttons are in reach
  // again.
  driver->Back();
  driver->WaitFor("guest");
  // Killed while the login stands open, so the guest tap itself is what meets the dead server.
  server->Kill();
  Tap("guest");
  ExpectBox("UNABLE_TO_CONNECT_CHECK_NETWORK");
  server.reset();
  StartServer();
  Tap("PopupBox/ok");
  // OK has only closed the box, so the login has to be tapped again.
  Tap("guest");
  ChooseName();
}

TEST_F(FirstMinute, AServerThatDiesBeforeTheBootGetsARetryBox) {
  Launch();
  Consent();
  driver->WaitFor("guest");
  // The master data must be in before the server goes, or its download would fail first and ask
  // with a box of its own.
  driver->WaitUntil([] { return Scenes::Find<GameStarter>()->masterTableLoaded; }, "the master data");
  auto& client = GameServerClient::Instance();
  // Registers past the login screen, which stays open meanwhile. The callback is empty because the
  // wait below watches for the user instead.
  client.Register([](bool, const std::string&) {});
  driver->WaitUntil([&] { return client.GetCurrentUser() != nullptr; }, "the login");
  server.reset();
  // The screen is told of the success by hand once the server is gone, so the boot that follows is
  // the step that fails.
  Scenes::Find<LoginOption>()->OnLogInComplete(true, "Success");
  ExpectBox("UNABLE_TO_CONNECT_CHECK_RETRY");
  StartServer();
  // Here OK sends the boot again by itself, and the start goes on to the name without another
  // login.
  Tap("PopupBox/ok");
  ChooseName();
}

// A kept account whose session the server never gave is no login: the player logs in again.
TEST_F(FirstMinute, AKeptAccountWithoutItsSessionLeadsBackToTheLogin) {
  PlayFirstStart();
  Quit();
  Value kept = ParseJson(ProtectedStore::Get("BackendSession").value());
  // Only the token is emptied and the rest is written back, so the account is still found but has
  // no session.
  kept.AsMap().Set("token", "");
  ProtectedStore::Set("BackendSession", ToJson(kept));
  Launch();
  driver->WaitFor("guest");
  EXPECT_FALSE(driver->IsVisible("PopupBox/ok")) << "the start went straight to the login";
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message;
}

// A login turned down for too many failures says so in its words, not as a lost connection, and the login stays.
TEST_F(FirstMinute, TooManyFailedLoginsAreToldAsSuchAndTheLoginStaysOpen) {
  PlayFirstStart();
  Quit();
  ProtectedStore::Delete("BackendSession");
  Launch();
  driver->WaitFor("guest");
  // Each round waits for its answer, so the failures have all been dealt with before guest is
  // tapped. The callback also writes to a variable of its round, which must not end sooner.
  for (int failure = 1; failure <= 10; ++failure) {
    bool answered = false;
    GameServerClient::Instance().LogIn(Device::UniqueId(), "wrong", [&](bool, const std::string&) { answered = true; });
    driver->WaitUntil([&] { return answered; }, "a failed login");
  }
  Tap("guest");
  ExpectBox("TOO_MANY_LOGINS");
  Shot("too-many-logins");
  Tap("PopupBox/ok");
  driver->WaitFor("guest");
}

TEST_F(FirstMinute, AForgottenSessionLeadsBackToTheLogin) {
  PlayFirstStart();
  Quit();
  server.reset();
  // The server forgets its accounts while the device keeps its session. ListFiles gives bare
  // names, so the folder is put in front again.
  for (const std::string& file : File::ListFiles(serverFolder.Path())) File::Remove(serverFolder.Path() + "/" + file);
  StartServer();
  Launch();
  Tap("guest");
  ChooseName();
}

TEST_F(FirstMinute, ADemandForANewerVersionEndsTheStart) {
  // The server reads its settings once, while it loads: written to a running one they may come too late.
  server.reset();
  File::WriteAtomic(serverFolder.Path() + "/remote_config.json", R"({"MinClientVersion": "99.1"})");
  StartServer();
  Launch();
  ExpectBox("POPUP_MIN_CLIENT_VERSION");
  Shot("update");
  Tap("PopupBox/ok");
  driver->Wait(2);  // this server names no store: nothing opens, and the demand stands
  driver->Expect("PopupBox/label", "99.1");
  EXPECT_FALSE(driver->IsVisible("allButton"));
}

// A kit that has two networks, of which one is ready.
struct TwoNetworks : AdNetwork {
  int starts = 0;
  void InitializeKit(std::function<void(std::vector<AdapterState>)> onDone) override {
    ++starts;
    // Answers within the call. The banner leaves its readiness and latency at their defaults,
    // which the log then tells as not ready and 0 ms.
    onDone({{.name = "video", .ready = true, .latencyMillis = 40}, {.name = "banner", .description = "no key"}});
  }
  void UpdateConsent(Outcome onDone) override { onDone(""); }
  void ShowConsentFormIfRequired(Outcome onDismissed) override { onDismissed(""); }
  bool CanRequestAds() const override { return false; }
  std::string TestUnitID() const override { return "test"; }
  // Never calls back, so a caller that waited for an ad here would wait for good.
  void LoadRewardedAd(const std::string&, std::function<void(std::shared_ptr<RewardedAd>, std::string)>) override {}
};

// The check is made again until its offer can be shown.
TEST_F(FirstMinute, AnUpdateOfferThatCannotBeShownIsTriedAgain) {
  server.reset();
  File::WriteAtomic(serverFolder.Path() + "/remote_config.json", R"({"MinClientVersion": "99.1"})");
  StartServer();
  Launch();
  const auto ads = std::make_shared<TwoNetworks>();
  OutsideServices::Get().ads = ads;
  List<std::string> heard;
  const Log::Listener listener([&heard](const LogEntry& entry) { heard.Add(entry.message); });
  const std::string text = Localization::Get("POPUP_MIN_CLIENT_VERSION");
  Localization::Set("POPUP_MIN_CLIENT_VERSION", "{1}");  // more than the version to fill in
  driver->Wait(1);
  // The failed offer does not hold up the rest: the sleep timeout is set and the ad kit has been
  // started, once.
  EXPECT_FALSE(driver->IsVisible("PopupBox/ok"));
  EXPECT_EQ(ScreenSleep::Timeout(), 60);
  EXPECT_EQ(ads->starts, 1);
  EXPECT_TRUE(heard.Contains("Ad adapter banner: not ready, 0 ms, no key"));
  // With the usual text back, the next try can fill in the version, and no new launch is needed.
  Localization::Set("POPUP_MIN_CLIENT_VERSION", text);
  ExpectBox("POPUP_MIN_CLIENT_VERSION");  // over the consent, which a check without a verdict lets through
}

TEST_F(FirstMinute, DamagedFilesDoNotStopAStart) {
  PlayFirstStart();
  const std::string nickname = Player()->Nickname;
  // JSON that breaks off and an index below zero stand for damaged preferences. The cached files
  // are damaged only after the quit, when the game no longer runs to write them anew.
  Preferences::SetString("TitleSceneInfo", "{[");
  Preferences::SetInt("CACHED_BATTLE_SETTING_INDEX", -4);
  Quit();
  for (const std::string& file : File::ListFilesRecursive(AppFolders::Cache())) {
    File::WriteAtomic(File::JoinInside(AppFolders::Cache(), file), "\x01 damaged");
  }
  Launch();
  WaitForHub();
  EXPECT_EQ(Player()->Nickname, nickname);
}

TEST(Version, AnAbsentNumberIsLowerThanZero) {
  EXPECT_LT(Version::Parse("1.2"), Version::Parse("1.2.0"));
  // Numbers are compared, not text: 9 is below 10 in the second place, though "1.9.5" sorts after
  // "1.10" as text.
  EXPECT_LT(Version::Parse("1.9.5"), Version::Parse("1.10"));
  // At least two numbers are needed and five are too many; letters, a minus and an empty text are
  // refused as well.
  for (const char* text : {"", "1", "1.x", "1.-2", "1.2.3.4.5"}) EXPECT_THROW(Version::Parse(text), FormatError);
}

}  // namespace
