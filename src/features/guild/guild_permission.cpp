/*
 * Decides by guild role whether a player may use a named function: the function's master row is
 * found by name and the member's role is looked for in its list. The refusal texts are built from
 * the same row, so the answer and its explanation agree. UpdateUI puts the current user's answer
 * on the component's own node, and must be called again for a later change of role to show.
 */
#include "features/guild/guild_permission.h"

#include "data/master/master_guild.h"
#include "data/master/master_table.h"
#include "data/player/player_support.h"
#include "data/player/user_info.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"

namespace {

Ref<GuildFuncPermission> RowOf(const std::string& funcName) {
  return FindBy(MasterTable::Instance().GuildFuncPermission, &GuildFuncPermission::FuncName, funcName);
}

}  // namespace

std::string GuildPermissionChecker::RoleKey(const std::string& role) { return "GUILD_ROLE_" + Text::ToUpper(role); }

bool GuildPermissionChecker::Check(const std::string& funcName, const Ref<UserInfo>& user) {
  if (!user || !user->HasGuild()) return false;
  const Ref<GuildUser> member = user->GuildInfo->GetGuildUser(user->objectId);
  const Ref<GuildFuncPermission> row = RowOf(funcName);
  return member && row && row->Roles.Contains(member->Role);
}

std::optional<std::string> GuildPermissionChecker::NeedPermissionText(const std::string& funcName) {
  const Ref<GuildFuncPermission> row = RowOf(funcName);
  // No row gives no text at all, while a row with an empty role list still gives the sentence,
  // with nothing in the place of the names.
  if (!row) return std::nullopt;
  const List<std::string> roles = row->Roles.Select(
      [](const std::string& role) { return ClientUtil::GetLocalStr(GuildPermissionChecker::RoleKey(role)); });
  return Format(ClientUtil::GetLocalStr("TOOLTIP_NEED_PERMISSION"), Text::Join(roles, ", "));
}

std::string GuildPermissionChecker::NeedPermissionToast(const std::string& funcName) {
  return NeedPermissionText(funcName).value_or(Format(ClientUtil::GetLocalStr("TOOLTIP_NEED_PERMISSION"), ""));
}

void GuildPermissionChecker::UpdateUI() {
  const bool allowed = Check(funcName, AppServices::CurrentUser());
  switch (action) {
    case Action::DisableButton:
      if (const Handle<Button> button = GetNode()->Get<Button>()) button->SetInteractable(allowed);
      break;
    case Action::DisableInput:
      if (const Handle<TextInput> input = GetNode()->Get<TextInput>()) input->SetEnabled(allowed);
      break;
    case Action::HideUI: {
      GetNode()->SetActive(allowed);
      // The replacement is switched opposite to the widget, so one of the two shows at a time.
      // Without a replacement the widget just disappears.
      if (!replaceObjForHide) break;
      replaceObjForHide->SetActive(!allowed);
      if (const Handle<TooltipBtn> tooltip = replaceObjForHide->Get<TooltipBtn>()) {
        tooltip->desc = NeedPermissionText(funcName).value_or(
            Format("[ERROR] 이 기능에 대한 권한 설정 데이터가이 없습니다 ({0})", EnumName(action)));
      }
      break;
    }
  }
}
