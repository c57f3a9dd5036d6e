/*
 * Passes a screen's father the messages that hide or show the home table's parts. No state is
 * kept, so a repeated call sends them again.
 */
#include "features/cards/home_table_cover.h"

#include "ui/framework/scene_popup_controller.h"

void CoverHomeTable(ScenePopupController& screen) {
  screen.SendToFather(EPopupMsg::ShowGachaBroadcaster, {false});
  screen.SendToFather(EPopupMsg::ShowMyHomeUI, {false});
  screen.SendToFather(EPopupMsg::SetLeftSideButtonSimpleMode, {true});
}

void UncoverHomeTable(ScenePopupController& screen) {
  screen.SendToFather(EPopupMsg::ShowGachaBroadcaster, {true});
  screen.SendToFather(EPopupMsg::ShowMyHomeUI, {true});
}
