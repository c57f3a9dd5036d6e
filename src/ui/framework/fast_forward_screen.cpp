/*
 * Adds a fast-mode message to the base popup's opening and closing, sent to the father after the
 * base call.
 */
#include "ui/framework/fast_forward_screen.h"

#include "ui/framework/screen.h"

void FastForwardScreen::Open(const PopupListener& listener) {
  ScenePopupController::Open(listener);
  SendToFather(EPopupMsg::FFMode, {true});
}

void FastForwardScreen::Close() {
  ScenePopupController::Close();
  SendToFather(EPopupMsg::FFMode, {false});
}
