/*
 * Small ready-made rows: each Apply passes the item to the base row, then sets up its own widgets.
 * A tab must be applied before OnClick, which compares against the index that Apply gave its
 * button.
 */
#include "ui/framework/lists/stock_rows.h"

#include "core/local_text.h"
#include "ui/framework/display/switches.h"
#include "ui/framework/rewards/item_box.h"

void UIListItemEmptyItem::Apply(const Value& item) {
  UIListItem::Apply(item);
  SetActive(false);
}

void UIListItemLabelList::Apply(const List<std::string>& texts) {
  UIListItem::Apply(texts);
  // The shorter list decides: surplus texts are dropped, and surplus labels keep what they showed.
  for (int i = 0; i < std::min(texts.Count(), labelList.Count()); ++i) labelList[i]->SetText(texts[i]);
}

void UIListItemReward::Apply(const Ref<GeneralReward>& reward) {
  UIListItem::Apply(reward);
  itemBox->SetBox(reward);
}

void UIListItemReward::SetTitle(const std::string& text) {
  if (title) title->SetText(text);
}

void UIListItemReward::Acquired(bool acquired) { itemBox->Acquired(acquired); }

void UIListItemToggleBtn::Apply(const int& index) {
  UIListItem::Apply(index);
  btn->Idx = index;
  // Hidden until SetHighlightReward, so a row applied again does not keep its former highlight.
  if (highlightRewrad) highlightRewrad->SetActive(false);
}

void UIListItemToggleBtn::SetTabLabel(const std::string& key) {
  btn->SetLabelText(ClientUtil::GetLocalStr(key, false, data + 1));
}

void UIListItemToggleBtn::SetHighlightReward(const Ref<GeneralReward>& reward) {
  if (!highlightRewrad) return;
  highlightRewrad->SetActive(true);
  highlightRewrad->SetBox(reward);
}

void UIListItemToggleBtn::SetHighlightReward(const std::string& productType, int productValue) {
  if (!highlightRewrad) return;
  highlightRewrad->SetActive(true);
  highlightRewrad->SetBox(productType, productValue, -1);
}

// Given the same selected index, say 2, the tab with index 2 passes true and the others false.
void UIListItemToggleBtn::OnClick(int selectedIndex) { btn->OnClicked(selectedIndex == btn->Idx); }
