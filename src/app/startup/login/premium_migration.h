#pragma once

#include "ui/framework/scene_popup_controller.h"

class LoginOption;

// What the server tells of a login that is being moved.
struct PMigrationInfo : Object {
  std::string objectId;  // the code: a secret
  std::string AuthType;  // "email", "guest" or a provider
  std::string UserName;
  std::string Pass;  // for "email"; it works once
};

// Carries a login from an edition that ends to the regular one, by a code on the clipboard. Both halves are complete;
// neither is offered until an edition does end.
namespace PremiumMigration {

inline constexpr std::string_view PREFIX = "PMigrationCode:";

// The edition that ends: puts the code on the clipboard and opens the other's store page.
void MakeMigrationInfo(const std::string& authType, const std::string& userName);

// The edition that receives the player. Start `Do` on the engine's host: the screen hides itself on the way.
bool CheckPMigrationCodeInClipBoard();
Routine Do(Handle<LoginOption> login);
void Login(const PMigrationInfo& info, const Handle<LoginOption>& login);
void OnMigrationFailed(const Handle<LoginOption>& login, bool wasLoggedIn);

}  // namespace PremiumMigration

// "PremiumEndNotiPopup"
class PremiumEndNotiPopup : public ScenePopupController {
 public:
  Handle<Node> nextTimeBtn;

  void Init(bool neverClose);
  bool CanClose() override { return canClose; }
  void OpenVD();

 private:
  bool canClose = true;
};

// The button of that notice. It takes itself away for as long as no edition is ending.
class PremiumEndBtn : public Component {
 public:
  void ShowPremiumEndPopup();

 protected:
  void OnCreate() override { Destroy(GetNode()); }
  void OnEnable() override;
};
