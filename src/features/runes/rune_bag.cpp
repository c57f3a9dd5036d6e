/*
 * Sells one more step of rune bag space in two rounds: a yes/no box, then a server call. The price
 * is worked out once, so the box and the payment check use the same figure. A yes puts the wait
 * box up, and the answer takes it down before anything else.
 */
#include "features/runes/rune_bag.h"

#include "data/master/const_value.h"
#include "data/master/master_rune.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/screen.h"

namespace {

constexpr float kToastHeight = 175;

}  // namespace

void OfferRuneBagStep(ScenePopupController& screen, const Ref<UserInfo>& user, bool refuseAtCap, Callback bought) {
  const ConstValue& rules = *MasterTable::Const();
  const int invenSize = user->RuneInvenSize;
  const int addingSize = rules.RuneInvenAddingSize;
  // With a cap of 100 and a step of 10, a bag of 95 is refused, since 105 is over the cap; a bag
  // of 90 may still grow.
  if (refuseAtCap && rules.EquipmentMaxCount < invenSize + addingSize)
    return screen.Toast(ClientUtil::GetLocalStr("LIMIT_RUNE_INVEN_SIZE"));
  const int price = RuneBagExpansionPrice(invenSize);
  ScenePopupController* const owner = &screen;
  const auto answered = [owner, addingSize, bought](const CloudResult& result) {
    owner->SendToFather(EPopupMsg::WaitBoxOff);
    if (!result.Succeeded()) return owner->Toast(RefusalText(result));
    // Checked after the refusal, so a refusal is still told when the screen has closed.
    if (owner->sceneClosed) return;
    if (bought) bought();
    owner->Send(EPopupMsg::RequireToastMsg, {FormatLocal("EXPAND_RUNE_INVEN", addingSize), kToastHeight});
    owner->Send(EPopupMsg::NewUserInfoReceived);
  };
  const auto yes = [owner, user, price, answered] {
    // A false from OnUsing ends it here, before the wait box goes up and the call is sent.
    if (!user->OnUsing("Cash", price, {.listener = owner})) return;
    owner->SendToFather(EPopupMsg::WaitBoxOn);
    // The answer keeps the screen alive so that the wait box always comes down.
    user->CallCloudFunction("ExpandRuneInven", {}, owner->Bind(answered));
  };
  ClientUtil::ShowYesNoPopupBox(FormatLocal("POPUP_RUNE_INVEN_EXPAND", price, addingSize), owner, screen.BindWeak(yes));
}
