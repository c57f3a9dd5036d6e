/*
 * Turns the answer to a draw into the cards a reveal shows, or, when the draw is refused, closes
 * the reveal and passes the refusal text on.
 */
#include "features/gacha/draw_answer.h"

#include "battle/model/card_info.h"
#include "data/client/game_server_client.h"
#include "data/player/refusal_text.h"
#include "features/gacha/gacha_card.h"
#include "ui/framework/screen.h"
#include "ui/widgets/optional_widgets.h"

namespace DrawAnswer {

List<Value> ListAt(const Dict& reply, const char* key) {
  const Value list = reply.GetOr(key);
  return list.IsList() ? list.AsList() : List<Value>{};
}

List<Ref<GachaCardInfo>> DrawnCards(const Ref<UserInfo>& player, const Dict& reply) {
  const List<Value> reasons = ListAt(reply, "Reason");
  const List<Ref<CardInfo>> drawn = GameServerClient::ConvertObjListToClassList<CardInfo>(ListAt(reply, "Cards"));
  List<Ref<GachaCardInfo>> cards;
  for (int i = 0; i < drawn.Count(); ++i) {
    drawn[i]->UpdateBasicInfo(0, false);
    const auto one = New<GachaCardInfo>();
    one->ci = drawn[i];
    one->user = player;
    // Reasons pair with cards by position. Where their list is shorter the text stays empty, so
    // with 10 cards and 8 reasons the last two get none.
    one->reason = i < reasons.Count() ? reasons[i].ToString() : "";
    cards.Add(one);
  }
  return cards;
}

void CloseRefused(ScenePopupController& screen, const Handle<ScenePopupController>& reveal,
                  const Handle<Node>& closeGroup, const CloudResult& result) {
  ShowIfBound(closeGroup, true);
  reveal->Close();
  // The messages go through `screen`, not through the reveal, which has just been told to close.
  screen.SendToFather(EPopupMsg::RequireToastMsg, {RefusalText(result)});
  screen.SendToFather(EPopupMsg::EmersiveOff);
}

}  // namespace DrawAnswer
