#pragma once

#include "base/base.h"
#include "battle/model/battle_seed.h"
#include "platform/scene/component.h"

class EnterRaid;
class Label;
class MainMenu;
class ScenePopupController;
class Widget;
class WorldMap;
struct GameMaster;
struct UserAction;
struct UserInfo;

// The offer, on entering the game, of a battle that the server started and never saw end. Yes rebuilds the battle
// from the server's seed, replays the actions saved on this device, and opens it over its mode's own menu, so that
// leaving it lands in that menu. No gives it up on both sides.
class ResumeBattle : public Component {
 public:
  Handle<Node> ui;  // shown by the hub only while no screen is open over it
  Handle<Widget> widget;
  Handle<Node> blocker;
  Handle<Label> dungeonName;
  Handle<Node> waitBox;
  Handle<MainMenu> mainMenu;
  Ref<ParameterBase> param = New<ParameterBase>();
  Dict dicBattleSeed;  // the reply as it came, for the whole seed record on Yes
  Ref<UserInfo> user;
  std::optional<List<Ref<UserAction>>> userActions;  // none without a usable save

  void Open(const Ref<UserInfo>& player, const Handle<MainMenu>& hub);
  void Close();
  bool IsOpen() const;
  void Yes();
  void No();

  // What the start action is given: the screen that becomes the battle's father.
  using StartAction = std::function<void(Handle<ScenePopupController> father)>;
  // Opens the mode's menu on the hub's behalf and hands the innermost screen it opened to `start`.
  static Routine OpenMenu(Handle<ResumeBattle> self, Ref<ParameterBase> seed, StartAction start);
  // The starting engine of a seed record, by the mode: the start state and a deep copy of it to play.
  static Ref<GameMaster> MakeEngine(const std::string& mod, const Dict& seed);

 private:
  void OnSeed(const Value& reply);
  void OnSeedFailed(const std::string& message);
  void ShowOffer();
  std::string OfferedName() const;  // the battle's name on one line
  void ContinueRaid(const Handle<EnterRaid>& raids, const StartAction& start);
  void ContinueRank(const Handle<ScenePopupController>& menu, int modID, const StartAction& start);
  void StartBattle(Handle<ScenePopupController> father);
  void OpenBattleOver(const Handle<ScenePopupController>& father, const Ref<GameMaster>& engine, bool loaded);
  static Routine OpenModeMenu(Handle<ResumeBattle> self, Handle<WorldMap> map, Ref<ParameterBase> seed,
                              StartAction start);
};
