/*
 * Moves a login from one edition to another through the clipboard. One half gets a code from the
 * server, or reuses a kept one, and copies it behind a prefix; the other finds that prefix, trades
 * the code for login data and hands these to the login screen. That second half is a routine which
 * waits for the server and then keeps the present login, switches to the moved one or falls back
 * to the usual ways to log in. The notice at the end offers the first half to the player.
 */
#include "app/startup/login/premium_migration.h"

#include "app/startup/login/login_option.h"
#include "app/startup/settings/option_panel.h"
#include "core/server_clock.h"
#include "core/services/app_util.h"
#include "data/client/game_server_client.h"
#include "data/client/outside/platform_manager.h"
#include "data/client/pending_answer.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "platform/device/desktop.h"
#include "platform/device/preferences.h"
#include "platform/device/protected_store.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/framework/screen.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr int kTryCount = 5;
constexpr int kNeverCloseState = 2;

// The prefix is what CheckPMigrationCodeInClipBoard looks for, so both halves have to share the
// one constant.
void HandOver(const std::string& code) {
  Clipboard::SetText(std::string(PremiumMigration::PREFIX) + code);
  OptionPanel::OpenPage(MasterTable::Const()->AndroidMarketURL);
}

// Reports the running session as a finished login, so the screen goes on without asking for
// credentials again.
void KeepCurrentLogin(const Handle<LoginOption>& login) { login->OnLogInComplete(true, "Success"); }

}  // namespace

// The code opens the account, so it is kept with the credentials, and only until it expires.
void PremiumMigration::MakeMigrationInfo(const std::string& authType, const std::string& userName) {
  // Emptied before anything else, so a request that fails leaves no older code there to be pasted.
  Clipboard::SetText("");
  // The key holds both the way of logging in and the user, so another account on the same device
  // does not pick up this code.
  const std::string key = authType + GameServerClient::Instance().GetCurrentUser()->objectId;
  const std::optional<std::string> kept = ProtectedStore::Get(key);
  const std::optional<int64_t> expiry = Text::TryParseInt64(Preferences::GetString(key + "_Expiry"));
  // A missing or unreadable expiry is an empty optional, which compares lower than any number, so
  // the kept code is passed over and a new one is requested.
  if (kept && expiry > Util::GetServerTime().ticks) return HandOver(*kept);

  // The key is captured by value because the reply can come after this function has returned.
  const auto onReply = [key](bool success, Dict& reply) {
    if (success && reply.Contains("PremiumMigrationInfo")) {
      const std::string code = Util::RecordFrom<PMigrationInfo>(reply["PremiumMigrationInfo"])->objectId;
      ProtectedStore::Set(key, code);
      Preferences::SetString(key + "_Expiry", ToText(reply["ExpiresAt"].To<DateTime>().ticks));
      HandOver(code);
    } else if (success || reply.Contains("ErrNo")) {
      // Reached by a success that carries no info, or by a refusal with an ErrNo; a failure
      // without one shows nothing here.
      AppServices::Get().Toast(GetLocalStr(success ? "Migration_Info_Create_Fail" : reply["ErrNo"].ToString()));
    }
  };
  GameServerClient::Instance().CallCloudFunc("CreatePremiumMigrationInfo", onReply,
                                             {{"AuthType", authType}, {"UserName", userName}});
}

bool PremiumMigration::CheckPMigrationCodeInClipBoard() { return Clipboard::GetText().starts_with(PREFIX); }

Routine PremiumMigration::Do(Handle<LoginOption> login) {
  if (!CheckPMigrationCodeInClipBoard()) co_return;
  // A user whose session has lapsed counts as nobody: it could not enter the game as it is.
  const Ref<BackendUser> current = GameServerClient::Instance().backendClient->IsAuthenticated()
                                       ? GameServerClient::Instance().GetCurrentUser()
                                       : nullptr;
  // The code is copied out before the clipboard is emptied. From then on a later call of Do finds
  // no prefix and returns at once, so one code is not taken up twice.
  const std::string code = Clipboard::GetText().substr(PREFIX.size());
  Clipboard::SetText("");

  BackendAnswer answer;
  for (int attempt = 1;; ++attempt) {
    login->Send(EPopupMsg::WaitBoxOn);
    // Each attempt has its own pending answer, so the wait below is for this call and not for an
    // earlier one.
    const PendingAnswer pending;
    GameServerClient::Instance().backendClient->CallPublicFunction("GetPremiumMigrationInfo", {{"CodeID", code}},
                                                                   pending.Receiver());
    co_await pending.Arrival();
    login->Send(EPopupMsg::WaitBoxOff);
    answer = pending.Get();
    if (!answer.failed) break;
    // Failures 1 to 4 show the error and try again after the box and one more second; the fifth
    // shows a box that is given AppQuit, and the routine ends.
    if (attempt == kTryCount) {
      co_return ClientUtil::ShowPopupBox(GetLocalStr("UNABLE_TO_CONNECT_QUIT"), login, ClientUtil::AppQuit);
    }
    const auto explain = [error = answer.error](Handle<OkPopupBox> box) { box->SetText(GetLocalStr(error)); };
    co_await ClientUtil::LoadSceneAndWait<OkPopupBox>("PopupBox", explain, login);
    co_await Seconds(1);
  }

  // The call itself got through here, but the server can still refuse the code. That is not
  // retried.
  if (const std::string errNo = answer.result["ErrNo"].ToString(); errNo != GameServerClient::SUCCESS) {
    login->Toast(errNo);  // the server's code as it stands
    co_return OnMigrationFailed(login, static_cast<bool>(current));
  }
  const auto info = Util::RecordFrom<PMigrationInfo>(answer.result["PremiumMigrationInfo"]);
  if (!current) co_return Login(*info, login);
  // The code belongs to the account that is already logged in, so logging out and in again would
  // gain nothing.
  if (current->username == info->UserName) co_return KeepCurrentLogin(login);
  const auto switchOver = [info, login] {
    // The new login starts from the callback of LogoutAll, not beside it, so the two do not
    // overlap. Both lambdas hold info and login by value, since the routine ends before the player
    // answers.
    PlatformManager::Instance()->LogoutAll([info, login] { Login(*info, login); });
  };
  ClientUtil::ShowYesNoPopupBox(GetLocalStr("Label_Noti_Already_LoggedIn_Before_Migration"), login, switchOver,
                                [login] { KeepCurrentLogin(login); });
}

void PremiumMigration::Login(const PMigrationInfo& info, const Handle<LoginOption>& login) {
  if (info.AuthType == "email") {
    login->LogInWithCredentials(info.UserName, info.Pass, "Email");
  } else if (info.AuthType == "guest") {
    // GuestLogin takes no name, so the moved one has to be set on the screen first.
    login->SetUserName(info.UserName);
    login->GuestLogin();
  } else {
    login->OpenAuthTypeSelector();
    login->LoginWithThirdPartyAuth(info.AuthType);
  }
}

void PremiumMigration::OnMigrationFailed(const Handle<LoginOption>& login, bool wasLoggedIn) {
  if (wasLoggedIn) return KeepCurrentLogin(login);
  // A device on which AutoLogin was never stored counts as 1 and logs in automatically; only a
  // stored 0 opens the list.
  Preferences::GetInt("AutoLogin", 1) == 0 ? login->OpenAuthTypeSelector() : login->LoginAutomatically();
}

void PremiumEndNotiPopup::Init(bool neverClose) {
  nextTimeBtn->SetActive(!neverClose);
  // Hiding the button is not enough: CanClose reads this flag, so both change together.
  canClose = !neverClose;
}

void PremiumEndNotiPopup::OpenVD() {
  const List<std::string> linked = GameServerClient::Instance().GetLinkedAuthList();
  // Only the first linked provider is moved; an account without any is moved as a guest.
  PremiumMigration::MakeMigrationInfo(linked.Empty() ? "guest" : linked[0], GameServerClient::Instance().GetUsername());
}

void PremiumEndBtn::OnEnable() {
  const auto& rows = MasterTable::Instance().ConstValue;
  SetActive(!rows.Empty() && rows[0]->PremiumEndNotiPopState > 0);
}

void PremiumEndBtn::ShowPremiumEndPopup() {
  // State 2 gives a notice that cannot be put off; another state above 0 leaves it closable.
  const auto init = [](auto notice) { notice->Init(MasterTable::Const()->PremiumEndNotiPopState == kNeverCloseState); };
  ClientUtil::LoadScene<PremiumEndNotiPopup>("PremiumEndNotiPopup", init, GetInParents<IPopupMsgListener>());
}
