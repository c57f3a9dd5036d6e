#pragma once

#include "ui/framework/popup_controller.h"

class Grid;
class Label;
class Widget;
struct CloudResult;
struct UserInfo;

// A row of the AccountLinkPage. Its node is named after its provider.
class AccountLinkButton : public Component {
 public:
  Handle<Label> state;
  Color linkedColor;

  void SetLinked(bool linked);
};

// Lists the ways to log in, and which of them the account has.
class AccountLinkPage : public PopupController {
 public:
  Handle<Grid> grid;
  Handle<Widget> board;
  Handle<Widget> inner;
  Handle<Widget> mobileAuthCode;  // the row that asks for a login code

  void Init();
  void UpdateButtons();

 protected:
  void OnEnable() override;
};

// Shows a code with which another device can log in, and fetches the next when it has run out.
class ReqAuthCodePopup : public PopupController {
 public:
  Handle<Label> authCode;
  Handle<Label> timer;
  Handle<Label> desc;
  Handle<Widget> timerGaugeFG;
  float maxTimer = 180;  // seconds

  // Asks behind the wait box, and turns a failure into a toast.
  static void RequestCode(const Ref<UserInfo>& player, const PopupListener& listener,
                          std::function<void(const Dict&)> onCode);

  using PopupController::Open;
  void Open(const PopupListener& listener, const Dict& reply, const Ref<UserInfo>& player);
  void Apply(const Dict& reply);
  void ReqNewAuthCode() { RequestCode(user, this, BindWeak(&ReqAuthCodePopup::Apply)); }

 protected:
  void OnCreate() override;

 private:
  Routine UpdateTimer();

  float oriGaugeWidth = 0;
  DateTime codeCreatedAt;
  Ref<UserInfo> user;
};
