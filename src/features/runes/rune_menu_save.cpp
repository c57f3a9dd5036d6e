#include "core/record_copy.h"
#include "core/text_util.h"
#include "data/client/game_server_client.h"
#include "data/master/record_helpers.h"
#include "data/player/battle_setting.h"
#include "data/player/user_info.h"
#include "features/runes/rune_info.h"
#include "features/runes/rune_menu.h"
#include "features/runes/rune_rows.h"
#include "ui/framework/screen.h"

using ClientUtil::GetLocalStr;

// The server writes an empty position as an empty text, this screen as "None".
bool RuneMenu::IsChanged() const {
  const List<std::string>& saved = Saved();
  for (int i = 0; i < editRuneSetting.Count(); ++i) {
    const std::string kept = saved.GetOr(i, "");
    const bool bothEmpty = Util::IsNullOrEmptyOrNone(kept) && Util::IsNullOrEmptyOrNone(editRuneSetting[i]);
    if (!bothEmpty && kept != editRuneSetting[i]) return true;
  }
  return false;
}

void RuneMenu::WarnOverCost(const List<std::string>& setting) {
  const Ref<BattleSetting> copy = Util::DeepCopy(user->BattleSetting[battleSettingIndex]);
  copy->RuneSetting = setting;
  copy->CalcTotalUserStat(user);
  const Ref<TotalUserStat> total = copy->totalUserStat;
  if (!total || total->totalCost >= total->cost) return;
  const double statRatio = UserInfo::GetOverCostStatRatio(total->cost, total->totalCost);
  const std::string text = statRatio > 0 ? FormatLocal("WARNING_OVERCOST_STAT_APPLIED", 1 - statRatio)
                                         : GetLocalStr("WARNING_COST_EXCEEDED");
  Send(EPopupMsg::RequireToastMsg, {text, 110, 2.5f});
}

// Sent as the screen closes, with no wait box: the answer may come when the screen is gone, and it still reaches the
// player's deck and the screen below. A refused board is lost with the screen, and the player reads why.
void RuneMenu::Save() {
  const List<std::string> runeSetting = editRuneSetting;
  WarnOverCost(runeSetting);
  const Dict params{{"RuneSetting", RuneIdsValue(runeSetting)}, {"BattleSettingIndex", battleSettingIndex}};
  GameServerClient::Instance().CallCloudFunc<bool>(
      "SaveRuneSetting", Bind([this, runeSetting](bool kept) {
        // A board the server did not keep reads as not saved, never as saved.
        if (!kept) return Toast(GetLocalStr("RUNE_SETTING_NOT_SAVED"));
        user->BattleSetting[battleSettingIndex]->RuneSetting = runeSetting;
        editRuneSetting = runeSetting;
        SendPreview(editRuneSetting);
      }),
      Bind([this](const std::string& message) { Toast(GetLocalStr(message)); }), params);
}

void RuneMenu::ReqClose() {
  if (runeInfoViewer->IsShown()) return runeInfoViewer->Close();
  Close();
}

void RuneMenu::Close() {
  if (sceneClosed) return;
  ScenePopupController::Close();
  const Ref<BattleSetting> saved = user->BattleSetting[battleSettingIndex];
  if (IsChanged()) {
    Save();
  } else {
    if (!saved->totalUserStat) {
      Send(EPopupMsg::TopBarUserStat, {"Preview", saved, Value(), RuneIdsValue(Saved()), Value(), -1});
    }
    WarnOverCost(Saved());
  }
  if (user->CheckOpen("Rune") || Saved().Any([](const std::string& id) { return !Util::IsNullOrEmptyOrNone(id); })) {
    Send(EPopupMsg::ClearNewRuneNoti);
  }
  Send(EPopupMsg::TopBarUserStat, {"Hide"});
  Send(EPopupMsg::ShowGachaBroadcaster, {true});
  Send(EPopupMsg::ShowMyHomeUI, {true});
  CancelCalls("ShowEmptySlotToast");
}
