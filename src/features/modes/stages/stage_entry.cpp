/*
 * Routes what the battle, its result and the helper list send to a dungeon's entry screen. A
 * message passes two shared handlers in turn, and either can end its way before the screen's own
 * cases are reached. Closing goes by layers as well.
 */
#include "features/modes/stages/stage_entry.h"

#include "features/modes/mode_entry.h"
#include "features/modes/stages/dungeon_skip_menu.h"
#include "ui/widgets/decks/battle_setting_selector.h"

void StageEntry::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  if (!ModeEntry::Receive<ScenePopupController>(*this, sender, msg, param)) return;
  if (ModeEntry::AnswerHelper(*battleSettingSelector, user, lastSelectedFriend, this, msg, param)) return;
  if (msg == EPopupMsg::UserInfoUpdated) {
    battleSettingSelector->UpdateComfortLevel();
    // The price of the skips stays red or white as the player's stamina and tickets change.
    if (skipMenu->IsShowing()) skipMenu->OnSliderValueChanged();
  } else if (ClosesOn(msg)) {
    Close();
  }
}

void StageEntry::ReqClose() {
  // Each call takes off one layer, so with the skip panel and the details both open the third call
  // closes the screen.
  if (skipMenu->IsShowing()) return skipMenu->HideMenu();
  if (ModeEntry::CloseOpenedDetails(*dungeonPreviewPanel)) return;
  Close();
}

bool StageEntry::ClosesOn(EPopupMsg msg) const {
  return msg == EPopupMsg::GoNext || msg == EPopupMsg::Retry || msg == EPopupMsg::GoToWorldMap;
}

bool StageEntry::CoveredBy(const std::string& sceneName) { return IsFullScreen(sceneName); }
