#pragma once

#include "ui/framework/popup_controller.h"
#include "ui/framework/scene_popup_controller.h"

class Grid;
class InputAuthCode;
class InputEmailAddress;
class TitleScene;
class Tweener;
class WaitEmailAuth;
class Widget;

// The list of ways to log in. There is nothing behind it to go back to.
class LoginTypeSelectorPopup : public PopupController {
 public:
  bool CanClose() override { return false; }
};

// "LoginMenu": logs the backend in as a guest, through a provider, by e-mail or with a code from another device, and
// then tells its father ServerUserLoggedIn.
class LoginOption : public ScenePopupController {
 public:
  Handle<Grid> grid;  // its rows are named after what they offer
  Handle<Tweener> backgroundTween;
  Handle<LoginTypeSelectorPopup> authTypeSelector;
  Handle<InputEmailAddress> inputEmail;
  Handle<InputAuthCode> inputAuthCode;
  Handle<WaitEmailAuth> waitEmailAuth;
  Handle<Widget> selectorBack;

  void Init(const std::string& guestName, const Handle<TitleScene>& title, bool autoLogin);
  bool CanClose() override { return false; }
  void OnBack();

  void OpenAuthTypeSelector();
  void GuestLogin();
  void LoginWithThirdPartyAuth(const std::string& provider);  // a row's button: with the wait box
  void LoginWithThirdPartyAuth(const std::string& provider, bool waitBox);
  void LoginAutomatically();
  void LoginWithEmail();
  void LoginWithAuthCode();

  // Logs in with credentials that the server gave. `type` is for the analytics; `onSuccess` runs before the screen
  // closes.
  void LogInWithCredentials(const std::string& username, const std::string& password, const std::string& type,
                            Callback onSuccess = {});
  void OnLogInComplete(bool success, const std::string& message);

  void SetUserName(const std::string& username) { guestUserName = username; }
  void SetTitleSceneProgress(const std::string& text, bool doDot);
  static std::string GetGuestUsername();

 protected:
  void OnCreate() override;

 private:
  void OnFrame() override;
  void CloseSelector();
  void ShowAgain();
  void OnLoggedIn(const std::string& type);
  void OnEmailEntered(const std::string& address);
  void RequestLoginMail(const std::string& address);
  void OnAuthCodeAnswer(bool accepted, Dict& reply);

  std::string guestUserName;  // a guest's secret: never log it
  Handle<TitleScene> titleScene;
};

// The password of the last e-mail login, which is kept in the protected store.
namespace RememberedLogin {
void ProtectPlainPassword();  // early versions left it among the preferences
std::optional<std::string> PasswordFor(const std::string& address);
void Store(const std::string& address, const std::string& password);
}  // namespace RememberedLogin
