/*
 * Lists what a character offers and runs the chosen entry. A row passes its press through its
 * listener to NpcFuncSelector::OnClick, which closes the selector and then calls the entry's own
 * action. NpcFuncPopup is a base for screens that report their closing through onClose.
 */
#include "ui/framework/boxes/npc_func.h"

#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"

void UIListItemNpcFunc::Apply(const Ref<NpcFuncInfo>& func) {
  UIListItem::Apply(func);
  icon->SetSprite(func->icon);
  desc->SetText(func->desc);
}

void UIListItemNpcFunc::OnChosen() { listener.As<NpcFuncSelector>()->OnClick(this); }

void NpcFuncSelector::Apply(const List<Ref<NpcFuncInfo>>& funcs, Callback closed, Callback dismissed) {
  onClose = std::move(closed);
  justClose = std::move(dismissed);
  funcList->Apply(funcs, nullptr, this);
}

void NpcFuncSelector::OnClick(const Handle<UIListItemNpcFunc>& row) {
  // Set before Close, which reads it to leave out justClose: a choice runs onClose, then the row's
  // onClick.
  closeBySelect = true;
  Close();
  if (row->data->onClick) row->data->onClick();
}

void NpcFuncSelector::Close() {
  ScenePopupController::Close();
  if (onClose) onClose();
  if (!closeBySelect && justClose) justClose();
}

void NpcFuncPopup::Init(const Ref<UserInfo>& player, Callback closed, const Handle<WorldMapNPC>& character) {
  user = player;
  onClose = std::move(closed);
  npc = character;
  SendToFather(EPopupMsg::SetLeftSideButtonSimpleMode, {true});
}

void NpcFuncPopup::Close() {
  ScenePopupController::Close();
  if (onClose) onClose();
}
