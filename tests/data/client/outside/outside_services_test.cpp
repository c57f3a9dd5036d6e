/*
 * Plays the device's sign-in, advert, analytics, attribution and share services to the game's
 * managers from a scripted object, and checks what the managers make of the answers. A test hands
 * the script to OutsideServices, calls a manager, then compares the lines in `heard`, where
 * service calls and the test's own callbacks stand in one order. Taking the lines empties the
 * list, so an expectation covers only what came since the last one. Answers that come later need
 * Settle or stepped time before the check.
 */
#include "platform/device/outside_services.h"
#include "battle/model/battle_snapshot.h"
#include "data/client/outside/ad_manager.h"
#include "data/client/outside/platform_manager.h"
#include "data/client/outside/share_manager.h"
#include "data/client/outside/user_action_analyzer.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "platform/device/app_folders.h"
#include "platform/render/image.h"
#include "ui/screen_fixture.h"

namespace {

using Lines = List<std::string>;

// Every service at once. It notes what it is told, and answers as the test says.
struct Scripted : SignInProvider, AdNetwork, AnalyticsService, AttributionService, ShareSheet {
  // Keeps a plain pointer to its script, so it must not be shown once the script is gone. Showing
  // only stores the callbacks in `onScreen`; the test plays the viewer by calling them.
  struct Video : RewardedAd {
    Scripted* owner;
    std::string unit;

    Video(Scripted* owner, std::string unit) : owner(owner), unit(std::move(unit)) {}
    bool CanShow() const override { return true; }
    void Show(Events events) override {
      owner->heard.Add("show " + unit);
      owner->onScreen = std::move(events);
    }
  };

  Lines heard;
  // Read at each load: a unit listed here gets a null advert and "no fill", and clearing the list
  // mends it for the next try.
  Lines brokenUnits;
  Result signInResult{.success = true, .authData = {{"id", "7"}}};
  // Set by SignIn whatever `signInResult` says, and left set by SignOut. A test clears it by hand
  // to say when the session has ended.
  bool signedIn = false;
  RewardedAd::Events onScreen;
  std::function<void(std::string)> analyticsAnswer;

  Lines Take() { return std::exchange(heard, {}); }

  void Initialize(std::function<void(bool)> onDone) override { onDone(true); }
  void SignIn(std::function<void(Result)> onDone) override {
    signedIn = true;
    onDone(signInResult);
  }
  void SignOut() override { heard.Add("sign out"); }
  bool IsSignedIn() const override { return signedIn; }

  void InitializeKit(std::function<void(std::vector<AdapterState>)> onDone) override {
    heard.Add("ad kit");
    onDone({{.name = "video", .ready = true, .latencyMillis = 40}, {.name = "banner", .description = "no key"}});
  }
  void UpdateConsent(Outcome onDone) override { onDone(""); }
  void ShowConsentFormIfRequired(Outcome onDismissed) override { onDismissed(""); }
  bool CanRequestAds() const override { return true; }
  std::string TestUnitID() const override { return "test"; }
  void LoadRewardedAd(const std::string& unit,
                      std::function<void(std::shared_ptr<RewardedAd>, std::string)> onDone) override {
    heard.Add("load " + unit);
    brokenUnits.Contains(unit) ? onDone(nullptr, "no fill") : onDone(std::make_shared<Video>(this, unit), "");
  }

  void Start(std::function<void(std::string)> onDone) override { analyticsAnswer = std::move(onDone); }
  void LogEvent(const std::string& name, const EventParameters& values) override { heard.Add(name + ToJson(values)); }
  void Track(const std::string& name, const std::optional<EventParameters>&) override { heard.Add("track " + name); }
  void ShareText(const std::string&, const std::string& text) override { heard.Add("share " + text); }
  void ShareFile(const std::string& title, const std::string& path) override { heard.Add(title + " file " + path); }
};

class Outside : public ScreenTest {
 protected:
  std::shared_ptr<Scripted> script = std::make_shared<Scripted>();
  Callback Note(std::string line) {
    return [=, this] { script->heard.Add(line); };
  }
};

TEST_F(Outside, ALoginEndsInExactlyOneAction) {
  OutsideServices::Get().signIn.Set("google", script);
  const auto platforms = PlatformManager::Instance();
  platforms->Initialize();
  Settle();
  // No provider is set for facebook, so this login ends in its second callback, while google's
  // ends in its first.
  platforms->Login("facebook", Note("in"), Note("unavailable"));
  platforms->Login("google", Note("in"), Note("failed"));
  Settle();
  EXPECT_EQ(script->Take(), (Lines{"unavailable", "in"}));
  EXPECT_EQ(platforms->GetAuthData("google").value()["id"], "7");

  // The script still counts as signed in after SignOut, so "out" is held back over the first
  // Settle and heard only once `signedIn` is cleared.
  platforms->LogoutAll(Note("out"));
  Settle();
  EXPECT_EQ(script->Take(), Lines{"sign out"});
  script->signedIn = false;
  Settle();
  EXPECT_EQ(script->Take(), Lines{"out"});
  EXPECT_FALSE(platforms->GetAuthData("google"));

  Connect();
  // The provider accepts the sign-in, but its token check points at a missing page. The login must
  // then sign the provider out before it reports failure; clearing `signedIn` below lets that
  // sign-out finish.
  script->signInResult.tokenCheckUrl = GameServerClient::CDN_URL() + "no-such-page";
  platforms->Login("google", Note("in"), Note("bad token"));
  Settle();
  script->signedIn = false;
  Settle();
  EXPECT_EQ(script->Take(), (Lines{"sign out", "bad token"}));
}

// Twitter is told to sign out and not waited for; the game centre and Apple keep no session to end from here.
TEST_F(Outside, EachProviderSignsOutInItsOwnWay) {
  // Separate scripts show which provider was told to sign out; the fixture's `script` gathers only
  // the notes. Twitter's `signedIn` stays true throughout, yet "out" must come.
  const auto twitter = std::make_shared<Scripted>(), centre = std::make_shared<Scripted>();
  OutsideServices::Get().signIn.Set("twitter", twitter);
  OutsideServices::Get().signIn.Set("gcenter", centre);
  const auto platforms = PlatformManager::Instance();
  platforms->Initialize();
  Settle();
  platforms->Login("twitter", Note("twitter in"), Note("twitter failed"));
  platforms->Login("gcenter", Note("centre in"), Note("centre failed"));
  Settle();
  platforms->LogoutAll(Note("out"));
  Settle();
  EXPECT_EQ(script->Take(), (Lines{"twitter in", "centre in", "out"}));
  EXPECT_EQ(twitter->Take(), Lines{"sign out"});
  EXPECT_EQ(centre->Take(), Lines{});
  EXPECT_FALSE(platforms->GetAuthData("twitter") || platforms->GetAuthData("gcenter"));
}

// A failed sign-in is logged as an error in its provider's words; a provider without words fails silently.
TEST_F(Outside, AFailedSignInIsLoggedInItsProvidersWords) {
  script->signInResult = {.error = "The user cancelled", .errorCode = 1001};
  for (const char* provider : {"facebook", "google", "gcenter", "apple"})
    OutsideServices::Get().signIn.Set(provider, script);
  const auto platforms = PlatformManager::Instance();
  platforms->Initialize();
  Settle();
  for (const char* provider : {"facebook", "google", "gcenter", "apple"}) {
    platforms->Login(provider, Note("in"), Note(Format("{0} failed", provider)));
  }
  Settle();
  EXPECT_EQ(script->Take(), (Lines{"facebook failed", "google failed", "gcenter failed", "apple failed"}));
  // Four failures leave three lines: the first has the message alone, the second the message with
  // code 1001, the last the code alone.
  EXPECT_EQ(TakeErrors(), (List<std::string>{"Fail to Facebook Login : The user cancelled", "The user cancelled (1001)",
                                             "Fail to LoginWithAppleId : 1001"}));
}

TEST_F(Outside, AdsRotateAndAFailedUnitIsRetriedLater) {
  AdManager& ads = AdManager::Instance();
  ads.Init(MasterTable::Instance());
  // With no ad network set, the reward is given within the call and without an advert, so nothing
  // is settled before the check.
  ads.ShowAd("Stamina", Note("free reward"));
  EXPECT_EQ(script->Take(), Lines{"free reward"});

  OutsideServices::Get().ads = script;
  MasterTable::Const()->AdServices = {"RewardedVideo"};
  MasterTable::Const()->RewardedAdUnitIDs.Set("Android", {"a", "b"});
  script->brokenUnits = {"b"};
  // This second Init takes up the network and units set above. It asks for both; a loads and b is
  // refused.
  ads.Init(MasterTable::Instance());
  engine->StepFor(5);
  EXPECT_EQ(script->Take(), (Lines{"load a", "load b"}));
  script->brokenUnits.Clear();
  engine->StepFor(RewardedAdService::kRetrySeconds);
  EXPECT_EQ(script->Take(), Lines{"load b"});

  ads.ShowAd("Stamina", Note("reward"));
  // Asked for while the first advert is on screen, so it neither shows another nor gives its
  // reward: "second reward" is missing below.
  ads.ShowAd("Stamina", Note("second reward"));
  script->onScreen.onReward();
  // Once a has been closed it is loaded afresh. The next request moves on to b, which fails to
  // show and so gives no reward.
  script->onScreen.onClosed();
  Settle();
  ads.ShowAd("Stamina", Note("reward"));
  script->onScreen.onFailedToShow();
  Settle();
  EXPECT_EQ(script->Take(), (Lines{"show a", "reward", "load a", "show b"}));
}

TEST_F(Outside, AnalyticsWaitForTheServiceAndAttributionDoesNot) {
  OutsideServices::Get().analytics = script;
  OutsideServices::Get().attribution = script;
  MasterTable::Const()->AttributionOutpostEventMaxChapter = 1;
  UserActionAnalyzer& analyzer = UserActionAnalyzer::Instance();
  analyzer.Initialize();
  analyzer.OnCustomEvent("Login", {"Type", "Guest"});
  analyzer.OnCustomEvent("Odd", {"Type", Value()});
  EXPECT_EQ(script->Take(), Lines{"track Login"});
  // Both events are held until this answer, then go out in the order they were made. The null
  // value arrives as an empty text, and attribution never hears of "Odd".
  script->analyticsAnswer("");
  Settle();
  EXPECT_EQ(script->Take(), (Lines{R"(Login{"Type":"Guest"})", R"(Odd{"Type":""})"}));

  const auto battle = New<BattleSnapShot>();
  battle->Mod = "Outpost";
  battle->ModID = "1";
  analyzer.OnDungeonEvent(battle, "Fail", user);
  // At hard level 2 the same battle gets the Hard2_ prefix in analytics and no attribution line;
  // only the first call is tracked.
  battle->HardLevel = 2;
  analyzer.OnDungeonEvent(battle, "Clear", user);
  const std::string details = R"({"Mod":"Outpost","ModID":"1","FirstPlay":"True"})";
  EXPECT_EQ(script->Take(),
            (Lines{"Dungeon_Fail" + details, "track FailOutpost_0_2", "Hard2_Dungeon_Clear" + details}));
}

TEST_F(Outside, OneShareAtATime) {
  OutsideServices::Get().shareSheet = script;
  ShareManager::Instance()->OnShare("Send", "Vorendal", "first");
  engine->NotifyFocus(false);
  Settle();
  // The focus has gone and not come back, so this request is dropped, not queued: it does not turn
  // up later, when the third goes through.
  ShareManager::Instance()->OnShare("Send", "Vorendal", "second");
  engine->NotifyFocus(true);
  Settle();
  ShareManager::Instance()->OnShare("Send", "Vorendal", "third");
  EXPECT_EQ(script->Take(), (Lines{"share Vorendal - first", "share Vorendal - third"}));
}

TEST_F(Outside, APictureGoesToTheChooserAsAFileOrIsKeptAmongThePlayersPictures) {
  Image picture(8, 8);
  for (size_t i = 0; i < picture.pixels.size(); i += 4)
    std::ranges::copy(std::array<uint8_t, 4>{200, 40, 40, 255}, &picture.pixels[i]);
  const auto decoded = [](const std::string& path) { return DecodeImage(File::Read(path)); };

  OutsideServices::Get().shareSheet = script;
  ShareManager::Instance()->OnShare("Send", "Vorendal", "busy");
  // A text share is under way, so the picture is turned away. The successful handover below
  // returns nullopt too, so only the noted lines tell the two apart; a path comes back when the
  // picture is kept.
  EXPECT_EQ(ShareManager::Instance()->ShareImage("Send", picture, "Deck.jpeg"), std::nullopt);
  Settle();
  EXPECT_EQ(ShareManager::Instance()->ShareImage("Pictures", picture, "Deck.jpeg"), std::nullopt);
  const std::string handed = AppFolders::Cache() + "/Deck.jpeg";
  EXPECT_EQ(script->Take(), (Lines{"share Vorendal - busy", "Pictures file " + handed}));
  EXPECT_EQ(decoded(handed).width, 8);

  OutsideServices::Get().shareSheet = nullptr;
  const std::optional<std::string> kept = ShareManager::Instance()->ShareImage("Pictures", picture, "Deck.jpeg");
  ASSERT_EQ(kept, AppFolders::Pictures() + "/Deck.jpeg");
  // JPEG loses a little colour, so the red of 200 may come back as anything from 194 to 206.
  EXPECT_NEAR(decoded(*kept).At(3, 1)[0], 200, 6);
  EXPECT_TRUE(script->Take().Empty());
}

}  // namespace
