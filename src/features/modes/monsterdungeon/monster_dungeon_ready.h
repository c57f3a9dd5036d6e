#pragma once

#include "ui/framework/scene_popup_controller.h"

class BattleSettingSelector;
class DungeonPreviewPanel;
class DungeonSkipMenu;
class FriendSelector;
class Label;
class Sprite;
struct MasterMonsterDungeonDungeon;
struct UserBase;
struct UserInfo;

// "MonsterDungeonReady": the entry screen of one battle of a monster dungeon. It shows what awaits, takes a deck and
// a helper, offers the booster and the skip once the battle holds three stars, and starts it. The result's messages
// pass up through it to the dungeon's map.
class MonsterDungeonReady : public ScenePopupController {
 public:
  Handle<Label> enterPrice;
  Handle<BattleSettingSelector> battleSettingSelector;
  Handle<FriendSelector> friendSelector;
  Handle<DungeonPreviewPanel> dungeonPreviewPanel;
  Handle<DungeonSkipMenu> skipMenu;
  Handle<Node> skipButton;  // [optional] shown with the skip panel, which it opens
  Handle<Node> boosterBtn;
  Handle<Sprite> adIcon;
  Handle<Label> boosterEnterPrice;

  Ref<UserInfo> user;
  Ref<MasterMonsterDungeonDungeon> dungeon;
  Ref<UserBase> lastSelectedFriend;

  using ScenePopupController::Open;
  void Open(const Ref<UserInfo>& player, const Ref<MasterMonsterDungeonDungeon>& battle);

  void OnGameStart() { OnGameStart_(false); }
  void OnGameStartX2() { OnGameStart_(true); }
  void OnGameStart_(bool booster);
  void StartMonsterDungeon(bool booster);
  void SendBattleStartPacket(bool booster);

  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  void ReqClose() override;

 private:
  void SendBattle(bool booster);

 protected:
  bool CoveredBy(const std::string& sceneName) override;
};
