#pragma once

#include "ui/framework/popup.h"

struct BattleSetting;
struct CardInfo;
struct UserInfo;

// What the hub asks of the things that stand in its scene: the world map, the card table and the home screen.
namespace Scenery {

constexpr Vec3 kFirstMapPosition{0, 1100, 0};

void ShowMap(bool show);
void TellMap(EPopupMsg msg, const List<Value>& param);
void UpdateOutpostGuide();
void UpdateAvatar(const Ref<UserInfo>& user);
void UpdateQuestPlace(const Ref<UserInfo>& user);
void UpdateGameModTokens();
bool ActivateNPC(const std::string& func);  // false when nobody on the map offers that

void ShowTable(bool show);
void UpdateTableSkin(int skinID);
void RecaptureCard(const Ref<CardInfo>& card);

int ShownDeckIndex(const UserInfo& user);
Ref<BattleSetting> ShownDeck(const UserInfo& user);
void OpenHome();

}  // namespace Scenery
