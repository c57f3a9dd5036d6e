/*
 * Turns typed text or a picked row into a result: two boxes that disable their OK button while the
 * text is blank, and a list of languages. One box sends its text to its father as a message, the
 * other gives it to a callback and then asks to close. The list makes its rows once and sets their
 * look again at each enabling, by the language that each row's node has as its name.
 */
#include "ui/framework/boxes/input_boxes.h"

#include "platform/device/preferences.h"
#include "ui/framework/screen.h"

void TextInputPopup::OnChange() { okBtn->SetInteractable(!Text::Trim(nameInput->GetText()).empty()); }

// The text goes out as typed: " ab " passes the button's test by its trimmed form but is sent with
// its spaces.
void TextInputPopup::OnSummit() { SendToFather(EPopupMsg::TextInput, {nameInput->GetText()}); }

void InputStringPopup::Open(const PopupListener& listener, std::function<void(std::string)> onSubmit) {
  _onSubmit = std::move(onSubmit);
  inputBox->SetText("");
  // Sets the button for the emptied text, so that it doesn't keep the state of the last opening.
  OnChange();
  Open(listener);
}

void InputStringPopup::OnChange() { okBtn->SetInteractable(!Text::Trim(inputBox->GetText()).empty()); }

void InputStringPopup::OnSubmit() {
  const std::string text = Text::Trim(inputBox->GetText());
  if (text.empty()) return;
  // Calls a copy, so that a callback which opens this box again, and so replaces _onSubmit,
  // doesn't destroy the function that is still running.
  if (const auto submit = _onSubmit) submit(text);
  ReqClose();
}

void SelectLanguage::OnCreate() {
  constexpr float kHeightAroundRows = 144;  // the room above the rows and the close button below them

  rowTemplate->SetActive(false);
  for (const std::string& language : Localization::KnownLanguages()) {
    const Handle<Button> row = Instantiate(rowTemplate, grid);
    row->GetNode()->SetName(language);
    row->onClick.Add(BindWeak(&SelectLanguage::OnLanguage, language));
    // The template was switched off above, so its copy is switched on explicitly.
    row->SetActive(true);
    created.Add(row);
  }
  grid->Reposition();
  // Fits the board to its rows: with cells 50 high, four languages give 144 + 200 = 344.
  board->SetHeight(std::trunc(kHeightAroundRows + grid->cellHeight * created.Count()));
}

void SelectLanguage::OnEnable() {
  PopupController::OnEnable();
  // Done at each enabling and not in OnCreate, because OnLanguage changes which row is the current
  // one while the rows live on.
  for (const Handle<Button>& row : created) {
    const std::string& language = row->GetNode()->Name();
    const bool current = language == Localization::Language();
    const std::string name = ClientUtil::GetLocalStr(language);
    row->SetInteractable(!current);
    row->Face()->gray = false;  // the present language is green, not grey
    row->GetInChildren<Label>()->SetText(current ? Format("[2AF023]{0}[-]", name) : name);
    row->GetNode()->Find("Selected")->SetActive(current);
  }
}

void SelectLanguage::OnLanguage(const std::string& language) {
  Localization::SetLanguage(language);
  // Stores the choice under "Language" beside the switch itself, which SetLanguage has made by
  // now.
  Preferences::SetString("Language", language);
  Close();
}
