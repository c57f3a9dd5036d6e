// The myth enchant's feed places: a rune dragged or tapped in, shown, and taken out again.

#include "battle/model/card_info.h"
#include "data/master/master_rune.h"
#include "data/master/master_table.h"
#include "data/player/noti_data.h"
#include "data/player/owned_items.h"
#include "features/cards/myth/myth_card_menu.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/screen.h"

using ClientUtil::GetLocalStr;

void MythEnchantSlot::ShowEmpty() {
  stone->GetNode()->SetActive(false);
  rune->GetNode()->SetActive(false);
  if (runeName) runeName->GetNode()->SetActive(false);
}

// Doubles as the reset. While slotPos is still about zero, the slot's present position is recorded
// as its home; later calls move the slot back to that home, undoing any shift in between. A slot
// whose home is the origin records its position anew on each call.
void MythEnchantSlot::Init() {
  selectedItem = {};
  ShowEmpty();
  GetNode()->SetActive(true);
  if (slotPos.Length() < 1e-5f) {
    slotPos = GetNode()->LocalPosition();
  } else {
    GetNode()->SetLocalPosition(slotPos);
  }
}

// Every effect goes through here so that createdEffs knows it and OnDisable can destroy it.
// OnDisable tests each handle first, since an effect may be gone by then.
void MythEnchantSlot::MakeEff(const Handle<Node>& templ) {
  const Handle<Node> made = Instantiate(templ, GetNode());
  ClientUtil::InitTransform(made);
  made->SetActive(true);
  createdEffs.Add(made);
}

void MythEnchantSlot::ShowEnchantEff() { MakeEff(enchantEff); }

void MythEnchantSlot::OnDisable() {
  for (const Handle<Node>& made : createdEffs) {
    if (made) Destroy(made);
  }
  createdEffs.Clear();
}

Ref<RuneInfo> MythEnchantSlot::Rune() const { return selectedItem ? selectedItem->GetData() : nullptr; }

void MythEnchantSlot::SetRune(const Ref<RuneInfo>& info) {
  if (!info) return ShowEmpty();
  const Ref<MasterRune> master = info->GetMasterRune();
  ClientUtil::SetTexture(stone, "MasteryAtlas", master->StoneImg());
  ClientUtil::SetTexture(rune, "MasteryAtlas", master->Img);
  stone->GetNode()->SetActive(true);
  rune->GetNode()->SetActive(true);
  if (runeName) {
    runeName->SetText(master->GetName());
    runeName->GetNode()->SetActive(true);
  }
}

bool MythEnchantSlot::OnRuneDrop(const Handle<UIListItemDragRune>& row, bool updateMenuUI) {
  if (!row || !row->GetData()) return false;
  // Undoes the hover before anything is decided: the slot shows its own selection again and the
  // drag target comes back, so the refusals below leave the slot as it was.
  OnRuneLeave(*row);
  const std::string id = row->GetData()->objectId;
  // The search includes this slot, so dropping the rune that it already holds is refused too.
  if (menu->slots.Any([&](const auto& slot) { return slot->Rune() && slot->Rune()->objectId == id; })) return false;
  if (menu->IsFullExp()) {
    menu->cardMenu->Send(EPopupMsg::RequireToastMsg, {GetLocalStr("MYTH_CARD_FULL_EXP")});
    return false;
  }
  if (selectedItem) selectedItem->UpdateChecked(false);
  selectedItem = row;
  SetRune(row->GetData());
  if (updateMenuUI) {
    menu->ShowAddExp(row->GetData()->GetMasterRune()->Exp);
    menu->UpdateUI();
  }
  row->UpdateChecked(true);
  MakeEff(selectEff);
  return true;
}

bool MythEnchantSlot::OnRuneDrop(IDraggedRune& row) {
  auto* dragged = dynamic_cast<UIListItemDragRune*>(&row);
  return dragged && OnRuneDrop(Handle<UIListItemDragRune>(dragged), true);
}

// A preview only: the pictures change while selectedItem stays as it is, which is what lets
// OnRuneLeave restore the slot from Rune().
void MythEnchantSlot::OnRuneHover(IDraggedRune& row) {
  SetRune(row.DraggedRune());
  if (const Handle<Node> target = row.DragTarget()) target->SetActive(false);
}

void MythEnchantSlot::OnRuneLeave(IDraggedRune& row) {
  SetRune(Rune());
  if (const Handle<Node> target = row.DragTarget()) target->SetActive(true);
}

void MythEnchantSlot::OnClick() {
  if (!selectedItem) return;
  // Read before the selection is cleared, because the same amount is handed to ShowAddExp as a
  // negative once the slot is empty.
  const int exp = selectedItem->GetData()->GetMasterRune()->Exp;
  selectedItem->UpdateChecked(false);
  selectedItem = {};
  ShowEmpty();
  menu->ShowAddExp(-exp);
  menu->UpdateUI();
  if (unselectSound) SoundManager::Instance()->PlaySfx(unselectSound);
}
