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
  const double ratio = UserInfo::GetOverCostStatRatio(total->cost, total->totalCost);
  const std::string text =
      ratio > 0 ? FormatLocal("WARNING_OVERCOST_STAT_APPLIED", 1 - ratio) : GetLocalStr("WARNING_COST_EXCEEDED");
  Send(EPopupMsg::RequireToastMsg, {text, 110, 2.5f});
}

void RuneMenu::Save() {
  if (saving) return;
  const List<std::string> runeSetting = editRuneSetting;
  WarnOverCost(runeSetting);
  saving = true;
  Send(EPopupMsg::WaitBoxOn);
  const Dict params{{"RuneSetting", RuneIdsValue(runeSetting)}, {"BattleSettingIndex", battleSettingIndex}};
  GameServerClient::Instance().CallCloudFunc<Value>(
      "SaveRuneSetting", Bind([this, runeSetting](const Value& reply) {
        // A flag, or a map whose "ErrNo" says why not.
        const bool kept =
            reply.IsBool() ? reply.As<bool>() : reply.IsMap() && reply.AsMap().GetOr("ErrNo").ToString() == "0";
        OnSaved(runeSetting, kept ? "" : reply.IsMap() ? reply.AsMap().GetOr("ErrNo").ToString() : "INVALID_DECK_RUNE");
      }),
      Bind([this, runeSetting](const std::string& message) {
        OnSaved(runeSetting, message.empty() ? "ERROR" : message);
      }),
      params);
}

// A refused save keeps the screen and the edit: the player reads why and may mend it.
void RuneMenu::OnSaved(List<std::string> sent, std::string refusal) {
  saving = false;
  Send(EPopupMsg::WaitBoxOff);
  if (!refusal.empty()) {
    closeAfterSave = false;
    Toast(GetLocalStr(refusal));  // a screen already gone tells it through the one below
    return;
  }
  user->BattleSetting[battleSettingIndex]->RuneSetting = sent;
  SendPreview(sent);
  if (!sceneClosed) UpdateUI();
  if (closeAfterSave && !sceneClosed) {
    closeAfterSave = false;
    Close();
  }
}

void RuneMenu::ReqClose() {
  if (runeInfoViewer->IsShown()) return runeInfoViewer->Close();
  if (saving) return;
  if (IsChanged()) {
    closeAfterSave = true;
    return Save();
  }
  Close();
}

// The back button saves first and closes once the server kept the board; a screen closed from elsewhere sends its
// edit as it goes, and the answer still reaches the player's deck.
void RuneMenu::Close() {
  if (sceneClosed) return;
  ScenePopupController::Close();
  const Ref<BattleSetting> saved = user->BattleSetting[battleSettingIndex];
  if (IsChanged() && !saving) {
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
  CancelCalls("emptySlotToast");
}
