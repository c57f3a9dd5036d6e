#pragma once

#include "features/modes/stages/stage_entry.h"

class EventGrid;
class Label;
class OutpostBuffViewer;
class Sprite;
struct GameMaster;
struct MasterOutpostDungeon;

// "OutpostReady": the entry screen of one dungeon of a chapter. It shows what awaits, takes a deck, checks what
// stands in the way and starts the battle. The result's messages pass up through it to the chapter menu.
class OutpostReady : public StageEntry {
 public:
  Handle<Label> enterPrice;
  Handle<Label> dungeonEventLabel;
  Handle<Node> outpostDifficulty;
  Handle<OutpostBuffViewer> buffViewer;
  Handle<EventGrid> eventGrid;  // moves down while the buffs show
  Handle<Node> boosterBtn;
  Handle<Sprite> adIcon;
  Handle<Label> boosterEnterPrice;

  Ref<MasterOutpostDungeon> dungeon;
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

 protected:
  void OnCreate() override;
  // A cleared dungeon or chapter closes it as well, for the chapter menu to show.
  bool ClosesOn(EPopupMsg msg) const override;

 private:
  // The order of the checks: each full store asks before the next.
  void CheckStores(bool booster, int from);
};
