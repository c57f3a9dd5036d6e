#pragma once

#include "features/modes/stages/stage_entry.h"

class Label;
class Sprite;
struct MasterMonsterDungeonDungeon;

// "MonsterDungeonReady": the entry screen of one battle of a monster dungeon. It shows what awaits, takes a deck and
// a helper, offers the booster and the skip once the battle holds three stars, and starts it. The result's messages
// pass up through it to the dungeon's map.
class MonsterDungeonReady : public StageEntry {
 public:
  Handle<Label> enterPrice;
  Handle<Node> boosterBtn;
  Handle<Sprite> adIcon;
  Handle<Label> boosterEnterPrice;

  Ref<MasterMonsterDungeonDungeon> dungeon;

  using ScenePopupController::Open;
  void Open(const Ref<UserInfo>& player, const Ref<MasterMonsterDungeonDungeon>& battle);

  void OnGameStart() { OnGameStart_(false); }
  void OnGameStartX2() { OnGameStart_(true); }
  void OnGameStart_(bool booster);
  void StartMonsterDungeon(bool booster);
  void SendBattleStartPacket(bool booster);

 private:
  void SendBattle(bool booster);
};
