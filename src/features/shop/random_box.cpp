/*
 * Lists the possible contents of a random box in a pop-up, one list row per master row. Open loads
 * the scene and then calls Init, which hands the sorted result of RowsOf to the list; each row
 * tints its frame by its chance.
 */
#include "features/shop/random_box.h"

#include "data/master/gacha_table.h"
#include "data/master/master_table.h"
#include "platform/widgets/scroll_view.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/screen.h"

// Apply repaints the frame, so its own colour is read beforehand; a later reading could take a
// rare tint for the normal one.
void UIListItemRandomBox::OnCreate() { normalColor = frame->GetColor(); }

Color UIListItemRandomBox::FrameColor(float chance, Color normal, Color low, Color lower) {
  // For example, 0.01 keeps the normal colour, 0.005 gets `low` and 0.004 gets `lower`.
  if (chance >= 0.01f) return normal;
  return chance >= 0.005f ? low : lower;
}

void UIListItemRandomBox::Apply(const Ref<MasterRandomBox>& row) {
  UIListItem::Apply(row);
  itemBox->SetBox(row->Reward);
  if (chanceLabel) chanceLabel->SetText(Format("{0:0.###%}", row->Chance));
  frame->SetColor(FrameColor(row->Chance, normalColor, lowChanceColor, lowerChanceColor));
}

List<Ref<MasterRandomBox>> RandomBoxInfoPopup::RowsOf(int boxID) {
  List<Ref<MasterRandomBox>> rows = MasterTable::Instance().MasterRandomBox.Where(
      [boxID](const Ref<MasterRandomBox>& row) { return row->BoxID == boxID; });
  rows.Sort([](const Ref<MasterRandomBox>& a, const Ref<MasterRandomBox>& b) { return a->Chance < b->Chance; });
  return rows;
}

void RandomBoxInfoPopup::Init(int boxID) {
  rewardList->Apply(RowsOf(boxID), {}, this);
  scrollView->ResetPosition();
  boxTitle->SetText(MasterRandomBox::GetBoxName(boxID));
}

void RandomBoxInfoPopup::Open(int boxID, const Handle<ScenePopupController>& screen) {
  ClientUtil::LoadScene<RandomBoxInfoPopup>(
      "RandomBoxInfoPopup", [boxID](Handle<RandomBoxInfoPopup> popup) { popup->Init(boxID); }, screen);
}
