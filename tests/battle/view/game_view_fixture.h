#pragma once

#include "battle/engine/game_master.h"
#include "battle/model/game_message.h"
#include "battle/view/scene/game_view.h"
#include "ui/screen_fixture.h"

struct InGamePopupBox;

// The battle screen on a real engine: a new player's first campaign battle, opened in the scene "Battle2" over the
// stand-in hub, started with "GameStart" as a mode screen starts it. The clock only moves when a test moves it.
//
//   TEST_F(GameViewTest, AnAttackPlaysOut) {
//     Act("Attack", 1);          // as the input controller sends it, played to the end of its tree
//     ExpectBoardMatchesEngine();
//   }
//
// Whatever a test does, at its end the battle must equal one replayed from its log with no screen.
class GameViewTest : public ScreenTest {
 protected:
  // `dungeon` is a row of MasterOutpostDungeon, `seed` the battle's.
  explicit GameViewTest(int dungeon = 7, int seed = 5) : GameViewTest(dungeon, seed, nullptr) {}
  // `deal` changes the battle as it is dealt, before the screen opens: rules of its own, say.
  GameViewTest(int dungeon, int seed, const std::function<void(const Ref<BattleSnapShot>& dealt)>& deal);
  // The battle that `start` hands over, from a server, say, before its first action.
  explicit GameViewTest(const std::function<Ref<GameMaster>()>& start);
  ~GameViewTest() override;

 public:
  // The first campaign battle as the local server starts it ("OutpostStart"), for the constructor above. Public, so
  // that a fixture derived from this one can hand it over while it is itself still being made.
  Ref<GameMaster> StartCampaignOnServer();

 protected:
  // Steps the clock until no tree is playing and none waits, or until `limit` seconds; false if it is still busy.
  // After each tree that ends, also one that plays within a single step, `afterTree` runs: by default
  // ExpectReplayAgrees, and ExpectBoardMatchesEngine if `checkEachTree`.
  bool PlayOut(float limit = 60);
  // A user action as the input controller hands it on, and its answer played out.
  void Act(const std::string& verb, int param1 = 0, int param2 = 0);
  // Plays a tree that no action made, as the screens that play one directly do.
  void PlayDirectly(const Ref<GameMessage>& tree);
  // Plays an "OpenPopup" of a box of that id and type, and gives the box.
  Ref<InGamePopupBox> OpenPopupBox(int id, const std::string& type);
  bool IsIdle() const { return !view->waitingForProcess && view->singlePlayMsgQueue.Empty(); }

  // What the screen shows against what the engine holds: a view for every card, and for every monster in play, and
  // the player's hit points. Each difference fails the test, with the number of the tree in the message.
  void ExpectBoardMatchesEngine();
  // The live state against a replay of its action log on the starting state.
  void ExpectReplayAgrees();

  Ref<GameMaster> master;
  void OpenOn(const Ref<GameMaster>& battle);
  Handle<GameView> view;
  bool checkEachTree = false;  // the board's own views are being built; tests that need them switch this on
  int treesPlayed = 0;
  std::function<void()> afterTree;
};
