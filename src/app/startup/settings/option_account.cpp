/*
 * Links the player's account to a login provider or an email address, and takes the player through
 * logging out and deleting the account. A provider link runs from LinkToThirdPartyAuth through the
 * platform's login to the server; an email link runs through two boxes and a check on the server.
 * Both end in OnLinked, which refreshes the panel and lowers the wait box that LinkProvider or
 * LinkWithEmail raised. A step that raises the wait box has to lower it on its failure path too.
 * Replies can come after the panel has closed, so the panel's own widgets are touched there only
 * while sceneClosed is false.
 */
#include "app/hub/game_manager.h"
#include "app/startup/login/input_popups.h"
#include "app/startup/settings/account_popups.h"
#include "app/startup/settings/option_panel.h"
#include "core/services/app_util.h"
#include "data/client/game_server_client.h"
#include "data/client/outside/platform_manager.h"
#include "data/player/user_info.h"
#include "platform/device/device_info.h"
#include "platform/device/preferences.h"
#include "platform/scene/engine.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/framework/screen.h"

using ClientUtil::GetLocalStr;

void OptionPanel::UpdateAuthIcons() {
  const List<std::string> linked = GameServerClient::Instance().GetLinkedAuthList();
  for (const Handle<Node>& icon : linkedGrid->GetNode()->Children()) icon->SetActive(linked.Contains(icon->Name()));
  linkedGrid->Reposition();
  // The mark shows while nothing is linked or Twitter is the only link: {} and {"twitter"} turn it
  // on, {"google"} and {"twitter", "google"} turn it off.
  accountLinkNoti->SetActive(linked.Empty() || linked == List<std::string>{"twitter"});
}

void OptionPanel::ShowAccountLinkPage() { accountLinkPage->Open(this); }

// True means that the caller must stop: the provider is in the linked list already, and the player
// has been told so by a toast.
bool OptionPanel::RefuseIfLinked(const std::string& provider) {
  if (!GameServerClient::Instance().GetLinkedAuthList().Contains(provider)) return false;
  Send(EPopupMsg::RequireToastMsg, {GetLocalStr("LABEL_ALREADY_LINKED"), 22.0f});
  return true;
}

// The common end of provider and email linking. The success box and the messages go out even if
// the panel has closed meanwhile; the icons and the link page's buttons are refreshed only while
// it is open.
void OptionPanel::OnLinked() {
  ClientUtil::ShowPopupBox(GetLocalStr("SUCCESSFULLY_LINKED"), this);
  if (!sceneClosed) {
    UpdateAuthIcons();
    accountLinkPage->UpdateButtons();
  }
  Send(EPopupMsg::WaitBoxOff);
  Send(EPopupMsg::AuthInfoChanged);
}

// Twitter alone needs a yes before the login starts; the other providers go straight to
// LinkProvider.
void OptionPanel::LinkToThirdPartyAuth(const std::string& provider) {
  if (RefuseIfLinked(provider)) return;
  if (provider != "twitter") return LinkProvider(provider);
  ClientUtil::ShowYesNoPopupBox(GetLocalStr("POPUP_EXPIRE_TWITTER_LOGIN"), this,
                                BindWeak(&OptionPanel::LinkProvider, provider));
}

// The wait box stays up across both the platform's login and the server's link. There are three
// ways out, and each lowers it: a failed login through endWait, a completed link through OnLinked,
// and a refused link through explain.
void OptionPanel::LinkProvider(const std::string& provider) {
  Send(EPopupMsg::WaitBoxOn);
  const Callback endWait = Bind([this] { Send(EPopupMsg::WaitBoxOff); });
  const Callback onLinked = Bind(&OptionPanel::OnLinked);
  const Callback explain = Bind([endWait, this] {
    ClientUtil::ShowPopupBox(GetLocalStr("ERROR_ALREADY_LINKED_MANY"), this);
    endWait();
  });
  const auto link = [=] {
    // A refused link logs the provider out again, and the explanation is handed to that logout as
    // its callback. The login's data is read inside link, after the login has reported success,
    // because value() needs it to be there.
    const auto onRefused = [=] { PlatformManager::Instance()->Logout(provider, explain, provider == "google"); };
    GameServerClient::Instance().LinkWithAuth(provider, PlatformManager::Instance()->GetAuthData(provider).value(),
                                              onLinked, onRefused);
  };
  PlatformManager::Instance()->Login(provider, link, endWait);
}

void OptionPanel::LinkToEmailAuth() {
  if (!RefuseIfLinked("email")) inputEmail->Open(this, BindWeak(&OptionPanel::RequestLinkMail));
}

// Sends the address and a description of the device. Only a successful reply opens the waiting box
// and closes the address box, so after a refusal the player can correct the address and send it
// again.
void OptionPanel::RequestLinkMail(const std::string& address) {
  const auto onReply = BindWeak([this](bool success, Dict& reply) {
    if (!success) {
      if (reply.Contains("ErrNo")) ClientUtil::ShowPopupBox(GetLocalStr(reply["ErrNo"].ToString()), this);
      return;
    }
    const std::string username = reply["username"].ToString();
    // The name and password are copied out of the reply, which is only lent to this callback, and
    // kept until the waiting box calls back. They must be in GameServerClient before LinkWithEmail
    // runs.
    waitEmailAuth->Open(this, username, BindWeak([username, password = reply["password"].ToString(), this] {
                          GameServerClient::Instance().linkUsername = username;
                          GameServerClient::Instance().linkPassword = password;
                          LinkWithEmail(username);
                        }));
    inputEmail->ReqClose();
  });
  GameServerClient::Instance().CallCloudFunc("LinkWithEmail", onReply,
                                             {{"email", address},
                                              {"language", Localization::Language()},
                                              {"DeviceUID", Device::UniqueId()},
                                              {"DeviceName", Device::Name()},
                                              {"DeviceType", Device::kType},
                                              {"DeviceModelName", Device::Model()},
                                              {"OS", Device::OperatingSystem()}});
}

// Asks the server whether the mail has been confirmed. On success the user is refreshed first and
// OnLinked follows from that callback, so the wait box covers the refresh as well.
void OptionPanel::LinkWithEmail(const std::string& username) {
  Send(EPopupMsg::WaitBoxOn);
  const auto onReply = Bind([this](bool success, Dict&) {
    if (!success) {
      // A refusal leaves the wait box up for one more second before the error shows. The timer
      // runs on the engine's host, not on this panel.
      Engine::Current().Host().After(1, Bind([this] {
                                       Send(EPopupMsg::WaitBoxOff);
                                       ClientUtil::ShowPopupBox(GetLocalStr("POPUP_EMAIL_AUTH_ERROR"), this);
                                     }));
      return;
    }
    if (!sceneClosed) waitEmailAuth->ReqClose();
    // The account's user name is the address now.
    GameServerClient::Instance().backendClient->RefreshUser(Bind([this](const BackendAnswer&) { OnLinked(); }));
  });
  GameServerClient::Instance().CallCloudFuncNonBlock("CheckMailLinked", onReply, {{"username", username}});
}

void OptionPanel::OpenReqAuthCodePopup() {
  ReqAuthCodePopup::RequestCode(user, this,
                                BindWeak([this](const Dict& reply) { reqAuthCodePop->Open(this, reply, user); }));
}

void OptionPanel::OpenCouponCodePopup() { inputCouponCode->Open(this, user); }

void OptionPanel::Logout() {
  // Auto-login is off from the moment the question shows, whatever the answer: the next start asks how to log in.
  ClientUtil::LoadScene<YesNoPopupBox>(
      "YesNoPopupBox",
      [](Handle<YesNoPopupBox> box) {
        Preferences::SetInt("AutoLogin", 0);
        box->Apply(GetLocalStr("POPUP_LOGOUT_DESC"), [] { GameManager::Instance()->LogoutAndQuit(); }, {});
      },
      this);
}

// Asks the first of the confirmKeys; a yes hands over to ShowDeleteConfirm for the others.
void OptionPanel::DeleteAccount() {
  ClientUtil::ShowYesNoPopupBox(GetLocalStr(confirmKeys[0]), this, BindWeak(&OptionPanel::ShowDeleteConfirm));
}

Routine OptionPanel::ShowDeleteConfirm() {
  // Starts at 1 because DeleteAccount has already asked question 0.
  for (int index = 1; index < static_cast<int>(confirmKeys.size()); ++index) {
    const std::string_view key = confirmKeys[index];
    // Each question gets a fresh flag, shared by the box and this routine. Only a yes sets it, so
    // a box that closes in another way ends the deletion before anything is sent.
    const Ref<bool> agreed = New<bool>(false);
    const auto ask = [key, agreed](Handle<YesNoPopupBox> box) {
      box->Apply(GetLocalStr(key), [agreed] { *agreed = true; }, {});
    };
    co_await ClientUtil::LoadSceneAndWait<YesNoPopupBox>("YesNoPopupBox", ask, this);
    if (!*agreed) co_return;
  }
  // A guild member has to leave the guild first. If that fails, the error is shown as a toast and
  // the account is not deleted.
  if (!user->HasGuild()) co_return CallDeleteAccount();
  user->CallCloudFunction("LeaveGuild", {{"GuildID", user->GuildInfo->objectId}},
                          Bind([this](const CloudResult& result) {
                            Send(EPopupMsg::WaitBoxOff);
                            if (result.failed) return Toast(GetLocalStr(result.error));
                            // Cleared before the messages go out, so that whoever reads the user
                            // in answer to them finds no guild.
                            user->GuildInfo = nullptr;
                            Send(EPopupMsg::ExitGuildHome);
                            Send(EPopupMsg::LeaveGuildRoom);
                            Send(EPopupMsg::GuildChanged);
                            CallDeleteAccount();
                          }));
}

void OptionPanel::CallDeleteAccount() {
  GameServerClient::Instance().CallCloudFunc("DeleteAccount", Bind([this](bool success, Dict&) {
                                               if (success)
                                                 Engine::Current().Host().StartRoutine(LeaveDeletedAccount());
                                             }));
}

Routine OptionPanel::LeaveDeletedAccount() {
  Send(EPopupMsg::WaitBoxOn);
  // The battle speed goes back to 1 both in memory and in the preferences, so the deleted
  // account's choice does not carry over to the next start.
  GameSettings::GameSpeed = 1;
  Preferences::SetFloat("BATTLE_SPEED", 1);
  co_await NextFrame();
  GameServerClient::Instance().Logout(Bind([this] {
    Send(EPopupMsg::WaitBoxOff);
    ClientUtil::ShowPopupBox(GetLocalStr("LABEL_SUCCESS_ACCOUNT_INIT"), this, ClientUtil::AppQuit);
  }));
}
