/*
 * Lists the card groups that hold one master card and sizes the board to the rows made for them.
 * Init builds and sorts the rows once, and later card and player messages refresh those rows in
 * place. A claim asked for by a row goes on to the shared ClaimCardGroup, whose closing callback
 * sends NewUserInfoReceived.
 */
#include "features/cards/collection/card_collection.h"

#include "battle/model/card_info.h"
#include "data/master/extra_ability.h"
#include "data/master/master_card.h"
#include "data/master/master_card_skin.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/myth/myth_card_menu.h"
#include "ui/widgets/optional_widgets.h"
// The pop-up of one card's groups, opened from the card menu.

void CardCollectionPopup::OnCreate() {
  ScenePopupController::OnCreate();
  groupTemplate->GetNode()->SetActive(false);
}

void CardCollectionPopup::Init(int masterCardID, const Ref<UserInfo>& player) {
  user = player;
  const float spacing = groupGrid->gap.y;
  const float scale = groupGrid->GetNode()->LocalScale().y;  // the rows stand in the table at its scale
  // One template row less one gap comes off first, then each real row adds its height and a gap.
  // At scale 1, with a gap of 10 and two rows of 100, the board changes by -90 + 220 = 130.
  float height = board->Height() - (groupTemplate->rowWidget->Height() - spacing) * scale;
  const List<Ref<MasterCardGroup>> groups = MasterTable::Instance().MasterCardGroup.Where(
      [&](const auto& group) { return group && group->Cards.Contains(masterCardID); });
  const List<Handle<CardGroupCollectionItem>> rows = MakeGroupRows(groups, groupTemplate, groupGrid, user);
  for (const Handle<CardGroupCollectionItem>& row : rows) height += (spacing + row->rowWidget->Height()) * scale;
  createdCardGroups.AddRange(rows);
  board->SetHeight(std::nearbyint(height));
  SortGroupRows(groupGrid, createdCardGroups);
}

void CardCollectionPopup::ReqCardGroupCollectionReward(const Handle<CardGroupCollectionItem>& row) {
  const Handle<CardCollectionPopup> self = this;
  ClaimCardGroup(this, user, row, [self] {
    if (self) self->Send(EPopupMsg::NewUserInfoReceived);
  });
}

void CardCollectionPopup::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  // The base handler runs first and may close the scene, after which the rows are left alone.
  if (sceneClosed) return;
  if (msg == EPopupMsg::CardInfoUpdated) {
    const auto card = param.GetOr(0).As<Ref<CardInfo>>();
    for (const auto& row : createdCardGroups) row->UpdateCardInfo(card, user);
  } else if (msg == EPopupMsg::UserInfoUpdated) {
    for (const auto& row : createdCardGroups) row->UpdateUserInfo(user);
  }
}
