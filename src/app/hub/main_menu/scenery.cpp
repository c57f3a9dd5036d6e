/*
 * Passes requests on to the world map, the card table and the home screen, so that callers need
 * not reach for those objects themselves. The map and the table are found through their static
 * instances, and a call made while one is absent does nothing. The deck and home functions go
 * through MainMenu::Instance without a check, so the hub must exist before they are called.
 */
#include "app/hub/main_menu/scenery.h"

#include "app/hub/home/card_texture_bakery.h"
#include "app/hub/home/main_card_table.h"
#include "app/hub/home/my_home_menu_controller.h"
#include "app/hub/main_menu.h"
#include "app/world_map/npcs/world_map_npc.h"
#include "app/world_map/world_map.h"
#include "data/player/user_info.h"

namespace Scenery {

void ShowMap(bool show) {
  if (WorldMap::Instance) WorldMap::Instance->SetActive(show);
}

void TellMap(EPopupMsg msg, const List<Value>& param) {
  if (WorldMap::Instance) WorldMap::Instance->OnMessage(MainMenu::Instance.Lock(), msg, param);
}

void UpdateOutpostGuide() {
  if (WorldMap::Instance) WorldMap::Instance->UpdateOutpostGuide();
}

void UpdateAvatar(const Ref<UserInfo>& user) {
  if (WorldMap::Instance) WorldMap::Instance->UpdateUserCharacter(user);
}

void UpdateQuestPlace(const Ref<UserInfo>& user) {
  if (WorldMap::Instance) WorldMap::Instance->UpdateQuestPlace(user);
}

void UpdateGameModTokens() {
  if (WorldMap::Instance) WorldMap::Instance->UpdateGameModTokens();
}

bool ActivateNPC(const std::string& func) {
  const Handle<WorldMapNPC> npc = WorldMap::Instance ? WorldMap::Instance->GetNPC(func) : nullptr;
  // The answer tells that an NPC was found, not what its function did; without a map it is false
  // as well.
  if (npc) npc->ActivateFunc();
  return static_cast<bool>(npc);
}

void ShowTable(bool show) {
  if (MainCardTable::Instance) MainCardTable::Instance->SetActive(show);
}

void UpdateTableSkin(int skinID) {
  if (MainCardTable::Instance) MainCardTable::Instance->UpdateSkin(skinID);
}

void RecaptureCard(const Ref<CardInfo>& card) {
  if (MainCardTable::Instance) MainCardTable::Instance->cardTextureBakery->CaptureCard(card);
}

int ShownDeckIndex(const UserInfo& user) {
  const Handle<MyHomeMenuController>& home = MainMenu::Instance->myHome;
  // With three decks and a current index of 5, or without a home, this gives 0.
  return home && user.BattleSetting.HasIndex(home->curBattleSettingIndex) ? home->curBattleSettingIndex : 0;
}

// Needs a player with at least one deck, as index 0 comes back for an empty list too.
Ref<BattleSetting> ShownDeck(const UserInfo& user) { return user.BattleSetting[ShownDeckIndex(user)]; }

void OpenHome() {
  if (MainMenu::Instance->myHome) MainMenu::Instance->myHome->Open(MainMenu::Instance);
}

}  // namespace Scenery
