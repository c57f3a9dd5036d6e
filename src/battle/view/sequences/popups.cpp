// Short texts over the battle, shown by the hub's toast.
#include "battle/model/game_message.h"
#include "battle/view/scene/game_view.h"
#include "core/local_text.h"

namespace {

const GameView::RoutineRows rows{
    {MessageType::ShowToast, &GameView::ShowToast},
};

}  // namespace

Routine GameView::ShowToast(Ref<GameMessage> message) {
  // Two parameters only: the toast keeps the hub's own duration.
  SendToFather(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr(ToText(message->Get("Message"))), 250.0f});
  co_return;
}
