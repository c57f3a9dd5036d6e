// Short texts over the battle, shown by the hub's toast.
#include "battle/model/game_message.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/scene/routine_rows.h"
#include "core/local_text.h"

namespace {

Routine ShowToast(GameView& screen, Ref<GameMessage> message) {
  // Two parameters only: the toast keeps the hub's own duration.
  screen.SendToFather(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr(ToText(message->Get("Message"))), 250.0f});
  co_return;
}

const RoutineRows rows{
    {MessageType::ShowToast, &GameView::Play<&ShowToast>},
};

}  // namespace
