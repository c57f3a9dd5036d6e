/*
 * Runs two further arena entries that sit beside the main one. The legend entry spends a ticket
 * and then starts its run through the functions shared with the main arena entry; it hides itself
 * while the battle is open and decides on a retry whether to show again or give way. The seasonal
 * entry fills its texts by the token's ID, keeps a countdown to the end of the server day and
 * sends a start call whose reply it ignores.
 */
#include "features/modes/arena/other_arena_entries.h"

#include "core/local_text.h"
#include "core/server_clock.h"
#include "data/client/game_server_client.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/master/master_world_map_token.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"
#include "features/modes/arena/enter_arena_popup.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/framework/screen.h"
#include "ui/widgets/decks/battle_setting_selector.h"

namespace {

// The label is optional in the scene, so both callers can pass it unchecked.
void ShowComfort(const Handle<Label>& label, const UserInfo& user) {
  if (label) BattleSettingSelector::UpdateComfortLevel(label, static_cast<float>(user.ComfortLevel));
}

}  // namespace

// ---- The legend arena ----

void EnterLegendArenaPopup::Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) {
  GameModMenu::Init(player, record, locked);
  ShowComfort(comfortLevel, *user);
  UpdateUI();
}

void EnterLegendArenaPopup::UpdateUI() {
  legendTicketCount->SetText(Format("{0} / {1}", user->LegendArenaTicket, MasterTable::Const()->MaxLegendArenaTicket));
}

void EnterLegendArenaPopup::OnEnterLegendArena() { StartLegendArena(); }

void EnterLegendArenaPopup::StartLegendArena() {
  // The start call goes out only after the ticket has been accepted; a shortage ends here.
  if (UseLegendArenaTicket(this, *user)) SendLegendArenaStartPacket();
}

void EnterLegendArenaPopup::SendLegendArenaStartPacket() { StartLegendArenaRun(this, *user); }

void EnterLegendArenaPopup::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  GameModMenu::OnMessage(sender, msg, param);
  const std::string senderName = sender ? sender->GetName() : "";
  switch (msg) {
    using enum EPopupMsg;
    case UserInfoUpdated: ShowComfort(comfortLevel, *user); break;
    case Opened:
      // Hidden rather than closed, so that the entry is still there to receive Retry or
      // GoToWorldMap from the run.
      if (senderName == "Battle2") SetActive(false);
      break;
    case Closed:
      // The figures are refreshed, but the entry stays hidden: only a retry with a ticket left
      // shows it again.
      if (senderName == "Battle2" && !sceneClosed) UpdateUI();
      break;
    case Retry:
      // Another run while a ticket is left; else back to the arena's own entry.
      if (user->LegendArenaTicket >= 1) {
        SetActive(true);
        UpdateUI();
      } else {
        Close();
        SendToFather(SelectWorldMapToken, {"Arena"});
      }
      break;
    case GoToWorldMap: Close(); break;
    default: break;
  }
}

// ---- The seasonal arena ----

void EnterChocoArenaPopup::OnCreate() {
  GameModMenu::OnCreate();
  enterButton->SetActive(true);
  blocker->SetActive(false);
}

void EnterChocoArenaPopup::Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) {
  GameModMenu::Init(player, record, locked);
  // Without a token record the ID becomes -1, and the keys below then end in -1.
  const int id = gameMod ? gameMod->ID : -1;
  const auto show = [id](const Handle<Label>& label, const std::string& prefix) {
    if (!label) return;
    const std::string text = ClientUtil::GetLocalStr(prefix + ToText(id), true);
    // A token with no text of its own leaves the label with the wording it already has.
    if (!text.empty()) label->SetText(text);
  };
  show(infoTitle, "POPUP_CHOCO_ARENA_ENTER_INFO_TITLE_");
  show(infoSub, "POPUP_CHOCO_ARENA_ENTER_INFO_SUB_");
  RestartRoutine(UpdateButton(), "UpdateButton");
}

Routine EnterChocoArenaPopup::UpdateButton() {
  while (true) {
    const DateTime now = Util::GetServerTime();
    // Counts down to the next server midnight: at 22:58:30 the label gets 01:01:30.
    const TimeSpan left = now.Date() + TimeSpan::FromDays(1) - now;
    if (resetTime && left.TotalSeconds() > 0) {
      resetTime->SetText(FormatLocal("POPUP_ARENA_RESET_TIME",
                                     Format("{0:D2}:{1:D2}:{2:D2}", left.Hours(), left.Minutes(), left.Seconds())));
    }
    co_await Seconds(1);
  }
}

void EnterChocoArenaPopup::StartNormalChoco() {
  GameServerClient::Instance().CallCloudFunc(
      "NormalChocoStart", [](bool, Dict&) {},
      {{"ChapterID", gameMod ? gameMod->ID : -1}, {"MasterTableStamp", MasterTable::Instance().TimeStamp}});
}
