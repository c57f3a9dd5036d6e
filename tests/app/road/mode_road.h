#pragma once

#include "app/live_game.h"
#include "dev/bots.h"
#include "server/store/database.h"

class ChildProcess;

struct GameMaster;
class GameView;
struct UserAction;

// A player who has come some way plays a mode by touch against a real server process. Nothing on the road may be left
// for later.
class ModeRoad : public LiveGameTest {
 protected:
  ModeRoad();

  void Tap(const std::string& target) override;
  void ExpectNoNotYet(const std::string& where);
  static Handle<GameView> Battle();

  // A newcomer's first start, then the first `dungeons` of the campaign cleared with three stars, as play would have
  // left them.
  void StartPastTheCampaign(int dungeons);
  // Opens the map's chapter list and the chapter of that number.
  void OpenChapter(int chapterNumber);
  void WaitForTheCover();
  // A mode's first visit opens its guide over its menu: the page of that mode is shown (and shot), closed by a tap,
  // and the visit is noted on the server.
  void ReadTheGuide(const std::string& mode);
  static bool GuideIsOpen();
  // Drags the bot's moves until the battle ends, or for `moves` moves at most. A lab's offer of artifacts is answered
  // with the first unless `pickArtifacts` is off, when it ends the play; an arena's offer to go on ends it too.
  void PlayBattle(Bot bot, int moves = 200);
  // What the last PlayBattle did: the moves it dragged and why it stopped, for a road's message when the battle it
  // expected to be over is not.
  std::string PlayedBattle() const;
  int playedMoves = 0;
  std::string playStopped;
  // Drags one of the bot's moves as a player would, and waits until the battle has taken it.
  void DragMove(const GameMaster& engine, const UserAction& act);
  bool pickArtifacts = true;
  // Ends the play early, when the battle waits for an answer that the test gives itself (the mine's box).
  std::function<bool()> stopWhen;
  // Kills the game in the battle, starts it again and takes up the offer to go on.
  void RestartAndResume();
  // Closes the reward pop-ups that come one after another until `done`.
  void ReadOn(const std::function<bool()>& done);
  // Whether a new card's reveal is missing or its card lies still on its ground, where a touch turns it over.
  static bool TheNewCardHasLanded();

  // Another game on this server, on a device of its own, playing a script to its end.
  std::unique_ptr<ChildProcess> OtherGame(const std::string& name, const std::string& script);
  // The other game has a start to make, a battle included: it is given more time than a screen's wait.
  void WaitForTheOtherGame(const std::function<bool()>& done, const std::string& what);
  std::string OtherGamesErrors();
  // What the server has stored, read from its database.
  List<Dict> Stored(Sql query, const std::string& value);

  File::TemporaryFolder otherDevice;
};
