#pragma once

#include "platform/scene/node.h"

struct UserInfo;

// Who may use a guild function, by the roles that its master-data row lists. The screens ask before they show a button,
// light a red dot or send a request; the server asks again for every call. As a component it hides or greys out its
// own widget for members without the right, once, when it is created.
class GuildPermissionChecker : public Component {
 public:
  enum class Action { HideUI, DisableButton, DisableInput };

  std::string funcName;
  Action action = Action::HideUI;
  Handle<Node> replaceObjForHide;  // [optional] shown in place of the hidden widget, with the roles as its tooltip

  // False for a player without a guild, an applicant, or a function without a row.
  static bool Check(const std::string& funcName, const Ref<UserInfo>& user);
  // "Only for: Guild Master, Deputy", by the row's roles in order; none when the function has no row.
  static std::optional<std::string> NeedPermissionText(const std::string& funcName);
  // The same for a refusal's toast, which names no roles when the function has no row.
  static std::string NeedPermissionToast(const std::string& funcName);

  // The text key of a role: "GUILD_ROLE_" and the role in capitals, so the ordinary member's empty role has the bare
  // "GUILD_ROLE_".
  static std::string RoleKey(const std::string& role);

  void UpdateUI();

 protected:
  void OnCreate() override { UpdateUI(); }
};
