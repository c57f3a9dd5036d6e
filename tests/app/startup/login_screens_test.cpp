/*
 * Opens the login and settings windows one by one and checks what taps on them store on the
 * device, change in the account and show as toasts, boxes and links. The fixture gathers the
 * addresses that the game opens, so a test can read them afterwards. Tests about getting back into
 * an account note its id, log out, open the login as another device and compare the id again.
 * Windows and requests need frames to finish, so the helpers settle after their steps before
 * anything is checked.
 */
#include "app/startup/login/input_popups.h"
#include "app/startup/login/login_option.h"
#include "app/startup/login/nickname_window.h"
#include "app/startup/login/premium_migration.h"
#include "app/startup/login/publisher_policy.h"
#include "app/startup/settings/account_popups.h"
#include "app/startup/settings/ask_review_popup.h"
#include "app/startup/settings/option_panel.h"
#include "app/startup/settings/push_message_settings.h"
#include "base/codec.h"
#include "core/server_clock.h"
#include "core/services/game_settings.h"
#include "data/client/push_settings.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/player_fixture.h"
#include "platform/device/desktop.h"
#include "platform/device/device_info.h"
#include "platform/device/preferences.h"
#include "platform/device/protected_store.h"
#include "platform/net/http_client.h"
#include "platform/render/screen.h"
#include "ui/screen_fixture.h"

namespace {

using ClientUtil::GetLocalStr;

class AccountScreens : public ScreenTest {
 protected:
  AccountScreens() {
    Clock::SetZone(TimeSpan::FromHours(9));  // where the e-mail login is offered
    Util::SetTimeZoneOffset();
    PushSettings::InitPushMessageSettings();
    // Addresses are gathered instead of being opened. The opener holds this fixture, so it must
    // not outlive it.
    Links::SetOpener([this](const std::string& url) { links.Add(url); });
  }
  // The opener and the zone are shared beyond this fixture, so both are given back, or they would
  // reach into the next test.
  ~AccountScreens() override {
    Links::SetOpener({});
    Clock::SetZone(std::nullopt);
  }

  static GameServerClient& Client() { return GameServerClient::Instance(); }

  Handle<OptionPanel> OpenOptions() {
    return Open<OptionPanel>("OptionPopup", [&](auto panel) { panel->Init(user); });
  }
  // The made-up device id stands for a second device, so an account found afterwards came by the
  // code or the address, not by the id.
  Handle<LoginOption> LogOutAndOpenLogin() {
    Client().Logout();
    return Open<LoginOption>("LoginMenu", [](auto login) { login->Init("another-device-0123456789abcdef", {}, true); });
  }
  // Settles after each target, since one tap may open the window that holds the next.
  void Tap(const List<std::string>& targets) {
    for (const std::string& target : targets) {
      driver->Tap(target);
      Settle();
    }
  }
  // The server leaves its mails as files in an outbox. The last file listed is taken as the
  // newest, and its first word that begins with http is the link.
  void OpenLinkOfLastMail() {
    const std::string outbox = AppFolders::Data() + "/server/outbox/";
    const auto isLink = [](const std::string& word) { return word.starts_with("http"); };
    const auto call =
        Http::Get(Text::Tokens(File::Read(outbox + File::ListFiles(outbox).Last()), " \r\n").Find(isLink));
    Settle();
    // A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_TRUE(call->Response().Ok());
  }

  List<std::string> links;
};

TEST_F(AccountScreens, ConsentNeedsBothTicks) {
  int agreed = 0;
  const auto policy = Open<PublisherPolicy>("PublisherPolicy", [&](auto screen) { screen->Init([&] { ++agreed; }); });
  // A held row's wording lights up, and gets its own colour back when let go.
  const Handle<Label> wording = policy->GetNode()->FindDeep("termAndPolicyLabel")->Get<Label>();
  const Color ink = wording->GetColor();
  // Holding the row and letting it go also counts as a press, so the terms are ticked from here
  // on. Start is then refused with one tick of the two, and the privacy tap below completes them.
  driver->Grab("termAndPolicyButton");
  Settle();
  // The lit colour goes above 1, the usual top of a channel, so an ordinary colour cannot pass for
  // it.
  EXPECT_GT(wording->GetColor().r, 1);
  driver->LetGo();
  Settle();
  EXPECT_EQ(wording->GetColor(), ink);
  Tap({"start"});
  driver->Back();
  // There is exactly one toast, the reminder, and the screen is still open after the back press.
  EXPECT_EQ(hub->toasts, List<std::string>{GetLocalStr("NEED_PUBLISHER_POLICY_AGREE")});
  EXPECT_FALSE(policy->all->IsActive());

  Tap({"privacyPolicyButton"});
  EXPECT_TRUE(policy->all->IsActive());
  Tap({"start"});
  EXPECT_EQ(agreed, 1);
  EXPECT_EQ(Preferences::GetInt("AgreePublisherPolicy"), 1);
  // Agreeing to the policy does not switch on the daily reward's push message.
  EXPECT_FALSE(PushSettings::GetPushEnabled(PushMessageType::DailyReward));
}

TEST_F(AccountScreens, FirstNameIsFreeAndTheNextCostsGems) {
  Connect();
  const int gems = user->Cash;
  auto window = Open<NicknameWindow>("NicknamePopup", [&](auto screen) { screen->Init(user); });
  EXPECT_TRUE(window->cancelBtn->IsActive() && !window->cancelBtn->IsInteractable()) << "the first name stays";
  const auto& hint = window->nameInput->hint;
  ASSERT_TRUE(hint);
  EXPECT_TRUE(hint->IsActiveInScene() && hint->GetText() == GetLocalStr("HINT_NICKNAME"))
      << "the empty field says what it asks for";
  Shot("nickname-first");
  // Back does not close the window while the first name is missing, so the names below still have
  // a field to go to.
  driver->Back();
  // Each of these is turned down with one toast and leaves the window open: a #, which sets off
  // the suffix, then brackets, then an emoji.
  for (const char* unfit : {"A#1", "[red]", "Hi\U0001F600"}) {
    window->nameInput->SetText(unfit);
    Tap({"okBtn"});
  }
  EXPECT_EQ(hub->toasts.Count(), 3);
  // The spaces around the name are cut off, and a letter outside ASCII is allowed.
  window->nameInput->SetText(" Åsa ");
  Tap({"okBtn"});
  // A handle tests false once its window is gone, so this says that the name was taken and the
  // window closed.
  EXPECT_FALSE(window);
  EXPECT_TRUE(user->Nickname.starts_with("Åsa#"));
  EXPECT_EQ(user->Cash, gems);

  window = Open<NicknameWindow>("NicknamePopup", [&](auto screen) { screen->Init(user); });
  // The field opens with the present name, and there is nothing to pay for until it changes:
  // typing r makes "Åsar" of "Åsa".
  EXPECT_FALSE(window->okCashBtn->IsInteractable());
  Tap({"nameInput"});  // the field waits for the player's touch
  driver->Type("r");
  Shot("nickname-change");
  Tap({"okCashBtn"});
  // GetNickname leaves out the # and the suffix that Nickname carries.
  EXPECT_EQ(user->GetNickname(), "Åsar");
  EXPECT_EQ(user->Cash, gems - MasterTable::Const()->NicknameChangePrice);
  EXPECT_EQ(hub->toasts.Last(), GetLocalStr("TOAST_CHANGE_NICKNAME"));
}

// A switch's first word is the value that the panel shows, which stores nothing; a tap then stores what it moved to.
TEST_F(AccountScreens, PushSwitchesStoreOnlyWhatThePlayerMoves) {
  Connect();
  PushSettings::SetPushEnabled(PushMessageType::Raid, false);  // off for this run, never stored
  const auto panel = OpenOptions();
  Tap({"tab1"});
  EXPECT_EQ(panel->pushMessageSettings->raid->GetValue(), 0);
  EXPECT_FALSE(Preferences::HasKey("PUSH_MESSAGE_RAID"));

  Tap({"raidRow", "dailyRewardRow"});
  EXPECT_TRUE(PushSettings::GetPushEnabled(PushMessageType::Raid));
  // The raid switch was moved from off to on and the daily reward from on to off. Each default
  // passed here is the opposite of what is expected, so a key that was never stored cannot pass.
  EXPECT_EQ(Preferences::GetInt("PUSH_MESSAGE_RAID", 0), 1);
  EXPECT_EQ(Preferences::GetInt("PUSH_MESSAGE_DAILYREWARD", 1), 0);
  EXPECT_FALSE(driver->IsVisible("blocker"));
  Tap({"allRow"});
  // Turning off the switch for all lays a blocker over the panel, while the single values stay as
  // they were.
  EXPECT_TRUE(driver->IsVisible("blocker"));
  EXPECT_EQ(Preferences::GetInt("PUSH_MESSAGE", 1), 0);
  EXPECT_EQ(panel->pushMessageSettings->dailyReward->GetValue(), 0) << "the others keep their values";
}

TEST_F(AccountScreens, SettingsTakeEffectAndLast) {
  Connect();
  const auto panel = OpenOptions();
  panel->bgm->SetValue(0.25f);
  // A third of the way along the slider gives a render scale of 0.5. It is moved to 1 again before
  // the pictures are taken.
  panel->performance->SetValue(1.0f / 3);
  EXPECT_EQ(Screen::RenderScale(), 0.5f);
  panel->performance->SetValue(1);
  Tap({"colorBlindModeRow", "showIllustRow", "hapticRow"});
  EXPECT_FALSE(driver->IsVisible("fullScreenRow"));
  const bool windowed = !Screen::IsFullScreen();
  // The row is not shown here, so the panel is called directly. Full screen afterwards has to
  // equal windowed before, and the second call brings the first state back.
  panel->ToggleFullScreen();
  EXPECT_EQ(Screen::IsFullScreen(), windowed);
  EXPECT_EQ(panel->fullScreen->GetValue(), windowed ? 1 : 0);
  panel->ToggleFullScreen();
  Shot("settings-game");
  Tap({"tab1", "guildRow"});
  Shot("settings-alerts");
  Tap({"allRow", "tab3"});
  Shot("settings-help");
  Tap({"review"});
  Shot("review");
  Tap({"AskReview/close", "close"});

  EXPECT_EQ(SoundManager::BGMVolume(), 0.25f);
  // Loading again puts the stored values over those in memory, so the checks of GameSettings show
  // what was saved and not merely what was set.
  GameSettings::Load();
  EXPECT_TRUE(GameSettings::ColorBlindMode);
  EXPECT_FALSE(GameSettings::ShowIllustAnim);
  EXPECT_FALSE(SoundManager::UseHaptic());
  EXPECT_EQ(Preferences::GetInt("PUSH_MESSAGE", 1), 0);
  // The single switches reach the user's record as text: guild was moved to off, and raid was left
  // on.
  EXPECT_EQ(user->PushSettings["Guild"], "0");
  EXPECT_EQ(user->PushSettings["Raid"], "1");
  // This setting is static and would otherwise stay on for the next test.
  GameSettings::ColorBlindMode = false;
}

// The review's button opens the store page and pays for the first visit only.
TEST_F(AccountScreens, TheReviewOpensTheStorePageAndPaysForTheFirstVisitOnly) {
  // Returns the number of claims made so far in the whole test, not in this visit, so a second
  // result of 1 means that nothing was claimed again.
  const auto review = [&] {
    Open<AskReviewPopup>("AskReview", [&](auto ask) { ask->Init(user, "warrior_36"); });
    Tap({"store"});
    return offline->calls.Count([](const auto& call) { return call.function == "ClaimEasterEggReward"; });
  };
  MasterTable::Const()->AndroidMarketPremiumURL = "https://store.example.org/vorendal";
  EXPECT_EQ(review(), 1);
  EXPECT_EQ(links, List<std::string>{"https://store.example.org/vorendal"});
  // The entry is put into the history by hand, which makes the next visit a repeated one.
  user->EasterEggRewardHistory.Add("MarketReview");
  EXPECT_EQ(review(), 1) << "the second visit is not paid";
  EXPECT_EQ(links.Count(), 2);
  EXPECT_TRUE(hub->toasts.Empty());
}

// An address that the server leaves empty is no page: the help pages and the edition's end box, which hands the player
// over to the store, open nothing and say nothing, as they open the page of an address that is given.
TEST_F(AccountScreens, AnEmptyAddressOpensNothing) {
  Connect();
  // Help pages hold their addresses by language, so the address is wrapped in a list with one
  // entry for "Default".
  const auto named = [](const std::string& address) {
    const auto link = New<UrlInfo>();
    link->Language = "Default";
    link->Url = address;
    return List<Ref<UrlInfo>>{link};
  };
  // Sets the same address in three places and visits each: the FAQ, the community and, from the
  // end box, the store. Toasts and links are cleared first, so each visit is checked by itself.
  const auto visit = [&](const std::string& address) {
    MasterTable::Const()->FAQUrl = named(address);
    MasterTable::Const()->CommunityInfo = named(address);
    MasterTable::Const()->AndroidMarketURL = address;
    hub->toasts.Clear();
    links.Clear();
    OpenOptions();
    Tap({"tab3", "faq", "community", "close"});
    Open<PremiumEndNotiPopup>("PremiumEndNotiPopup", [](auto notice) { notice->Init(false); });
    Tap({"move"});
  };
  visit("");
  EXPECT_TRUE(links.Empty());
  EXPECT_TRUE(hub->toasts.Empty());
  EXPECT_TRUE(Clipboard::GetText().starts_with(PremiumMigration::PREFIX)) << "the code is handed over all the same";

  visit("https://help.example.org/page");
  const std::string page = "https://help.example.org/page";
  EXPECT_EQ(links, (List<std::string>{page, page, page}));
  EXPECT_TRUE(hub->toasts.Empty());
}

TEST_F(AccountScreens, ALoginCodeCarriesAGuestToAnotherDevice) {
  Connect();
  const std::string account = Client().GetCurrentUser()->objectId;
  const auto panel = OpenOptions();
  Tap({"tab2"});
  Shot("settings-account");
  Tap({"link"});
  Shot("settings-link");
  Tap({"mobileAuthCode"});
  Shot("settings-code");
  // The code is read while its window is still open, before the panel that holds it is closed.
  const std::string code = panel->reqAuthCodePop->authCode->GetText();
  Tap({"reqAuthCodePop/close", "accountLinkPage/close", "close"});

  const auto login = LogOutAndOpenLogin();
  // This way in fails with a toast but leaves the login open, so the code can still be tried.
  Tap({"google"});
  EXPECT_EQ(hub->toasts.Last(), GetLocalStr("FAIL_TO_AUTH"));
  Tap({"steam_code"});
  // A wrong character is typed and taken back first, so the code has to fit after a correction
  // too.
  driver->Type("9");
  Input::InjectKey(Key::Backspace);
  // Seven letters go in one at a time in lower case and the rest as one piece, so neither the case
  // nor the size of the pieces may matter. The full code logs in by itself, without an OK.
  for (const char letter : Text::ToLower(code).substr(0, 7)) driver->Type(std::string(1, letter));
  Shot("login-code");
  driver->Type(code.substr(7));
  Settle();
  EXPECT_FALSE(login);
  EXPECT_EQ(Client().GetCurrentUser()->objectId, account);
}

TEST_F(AccountScreens, AnAddressIsLinkedOnceConfirmedAndThenLogsIn) {
  Connect();
  const std::string account = Client().GetCurrentUser()->objectId;
  const auto panel = OpenOptions();
  Tap({"tab2", "link", "accountLinkPage/email", "inputEmail/inputBox"});
  driver->Type("ann@example.org");
  Shot("email");
  // The button is tapped before the mailed link has been opened, so the refusal is seen before the
  // success.
  Tap({"inputEmail/okBtn", "confirmed"});
  driver->WaitFor("PopupBox/ok");
  driver->Expect("PopupBox/label", "not been confirmed");
  Tap({"PopupBox/ok"});
  Shot("email-wait");
  OpenLinkOfLastMail();
  Tap({"confirmed", "PopupBox/ok"});
  driver->Expect("accountLinkPage/email", "ann@example.org");
  EXPECT_FALSE(panel->accountLinkNoti->IsActive());
  Tap({"accountLinkPage/close", "close"});

  // The second login needs no mail.
  for (const bool remembered : {false, true}) {
    const auto login = LogOutAndOpenLogin();
    Tap({"email", "inputEmail/inputBox"});
    driver->Type("ann@example.org");
    Tap({"inputEmail/okBtn"});
    // Only the first round goes through the mail. In the second the device remembers the login,
    // and OK alone is enough.
    if (!remembered) {
      OpenLinkOfLastMail();
      Tap({"confirmed"});
    }
    EXPECT_FALSE(login);
    EXPECT_EQ(Client().GetCurrentUser()->objectId, account);
  }
  // What the device remembers for the second login does not lie in the plain preferences.
  EXPECT_FALSE(Preferences::HasKey("LastEmailKey"));
}

TEST_F(AccountScreens, DeletingTakesThreeYeses) {
  Connect();
  OpenOptions();
  // The no comes at the third question and keeps the account, so nothing is deleted before the
  // last yes. After three yeses the user is logged out as well.
  Tap({"tab2", "delete", "yes", "yes", "no"});
  EXPECT_TRUE(Client().GetCurrentUser());
  Tap({"delete", "yes", "yes", "yes"});
  driver->Expect("PopupBox/label", "has been deleted");
  EXPECT_FALSE(Client().GetCurrentUser());
}

// The question alone turns auto-login off: a player who says no stays in, but is asked how to log in next time.
TEST_F(AccountScreens, AskingToLogOutTurnsAutoLoginOffEvenOnANo) {
  Connect();
  Preferences::SetInt("AutoLogin", 1);
  OpenOptions();
  Tap({"tab2", "logout"});
  driver->Expect("YesNoPopupBox/desc", GetLocalStr("POPUP_LOGOUT_DESC"));
  Shot("settings-logout");
  // Read while the question is still open. The default is 1, so the 0 must have been stored.
  EXPECT_EQ(Preferences::GetInt("AutoLogin", 1), 0);
  Tap({"no"});
  EXPECT_EQ(Preferences::GetInt("AutoLogin", 1), 0);
  EXPECT_TRUE(Client().GetCurrentUser());
}

TEST_F(AccountScreens, AMigrationCodeIsReusedAndWorksOnce) {
  MasterTable::Const()->AndroidMarketURL = "https://store.example/game";
  Connect();
  const std::string account = Client().GetCurrentUser()->objectId;
  Open<PremiumEndNotiPopup>("PremiumEndNotiPopup", [](auto notice) { notice->Init(false); });
  Tap({"move"});
  const std::string handedOver = Clipboard::GetText();
  // The second tap hands over the same code instead of a new one, yet opens the store page again,
  // which makes two links.
  Tap({"move", "nextTimeBtn"});
  EXPECT_EQ(Clipboard::GetText(), handedOver);
  EXPECT_EQ(links.Count(), 2);

  // The first round spends the code and gets the account back. The second starts logged out again
  // with the same code and is refused.
  for (const bool fresh : {true, false}) {
    Clipboard::SetText(handedOver);
    // The migration runs as a routine, so it needs the frames of Settle to come to its end.
    engine->Host().StartRoutine(PremiumMigration::Do(LogOutAndOpenLogin()));
    Settle();
    // The clipboard is emptied whether the code is accepted or refused.
    EXPECT_EQ(Clipboard::GetText(), "");
    // After a refusal there may be no user at all, so that is tested before the id is read.
    EXPECT_EQ(Client().GetCurrentUser() && Client().GetCurrentUser()->objectId == account, fresh);
    if (!fresh) EXPECT_EQ(hub->toasts.Last(), "That code is wrong or has expired.") << "the server's words";
  }
}

// When the edition ends for good, its notice can be neither put off nor backed out of.
TEST_F(AccountScreens, TheLastNoticeOfAnEndingEditionStaysUp) {
  for (const bool neverClose : {false, true}) {
    const auto notice = Open<PremiumEndNotiPopup>("PremiumEndNotiPopup", [&](auto n) { n->Init(neverClose); });
    EXPECT_EQ(driver->IsVisible("nextTimeBtn"), !neverClose);
    driver->Back();
    Settle();
    // The handle stays true as long as the notice stands, so it has to agree with neverClose after
    // the back press.
    EXPECT_EQ(static_cast<bool>(notice), neverClose);
  }
}

// A migration code that cannot be checked, the server being out of reach, says why in words, and asks again.
TEST_F(AccountScreens, AMigrationCodeThatCannotBeCheckedSaysWhyInWords) {
  Connect();
  const auto login = LogOutAndOpenLogin();
  // The prefix makes the text count as a migration code, while the rest is made up, so the server
  // can only refuse it once it is reached.
  Clipboard::SetText(std::string(PremiumMigration::PREFIX) + "never-checked");
  // Answers are lost from here until the loss is taken off below. That happens before OK is
  // tapped, so the next try gets through.
  Http::SetAnswerLoss([](const HttpRequest&) { return true; });
  engine->Host().StartRoutine(PremiumMigration::Do(login));
  Settle();
  Http::SetAnswerLoss({});
  driver->Expect("PopupBox/label", GetLocalStr("UNABLE_TO_CONNECT_CHECK_NETWORK"));
  // A wait box left standing from the first request would cover the box's OK and leave the player stuck.
  EXPECT_FALSE(hub->packetWaitBox->IsOpen());
  Shot("migration-unchecked");
  Tap({"ok"});
  WaitFor([&] { return !hub->toasts.Empty(); });
  EXPECT_EQ(hub->toasts.Last(), "That code is wrong or has expired.") << "the next try was sent and answered";
  EXPECT_FALSE(hub->packetWaitBox->IsOpen());
}

TEST_F(AccountScreens, ANicknameCannotAddFieldsToTheSupportMail) {
  MasterTable::Const()->HelpdeskEmail = "help@example.org";
  // The name holds characters that have a meaning in a link, and %0A, which is an escaped line
  // break.
  user->Nickname = "a&cc=x?%0A#1";
  OptionPanel::OpenSendMailWithParam(user, "BannedUser");
  ASSERT_EQ(links.Count(), 1);
  // Cut at these signs, the link has the address and two names with a value each, which makes five
  // pieces. A bare & or = from the nickname would add more.
  EXPECT_EQ(Text::Tokens(links[0], "?&=").Count(), 5);
  // The % is escaped as well and becomes %25, so %0A goes out as %250A and is read back as text,
  // not as a line break.
  EXPECT_TRUE(Text::Contains(links[0], "a%26cc%3Dx%3F%250A%231"));
  EXPECT_TRUE(links[0].ends_with("BannedUser"));
}

// A help page keeps the query pieces that are a name and a value, drops the others, and hears who is asking.
TEST_F(AccountScreens, AHelpPageHearsWhoIsAsking) {
  Connect();
  const auto panel = OpenOptions();
  user->Nickname = "Ann Lee&x";
  const auto link = New<UrlInfo>();
  // Here broken has no = and a=b=c has two, so both are dropped. The other two stay, and the space
  // in card game becomes a +.
  link->Url = "https://help.example.org/ask?lang=en&broken&a=b=c&topic=card game";
  panel->OpenURLWithParam(link);
  ASSERT_EQ(links.Count(), 1);
  EXPECT_TRUE(links[0].starts_with("https://help.example.org/ask?lang=en&topic=card+game&consultCn=" + user->objectId +
                                   "&consultUserPinId=Ann+Lee%26x&device="))
      << links[0];
  // The values for the device and the system depend on the machine, so for those only the names
  // and their order are compared.
  List<std::string> names;
  for (const std::string& piece : Text::Split(Text::Split(links[0], '?')[1], '&'))
    names.Add(Text::Split(piece, '=')[0]);
  EXPECT_EQ(names, (List<std::string>{"lang", "topic", "consultCn", "consultUserPinId", "device", "osType", "osVersion",
                                      "gameVersion"}));
}

// Without a translated layout the second support mail is laid out line by line, under the untranslated key's words.
TEST_F(AccountScreens, TheSecondSupportMailIsLaidOutWhenNoLayoutIsTranslated) {
  Connect();
  const auto panel = OpenOptions();
  panel->MailToHelpdesk();
  ASSERT_EQ(links.Count(), 1);
  // The body is unescaped first, so it is compared as the mail would show it.
  const std::string body = Url::Unescape(Text::Split(links[0], "&body=")[1]);
  const std::string rule(30, '-');
  EXPECT_TRUE(body.starts_with("\n\n\n" + rule + "\n" + GetLocalStr("EMAIL_ABOUT_PAYMENT_ERROR") + "\n" + rule + "\n" +
                               GetLocalStr("EMAIL_INFO_MESSAGE") + "\n\nGameUser ID : " + user->Nickname + " (" +
                               user->objectId + ")\nApp Ver. : "))
      << body;
  // The lines between the version's label and this closing rule depend on the machine, so only the
  // two ends of the body are checked.
  EXPECT_TRUE(body.ends_with("\n" + rule));
}

TEST_F(AccountScreens, TheCouponBoardDropsAsSoonAsTheKeyboardGoes) {
  Connect();
  const auto panel = OpenOptions();
  Tap({"tab2", "couponCodeBtn", "inputCouponCode/inputBox"});
  panel->inputCouponCode->inputBox->SetText("NOSUCHCODE");
  const Handle<Node> board = panel->inputCouponCode->board->GetNode();
  // The board stands 202 above its resting place while the field is being edited.
  EXPECT_EQ(board->LocalPosition().y, 202);
  // Pressing without letting go takes the field out of editing, so the board moves while the
  // finger is down. The button moves with it, and the press must not be lost by that.
  driver->Grab("inputCouponCode/okBtn");
  engine->StepFor(0.3f);
  EXPECT_EQ(board->LocalPosition().y, 0) << "while the finger is still on OK";
  driver->LetGo();
  Settle();
  EXPECT_THAT(services.hub->toasts, testing::Contains(GetLocalStr("COUPON_UNKNOWN"))) << "the press still counts";
}

TEST_F(AccountScreens, TheCreditsTheCouponBoxAndTheEditionsEnd) {
  Connect();
  const auto panel = OpenOptions();
  Tap({"tab3", "credits"});
  Shot("credits");
  EXPECT_EQ(Top()->GetName(), "Credit");
  Tap({"Credit/close", "tab2", "couponCodeBtn"});
  Shot("coupon-empty");
  panel->inputCouponCode->inputBox->SetText("NOSUCHCODE");
  Shot("coupon");
  Tap({"inputCouponCode/okBtn"});
  EXPECT_THAT(services.hub->toasts, testing::Contains(GetLocalStr("COUPON_UNKNOWN")));
  // The same OK now fails for want of an answer, which has to give a different toast. The loss is
  // taken off right after, before later steps need the server.
  Http::SetAnswerLoss([](const HttpRequest&) { return true; });
  Tap({"inputCouponCode/okBtn"});
  Http::SetAnswerLoss({});
  EXPECT_EQ(services.hub->toasts.Last(), GetLocalStr("UNABLE_TO_CONNECT_CHECK_NETWORK")) << "the text, not its key";
  Tap({"inputCouponCode/close", "close"});

  const auto notice =
      Open<PremiumEndNotiPopup>("PremiumEndNotiPopup", [](Handle<PremiumEndNotiPopup> box) { box->Init(true); });
  Shot("edition-end");
  EXPECT_FALSE(notice->CanClose());
  EXPECT_FALSE(notice->nextTimeBtn->IsActive());
}

}  // namespace
