#pragma once

#include <memory>

#include "app/road/mode_road.h"

class ChildProcess;
class GameView;
struct BattleRoomState;
class PvPArenaDeckMaker;
class PvPScene;
struct BattleSeed;

// A second game's way from the hub to the duels' menu, past the new season's greeting.
inline constexpr const char* kToTheDuels = R"(tap mapBtn
wait 2
tap PvP
wait-for PvPNewSeasonPopup/ok
tap PvPNewSeasonPopup/ok
)";

// A second game's way on from there into the ranked lobby, and into the match it is offered.
inline const std::string kToTheMatch = std::string(kToTheDuels) + R"(wait-for enter
tap enter
wait-for PvPMatchedPopup/accept
tap PvPMatchedPopup/accept
)";

// A second game's give-up of a match under way.
inline constexpr const char* kGiveUp = R"(wait-for otherBoard
wait 3
back
wait-for YesNoPopupBox/yes
tap YesNoPopupBox/yes
wait 5
)";

// The server's clock stands on the Wednesday of a season's week, so that duels may be sought whatever the day.
class PvPRoad : public ModeRoad {
 protected:
  PvPRoad();

  static Handle<PvPScene> Match();
  // The record of a ranked season that the player fought in: a tier that pays, and counts that fill the page's room.
  static Dict FoughtSeason(int season);

  // Where the cards that a board has not dealt yet wait, across: they stand where the board made them.
  static List<float> WaitingCardsX(const GameView& view);
  // The deck maker has faded in and its groups may be chosen.
  static bool Ready(const PvPArenaDeckMaker& maker);

  // Plays the player's side by touch until the room has decided the match, or for `moves` moves.
  void PlayMatch(int moves = 400);
  // As the system ends the game in the middle of a match: the match's connection drops without a word, and the game
  // goes.
  void KillGame();
  void ExpectTheGroundInSight(const std::string& when);
  // Through the server's store, a hero that the starters lack, and a second deck: the first with that hero in its
  // place. Answers the hero's master id.
  int SeedSecondDeck();
  // Once the lobby offers a match, within that many seconds of the wall clock, takes it: the seed of the other side
  // once the match is under way, or none.
  Ref<BattleSeed> AcceptTheMatch(int seconds);
  // Opens the duels' menu from the map, past the new season's greeting.
  void OpenDuels(bool newSeason = true);
  // The same, on the arena's tab.
  void OpenPvPMenu(bool newSeason = true);
  // In the sparring lobby: the box of a channel typed by name has no close of its own; the hub's back button puts it
  // away, as the back key does, and leaves the lobby open. Raised above the keyboard as it is typed in, the box leaves
  // the lobby dimmed and out of reach beneath it.
  void ExpectTheChannelBoxPutAwayByTheHubsBackButton();
  // A newcomer's way into the ranked lobby, with a second game on the same server that plays `script` as "Ash". The
  // server holds its bot back long enough that neither game is given it while the other is on the way.
  std::unique_ptr<ChildProcess> SeekBesideASecondGame(const std::string& script);
  // In an arena match, on the other player's turn: holds a hero of its field, whose box shows the hero as the arena
  // plays it until the finger lets go; its hand takes no touch.
  void HoldAHeroOfTheOtherBoard();
  // Takes the first group of each pick that the deck maker offers, until it closes or `picks` are made.
  void DraftByTouch(int picks);

  // The moves of the match as they travel between the game and the room, to compare one showing with another.
  static List<std::string> Wire(const Ref<BattleRoomState>& state);
  // How many moves the rooms' file holds of the live match, or -1 when it holds no record of it.
  int KeptMoves(const std::string& room) const;
  // Starts the server again after a kill, until the game has taken its seat back over a new connection and been
  // shown at least `moves` moves again.
  void RestartUntilTheSeatIsTakenBack(int connections, int moves, const std::string& what);
};
