/*
 * Stores the typed text's search form before telling listeners, so they can filter with IsSearched
 * at once.
 */
#include "ui/framework/parts/search_input_field.h"

#include "core/text_util.h"
#include "platform/widgets/controls.h"

void SearchInputField::OnCreate() { clearInputButton->SetActive(false); }

void SearchInputField::OnChange() {
  searchText = Util::ToForSearchString(input->GetText());
  clearInputButton->SetActive(!input->GetText().empty());
  onChange();
}

void SearchInputField::ClearSearchTxt() {
  input->SetText("", false);
  input->SetFocused(false);
  // Brings the stored form, the button and the listeners up to the emptied field.
  OnChange();
}

bool SearchInputField::IsSearched(std::string_view candidate) const {
  return searchText.empty() || candidate.find(searchText) != std::string_view::npos;
}
