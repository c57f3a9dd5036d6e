#include "ui/framework/lists/pop_list_closing.h"

#include "ui/framework/lists/centered_lists.h"
#include "ui/framework/screen.h"

bool CloseAfterRowsReturn(ScenePopupController& screen, UIPopList& rows) {
  if (screen.sceneClosed || rows.IsClosing()) return false;
  screen.SendToFather(EPopupMsg::Closed);
  screen.SendToFather(EPopupMsg::ShowMyHomeUI, {true});
  const Handle<ScenePopupController> self = &screen;
  const Callback finish = [self] {
    const Ref<ScenePopupController> alive = self.Lock();
    if (!alive) return;
    // Not told twice, but still reached afterwards: a late reply has a wait box to take down.
    const Ref<IPopupMsgListener> opener = std::exchange(alive->father, nullptr);
    alive->ScenePopupController::Close();
    alive->father = opener;
  };
  rows.IsActiveInScene() ? rows.Close(nullptr, finish) : finish();
  return true;
}
