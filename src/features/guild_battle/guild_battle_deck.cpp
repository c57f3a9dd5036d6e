// The guild battle's screen: the deck the player registers for the battle, and the copy of it kept on the device.
#include "base/file.h"
#include "core/services/file_saver.h"
#include "data/client/rooms/room_client.h"
#include "data/player/battle_setting_packet.h"
#include "data/player/guild_battle_records.h"
#include "data/player/user_info.h"
#include "features/guild_battle/guild_battle.h"
#include "platform/device/app_folders.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/screen.h"
#include "ui/widgets/decks/battle_setting_selector.h"
#include "ui/widgets/decks/battle_setting_viewer.h"

std::string GuildBattle::DeckCachePath(const std::string& matchId, const std::string& playerId) {
  // Both ids are the server's: each must stay one name within the folder.
  for (const std::string& id : {matchId, playerId}) {
    if (id.empty() || !File::StaysInside(id) || Text::Contains(id, "/")) return "";
  }
  return File::JoinInside(AppFolders::Cache(), "GuildBattle/" + matchId + "_" + playerId + ".bytes");
}

void GuildBattle::ReadDeckCache() {
  const Ref<GuildBattleMatchRecord> match = user->GuildInfo ? user->GuildInfo->GetMatchRecord() : nullptr;
  const std::string path = match ? DeckCachePath(match->objectId, user->objectId) : "";
  if (path.empty() || !File::Exists(path)) return;
  FileSaver::ReadFileAsync(path, BindWeak([this](const Value& code) {
                             if (const Ref<BattleSettingPacket> kept = ReadDeckCode(code)) {
                               selectedBattleSettingPacket = kept;
                             }
                           }));
}

Ref<BattleSettingPacket> GuildBattle::ReadDeckCode(const Value& kept) {
  if (!kept.IsText() || !BattleSettingPacket::IsValidCode(kept.AsText())) return nullptr;
  // A damaged file can hold a line of the code's letters that the validator passes and the reader refuses.
  try {
    return BattleSettingPacket::FromCode(kept.AsText());
  } catch (const FormatError& error) {
    Log::Warning("The guild battle's kept deck is not read: {0}", error.what());
    return nullptr;
  }
}

void GuildBattle::WriteDeckCache(int index) {
  if (!user->BattleSetting.HasIndex(index)) return;
  selectedBattleSettingPacket = BattleSettingPacket::FromDeck(*user, *user->BattleSetting[index]);
  const Ref<GuildBattleMatchRecord> match = user->GuildInfo ? user->GuildInfo->GetMatchRecord() : nullptr;
  const std::string path = match ? DeckCachePath(match->objectId, user->objectId) : "";
  if (path.empty()) return;
  try {
    FileSaver::SaveFileAsync(Value(selectedBattleSettingPacket->GetCode()), path);
  } catch (const std::exception& error) {
    Log::Warning("The guild battle's deck is not kept: {0}", error.what());
  }
}

void GuildBattle::OpenDeckSelector() {
  openDeckSelectorRoot->SetActive(false);
  SetDeckSelectorShown(true);
  bsSelector->Open(user, this, BindWeak([this](int index) { RegisterDeck(index); }), CardInfo::StatReviseType::Normal,
                   false, true);
}

void GuildBattle::RegisterDeck(int index) {
  ClientUtil::ShowYesNoPopupBox(ClientUtil::GetLocalStr("GUILD_BATTLE_DECK_SELECT_CONFIRM"), this,
                                BindWeak([this, index] {
                                  if (!room) return;
                                  const Handle<GuildBattle> self = this;
                                  room->Ask("RegisterBattleSettingIndex", index, [self, index] {
                                    const Ref<GuildPlayerState> me = self ? self->Me() : nullptr;
                                    return !me || me->battleSettingIndex == index;
                                  });
                                  SendToFather(EPopupMsg::WaitBoxOn);  // until the room has it
                                  SetDeckSelectorShown(false);
                                  openDeckSelectorRoot->SetActive(false);
                                  selectedDeckBtn->SetActive(true);
                                  WriteDeckCache(index);
                                }));
}

void GuildBattle::ShowSelectedDeck() {
  const Ref<GuildPlayerState> me = Me();
  if (!me || me->battleSettingIndex < 0) return;
  const int index = me->battleSettingIndex;
  const List<int> artifacts = State()->ArtifactIDs;
  // The deck as it was registered, even when its preset has changed since: shown on a copy of the player.
  const Ref<UserInfo> shown = Clone(user);
  if (selectedBattleSettingPacket && shown->BattleSetting.HasIndex(index)) {
    shown->BattleSetting[index] = selectedBattleSettingPacket->toBattleSetting(shown);
  }
  SetDeckSelectorShown(true);
  bsSelector->Open(shown, this, index, CardInfo::StatReviseType::Normal, false, true, artifacts);
}

void GuildBattle::CloseDeckSelector() {
  SetDeckSelectorShown(false);
  const Ref<GuildPlayerState> me = Me();
  if (me && me->battleSettingIndex < 0 && !me->IsGuest) openDeckSelectorRoot->SetActive(true);
}

// While the deck selector is open the hub's back button, brought over the map, closes it; once it has gone the
// screen's own close is back.
void GuildBattle::SetDeckSelectorShown(bool shown) {
  const bool was = deckPanel->IsActive();
  deckPanel->SetActive(shown);
  if (was == shown) return;
  customClose = !shown;
  SendToFather(EPopupMsg::UpdateBackBtn);
  if (shown) {
    SendToFather(EPopupMsg::ShowBackBtnUILayer, {Ref<Object>(this)});
  } else {
    SendToFather(EPopupMsg::HideBackBtnUILayer);
  }
}
