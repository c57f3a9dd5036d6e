/*
 * Offers the ways to log in and leads each success to OnLogInComplete, which tells the father and
 * closes the scene. Init either tries the automatic provider or opens the selector, and the
 * selector also serves as the place to return to after a failure. Mail logins first try the
 * remembered password, then fall back to a mail whose confirmation waitEmailAuth awaits. Answers
 * arrive later, so callbacks that touch the scene are bound weakly to it.
 */
#include "app/startup/login/login_option.h"

#include "app/startup/login/input_popups.h"
#include "app/startup/title_scene.h"
#include "core/server_clock.h"
#include "data/client/game_server_client.h"
#include "data/client/outside/platform_manager.h"
#include "data/client/outside/user_action_analyzer.h"
#include "platform/device/device_info.h"
#include "platform/device/preferences.h"
#include "platform/device/protected_store.h"
#include "platform/scene/tweener.h"
#include "ui/framework/screen.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr const char* kAutomaticProvider = "google";
constexpr const char* kPasswordKey = "LastEmailKey";

// The server answers alike for an unknown name and a wrong password.
bool IsCredentialFailure(const std::string& message) {
  return message == "invalid login parameters" || message == "Invalid username/password.";
}

// A lost connection, and a refusal such as one for too many failed logins, are told in their own words; any other
// failure is the network's, with what it said beneath.
std::string FailureText(const std::string& message) {
  if (Localization::Exists(message)) return GetLocalStr(message);
  return Format("{0}\n({1})", GetLocalStr("UNABLE_TO_CONNECT_CHECK_NETWORK"), message);
}

void ReportLogin(const std::string& type) { UserActionAnalyzer::Instance().OnCustomEvent("Login", {"Type", type}); }

}  // namespace

// Moves an old password entry from Preferences to the protected store. A password already in the
// store wins, and the old entry goes in either case. Deleting comes last, so a run cut short
// before it simply finds the entry again next time.
void RememberedLogin::ProtectPlainPassword() {
  if (!Preferences::HasKey(kPasswordKey)) return;
  if (!ProtectedStore::Get(kPasswordKey)) ProtectedStore::Set(kPasswordKey, Preferences::GetString(kPasswordKey));
  Preferences::DeleteKey(kPasswordKey);
}

// Only one address is remembered, and the comparison is exact, down to upper and lower case. With
// nullopt the caller has to request a mail.
std::optional<std::string> RememberedLogin::PasswordFor(const std::string& address) {
  if (address != Preferences::GetString("LastEmail")) return std::nullopt;
  return ProtectedStore::Get(kPasswordKey);
}

void RememberedLogin::Store(const std::string& address, const std::string& password) {
  Preferences::SetString("LastEmail", address);
  ProtectedStore::Set(kPasswordKey, password);
}

void LoginOption::OnCreate() {
  ScenePopupController::OnCreate();
  List<std::string> shown{"Title", "google", "facebook", "twitter", "email", "guest", "steam_code"};
  if (Util::IsEuropeTimeZone()) shown.Remove("email");
  int count = 0;
  // Rows are matched by node name, so a row whose name is not in the list is hidden. The active
  // ones are counted for the height below.
  for (const Handle<Node>& row : grid->GetNode()->Children()) {
    row->SetActive(shown.Contains(row->Name()));
    count += row->IsActive();
  }
  grid->Reposition();
  // Room is kept for at least three rows: with a cell height of 80.5, two active rows give 80 * 3
  // + 50 = 290, and five give 450.
  selectorBack->SetHeight(std::trunc(grid->cellHeight) * std::max(count, 3) + 50);
}

void LoginOption::Init(const std::string& guestName, const Handle<TitleScene>& title, bool autoLogin) {
  guestUserName = guestName;
  titleScene = title;
  autoLogin ? LoginAutomatically() : OpenAuthTypeSelector();
}

void LoginOption::LoginAutomatically() {
  // Nobody is greeted with the failure of a sign-in that their device does not even have.
  if (!PlatformManager::Instance()->IsAvailable(kAutomaticProvider)) return OpenAuthTypeSelector();
  // No wait box here, as the title's progress line shows the wait. The selector has not been
  // opened yet, which is why the failure path checks for that and opens it.
  LoginWithThirdPartyAuth(kAutomaticProvider, false);
  SetTitleSceneProgress(GetLocalStr("LOGGING_IN"), true);
}

// The hub ignores the back key for as long as the title is up.
void LoginOption::OnFrame() {
  if (Input::BackPressed() && TitleScene::IsOn()) OnBack();
}

void LoginOption::OnBack() {
  // Only the topmost pop-up is asked. If that is the waiting mail pop-up, its ReqClose puts the
  // cancel question first.
  const Ref<IPopup> top = GetTop();
  if (top->CanClose()) top->ReqClose();
}

void LoginOption::OpenAuthTypeSelector() {
  authTypeSelector->Open(this);
  backgroundTween->Replay();
  // The grid sets the rows to their final places, which are read before each row is moved to the
  // origin and sent back by a tween. Without this call, reopening in the middle of a tween would
  // take half-way positions for final ones.
  grid->Reposition();
  for (const Handle<Node>& row : grid->ArrangedChildren()) {
    const Vec3 place = row->LocalPosition();
    row->SetLocalPosition({});
    Tween::Move(row, place, backgroundTween->duration).Eased(backgroundTween->ease);
  }
  SetTitleSceneProgress("", true);
}

void LoginOption::CloseSelector() {
  if (authTypeSelector->IsOpen()) authTypeSelector->Close();
}

void LoginOption::ShowAgain() {
  SetActive(true);
  OpenAuthTypeSelector();
}

void LoginOption::GuestLogin() {
  CloseSelector();
  // Hides the scene while the login runs. The failure branches of OnLogInComplete must therefore
  // all reach ShowAgain, or the player would be left without a menu.
  SetActive(false);
  GameServerClient::Instance().LogIn(guestUserName, GameServerClient::GetGuestPassword(guestUserName),
                                     BindWeak([this](bool success, const std::string& message) {
                                       OnLogInComplete(success, message);
                                       ReportLogin("Guest");
                                     }));
  SetTitleSceneProgress(GetLocalStr("LOGGING_IN"), true);
}

void LoginOption::OnLogInComplete(bool success, const std::string& message) {
  if (success) {
    CloseSelector();
    SendToFather(EPopupMsg::ServerUserLoggedIn);
    Close();
    // Undoes the 0 that a forced logout writes to this key.
    Preferences::DeleteKey("AutoLogin");
  } else if (IsCredentialFailure(message)) {
    SetTitleSceneProgress(GetLocalStr("REGISTERING"), true);
    GameServerClient::Instance().Register(BindWeak([this](bool registered, const std::string&) {
      if (registered) return OnLogInComplete(true, "Success");
      ShowAgain();
      ClientUtil::ShowPopupBox(GetLocalStr("UNABLE_TO_MAKE_NEW_ACCOUNT"), this);
    }));
  } else {
    ClientUtil::ShowPopupBox(FailureText(message), this, BindWeak(&LoginOption::ShowAgain));
  }
}

void LoginOption::OnLoggedIn(const std::string& type) {
  OnLogInComplete(true, "Success");
  ReportLogin(type);
}

void LoginOption::LoginWithThirdPartyAuth(const std::string& provider) {
  if (provider != "twitter") return LoginWithThirdPartyAuth(provider, true);
  using WithWaitBox = void (LoginOption::*)(const std::string&, bool);
  // Twitter asks for consent first and then takes the same route as the others. The cast chooses
  // the overload with the wait box flag, since the bare name would be ambiguous.
  ClientUtil::ShowYesNoPopupBox(
      GetLocalStr("POPUP_EXPIRE_TWITTER_LOGIN"), this,
      BindWeak(static_cast<WithWaitBox>(&LoginOption::LoginWithThirdPartyAuth), provider, true));
}

void LoginOption::LoginWithThirdPartyAuth(const std::string& provider, bool waitBox) {
  if (waitBox) SendToFather(EPopupMsg::WaitBoxOn);
  // Each outcome has to call this once to balance the WaitBoxOn above. On success it runs before
  // OnLoggedIn, which closes the scene.
  const auto endWait = BindWeak([=, this] {
    if (waitBox) SendToFather(EPopupMsg::WaitBoxOff);
  });
  const auto showFailure = BindWeak([=, this] {
    if (!authTypeSelector->IsOpen()) OpenAuthTypeSelector();
    Toast(GetLocalStr("FAIL_TO_AUTH"));
    endWait();
  });
  // Signs out of the providers before the failure is shown, so that the next attempt does not
  // start from a half-finished sign-in.
  const auto onFailure = [showFailure] { PlatformManager::Instance()->LogoutAll(showFailure); };
  const auto onSuccess = BindWeak([=, this] {
    endWait();
    OnLoggedIn(provider);
  });
  // Runs only once the provider has reported success, because value() needs the auth data to be
  // there.
  const auto logIn = [=] {
    const Dict authData = PlatformManager::Instance()->GetAuthData(provider).value();
    GameServerClient::Instance().LoginWithAuth(provider, authData, onSuccess, onFailure);
  };
  PlatformManager::Instance()->Login(provider, logIn, onFailure);
}

void LoginOption::LogInWithCredentials(const std::string& username, const std::string& password,
                                       const std::string& type, Callback onSuccess) {
  const auto onAnswer = BindWeak([=, this](bool success, const std::string& message) {
    // An answer that comes after the scene was closed is dropped, even a successful one.
    if (sceneClosed) return;
    if (success) {
      // Has to precede OnLoggedIn: the mail login's callback still uses the scene and its waiting
      // pop-up, and OnLoggedIn closes the scene.
      if (onSuccess) onSuccess();
      return OnLoggedIn(type);
    }
    // The wait box covers the one second by which the failure is held back, not the request
    // itself, so On and Off are paired within this branch.
    SendToFather(EPopupMsg::WaitBoxOn);
    After(1, [message, this] {
      SendToFather(EPopupMsg::WaitBoxOff);
      ClientUtil::ShowPopupBox(
          IsCredentialFailure(message) ? GetLocalStr("POPUP_EMAIL_AUTH_ERROR") : FailureText(message), this);
    });
  });
  GameServerClient::Instance().LogIn(username, password, onAnswer);
}

void LoginOption::LoginWithEmail() { inputEmail->Open(this, BindWeak(&LoginOption::OnEmailEntered)); }

void LoginOption::OnEmailEntered(const std::string& address) {
  const std::optional<std::string> password = RememberedLogin::PasswordFor(address);
  if (!password) return RequestLoginMail(address);
  GameServerClient::Instance().LogIn(address, *password, BindWeak([=, this](bool success, const std::string&) {
                                       // Whatever the reason for the failure, it is not shown; the
                                       // player gets a mail instead, just as with an address that
                                       // is not remembered.
                                       if (!success) return RequestLoginMail(address);
                                       inputEmail->ReqClose();
                                       OnLoggedIn("Email");
                                     }));
}

void LoginOption::RequestLoginMail(const std::string& address) {
  const auto onReply = BindWeak([this](bool success, Dict& reply) {
    if (!success) {
      if (reply.Contains("ErrNo")) ClientUtil::ShowPopupBox(GetLocalStr(reply["ErrNo"].ToString()), this);
      return;
    }
    const std::string username = reply["username"].ToString();
    const std::string password = reply["password"].ToString();
    // The pair is stored only after a login with it has worked, so an unconfirmed address is not
    // remembered. ReqClose closes at once here, since OK has already ended the waiting.
    const Callback onConfirmed = BindWeak([=, this] {
      waitEmailAuth->ReqClose();
      RememberedLogin::Store(username, password);
    });
    // Confirming is simply a login with the name and password from the reply. If the server still
    // refuses, the pop-up stays open and the player can try again.
    waitEmailAuth->Open(this, username,
                        BindWeak(&LoginOption::LogInWithCredentials, username, password, "Email", onConfirmed));
    // Closed only now that the request was accepted; after a refusal the address can still be
    // corrected in the open pop-up.
    inputEmail->ReqClose();
    SetTitleSceneProgress(GetLocalStr("LOGGING_IN"), true);
  });
  GameServerClient::Instance().LoginWithEmail(address, onReply);
}

void LoginOption::LoginWithAuthCode() {
  inputAuthCode->Open(this, BindWeak([this](const std::string& code) {
                        GameServerClient::Instance().LoginWithAuthCode(code, BindWeak(&LoginOption::OnAuthCodeAnswer));
                      }));
}

void LoginOption::OnAuthCodeAnswer(bool accepted, Dict& reply) {
  if (!accepted) {
    if (!reply.Contains("ErrNo")) return;
    // The boxes are emptied and selected again through the message's callback, ready for another
    // code.
    return ClientUtil::ShowPopupBox(GetLocalStr(reply["ErrNo"].ToString()), this,
                                    inputAuthCode->BindWeak(&InputAuthCode::ResetInput));
  }
  SetTitleSceneProgress(GetLocalStr("LOGGING_IN"), true);
  inputAuthCode->ReqClose();
  const std::string username = reply["username"].ToString();
  const bool isGuest = reply.GetOr("IsGuest", false).To<bool>();
  // A guest's password comes from GetGuestPassword, as in GuestLogin, and the one in the reply is
  // not read. A reply without IsGuest is treated as no guest.
  LogInWithCredentials(username, isGuest ? GameServerClient::GetGuestPassword(username) : reply["password"].ToString(),
                       "AuthCode");
}

void LoginOption::SetTitleSceneProgress(const std::string& text, bool doDot) {
  if (titleScene) titleScene->SetProgress(text, doDot);
}

std::string LoginOption::GetGuestUsername() { return Device::UniqueId(); }
