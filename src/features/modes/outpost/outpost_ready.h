#pragma once

#include "ui/framework/scene_popup_controller.h"

class BattleSettingSelector;
class DungeonPreviewPanel;
class DungeonSkipMenu;
class EventGrid;
class FriendSelector;
class Label;
class OutpostBuffViewer;
class Sprite;
struct GameMaster;
struct MasterOutpostDungeon;
struct UserBase;
struct UserInfo;

// "OutpostReady": the entry screen of one dungeon of a chapter. It shows what awaits, takes a deck, checks what
// stands in the way and starts the battle. The result's messages pass up through it to the chapter menu.
class OutpostReady : public ScenePopupController {
 public:
  Handle<Label> enterPrice;
  Handle<Label> dungeonEventLabel;
  Handle<BattleSettingSelector> battleSettingSelector;
  Handle<FriendSelector> friendSelector;
  Handle<DungeonPreviewPanel> dungeonPreviewPanel;
  Handle<Node> outpostDifficulty;
  Handle<DungeonSkipMenu> skipMenu;
  Handle<Node> skipButton;  // [optional] shown with the skip panel, which it opens
  Handle<OutpostBuffViewer> buffViewer;
  Handle<EventGrid> eventGrid;  // moves down while the buffs show
  Handle<Node> boosterBtn;
  Handle<Sprite> adIcon;
  Handle<Label> boosterEnterPrice;

  Ref<UserInfo> user;
  Ref<MasterOutpostDungeon> dungeon;
  Ref<UserBase> lastSelectedFriend;  // whose card the last battle borrowed
  Vec3 oriEventGridPosition;
  Ref<GameMaster> startedBattle;  // the engine of the last start, for the battle screen

  using ScenePopupController::Open;
  void Open(const Ref<UserInfo>& player, const Ref<MasterOutpostDungeon>& row);
  void UpdateUI();

  int GetDungeonStamina() const;
  static int GetDungeonStamina(int dungeonID, int hardLevel);
  bool CheckDarkPiece() const;

  void OnGameStart() { OnGameStart_(false); }
  void OnGameStartX2() { OnGameStart_(true); }
  void OnGameStart_(bool booster);
  void StartOutpost(bool booster);
  void SendBattle(bool booster);
  void SendBattleStartPacket(bool booster);

  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  void ReqClose() override;

 protected:
  void OnCreate() override;

 private:
  // The order of the checks: each full store asks before the next.
  void CheckStores(bool booster, int from);

 protected:
  bool CoveredBy(const std::string& sceneName) override;
};
