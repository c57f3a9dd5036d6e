/*
 * Shows the deck from a battle seed and sends a copy of it to the listener as a packet, and
 * renames one of the player's own presets. The rename trims the text both when it sets the OK
 * button and when it submits, and the local preset takes the new name only once the server has
 * answered.
 */
#include "battle/model/battle_seed.h"
#include "data/client/game_server_client.h"
#include "data/player/battle_setting.h"
#include "data/player/battle_setting_packet.h"
#include "data/player/user_info.h"
#include "features/cards/decks/deck_screens.h"
#include "ui/framework/screen.h"
#include "ui/widgets/decks/battle_setting_viewer.h"

using ClientUtil::GetLocalStr;

void UserBattleSettingPopup::Apply(const Ref<BattleSeed>& battleSeed) {
  seed = battleSeed;
  bsv->Apply(seed);
}

void UserBattleSettingPopup::OnCopySetting() {
  // Apply must have set the seed by now, since the packet is built from both its player and its
  // deck.
  Send(EPopupMsg::CopyBattleSettingOther,
       {Ref<Object>(BattleSettingPacket::FromDeck(*seed->userInfo, *seed->battleSetting))});
  Toast(GetLocalStr("TOAST_BATTLESETTING_COPIED"));
}

void DeckNameWindow::Apply(const Ref<UserInfo>& player, int index) {
  // The player and index go first, because the change event of the text compares it with this
  // preset's name.
  user = player;
  battleSettingIndex = index;
  inputBox->SetText(user->BattleSetting[index]->CardDeckName);  // its change event sets the OK button
}

void DeckNameWindow::OnChange() {
  // Blanks typed around the old name don't count as a change.
  okBtn->SetInteractable(Text::Trim(inputBox->GetText()) != user->BattleSetting[battleSettingIndex]->CardDeckName);
}

void DeckNameWindow::OnSummit() {
  // The button's state doubles as the test that the name differs, so an unchanged one is not sent.
  if (!okBtn->IsInteractable()) return;
  const std::string name = Text::Trim(inputBox->GetText());
  for (const char invalid : INVALID_CHARS) {
    if (name.find(invalid) != std::string::npos) return Toast(GetLocalStr("TOAST_INVALID_NICKNAME"));
  }
  // Copied so that the request, the renamed preset and the message all use the same index.
  const int index = battleSettingIndex;
  // Whatever the server answers, an answer means the name is kept; a refusal leaves the window open to try again and
  // shows the call's failure text as it came.
  GameServerClient::Instance().CallCloudFunc<bool>("SaveCardDeckName", BindWeak([this, index, name](bool) {
                                                     user->BattleSetting[index]->CardDeckName = name;
                                                     Send(EPopupMsg::DeckName, {index, name});
                                                     Close();
                                                   }),
                                                   BindWeak([this](const std::string& error) { Toast(error); }),
                                                   {{"CardDeckName", name}, {"BattleSettingIndex", index}});
}
