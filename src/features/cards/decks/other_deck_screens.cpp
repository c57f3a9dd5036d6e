#include "battle/model/battle_seed.h"
#include "data/player/battle_setting.h"
#include "data/player/battle_setting_packet.h"
#include "data/player/refusal_text.h"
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
  Send(EPopupMsg::CopyBattleSettingOther,
       {Ref<Object>(BattleSettingPacket::FromDeck(*seed->userInfo, *seed->battleSetting))});
  Toast(GetLocalStr("TOAST_BATTLESETTING_COPIED"));
}

void DeckNameWindow::Apply(const Ref<UserInfo>& player, int index) {
  user = player;
  battleSettingIndex = index;
  inputBox->SetText(user->BattleSetting[index]->CardDeckName, false);
  OnChange();
}

void DeckNameWindow::OnChange() {
  okBtn->SetInteractable(Text::Trim(inputBox->GetText()) != user->BattleSetting[battleSettingIndex]->CardDeckName);
}

void DeckNameWindow::OnSummit() {
  if (!okBtn->IsInteractable()) return;
  const std::string name = Text::Trim(inputBox->GetText());
  for (const char invalid : INVALID_CHARS) {
    if (name.find(invalid) != std::string::npos) return Toast(GetLocalStr("TOAST_INVALID_NICKNAME"));
  }
  const int index = battleSettingIndex;
  user->CallCloudFunction("SaveCardDeckName", {{"CardDeckName", name}, {"BattleSettingIndex", index}},
                          Bind([this, index, name](const CloudResult& result) {
                            if (result.failed) return Toast(RefusalText(result));
                            user->BattleSetting[index]->CardDeckName = name;
                            Send(EPopupMsg::DeckName, {index, name});
                            Close();
                          }));
}
