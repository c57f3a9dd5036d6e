#pragma once

#include "app/world_map/game_mod_menu.h"

class Button;
class Label;

// The legend arena's own entry: the tickets held and the way into a legend run, one ticket a run.
class EnterLegendArenaPopup : public GameModMenu {
 public:
  Handle<Label> legendTicketCount;
  Handle<Label> comfortLevel;  // [optional]

  void Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) override;
  void UpdateUI();
  void OnEnterLegendArena();  // its enter button
  void StartLegendArena();
  void SendLegendArenaStartPacket();

  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
};

// The entry of a seasonal arena: its texts by the token, the time to the day's reset, and a start that the server
// hears of. No battle follows from it.
class EnterChocoArenaPopup : public GameModMenu {
 public:
  Handle<Label> infoTitle;        // [optional]
  Handle<Label> infoSub;          // [optional]
  Handle<Label> resetTime;        // [optional]
  Handle<Label> buttonTimeLabel;  // [optional]
  Handle<Button> enterButton;
  Handle<Node> blocker;

  void Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) override;
  Routine UpdateButton();
  void StartNormalChoco();
  void StartChristMasEventDungeon() { StartNormalChoco(); }
  void StartSnowManEventDungeon() { StartNormalChoco(); }

 protected:
  void OnCreate() override;
};
