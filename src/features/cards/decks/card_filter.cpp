/*
 * Keeps one chosen value for each row of toggles, with -1 for any, and after a click redraws that
 * row before it reports all three values together to the one listener.
 */
#include "features/cards/decks/card_filter.h"

#include "ui/framework/display/switches.h"

void CardFilter::OnEnable() {
  tierIndex = atbIndex = jobIndex = -1;
  for (const auto* row : {&tierBtnList, &atbBtnList, &jobBtnList}) UpdateToggleBtns(*row, -1);
}

void CardFilter::Init(Changed onChanged) {
  onFilterChanged = std::move(onChanged);
  if (onFilterChanged) onFilterChanged(tierIndex, atbIndex, jobIndex);
}

void CardFilter::UpdateToggleBtns(const List<Handle<ToggleBtnBase>>& toggles, int targetIndex) {
  // The first toggle stands for any, so each value lights the toggle one further on: -1 lights
  // toggle 0, and 2 lights toggle 3.
  for (int k = 0; k < toggles.Count(); ++k) toggles[k]->OnClicked(k == targetIndex + 1);
}

void CardFilter::Clicked(int& rowIndex, const List<Handle<ToggleBtnBase>>& toggles, int index) {
  rowIndex = index != -1 && index == rowIndex ? -1 : index;
  UpdateToggleBtns(toggles, rowIndex);
  if (onFilterChanged) onFilterChanged(tierIndex, atbIndex, jobIndex);
}

void CardFilter::OnTierClicked(int index) { Clicked(tierIndex, tierBtnList, index); }
void CardFilter::OnAtbClicked(int index) { Clicked(atbIndex, atbBtnList, index); }
void CardFilter::OnJobClicked(int index) { Clicked(jobIndex, jobBtnList, index); }
