#pragma once

// The random player, in three parts: the runner that starts, kills and watches the game and its server (monkey.cpp),
// the hands that pick and make each event (monkey_hands.cpp), and the veteran's state that a grown player is given
// (monkey_grown.cpp). What it watches for lies in monkey_watch.cpp.

#include <mutex>
#include <optional>

#include "app/startup/application.h"
#include "base/base.h"
#include "base/log_hush.h"
#include "data/client/game_server_client.h"
#include "data/client/local_server.h"
#include "dev/monkey.h"
#include "dev/soak/dice.h"
#include "platform/scene/front_end.h"

class GameView;
struct InGamePopupBox;

namespace MonkeyPlay {

using namespace MonkeyWatch;

// Of game time that a wait box or blocker may stay.
inline constexpr float kStuckSeconds = 180;
// Before the hub's live objects are counted.
inline constexpr float kHubRestSeconds = 2;
// Rises of the hub's counts in a run that the first openings of screens may leave.
inline constexpr int kLastingPieces = 3;
// The chance of a restart of either program at each event, one in so many.
inline constexpr int kOneIn = 2000;
// Events between lines on standard error.
inline constexpr int kProgressEvery = 5000;
// The other players that a grown player's server seats.
inline constexpr int kGrownBots = 4;
// Of the events in a battle, those that play the player's turn as a good player would.
inline constexpr int kSkilledMovePercent = 50;
// Of game time that one such turn may take, the other side's turn before it included.
inline constexpr float kTurnSeconds = 12;
// The moves that one such turn may make, the answers to the battle's pop-ups included.
inline constexpr int kTurnMoves = 16;
inline const std::string kTypedLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,!?-'";
inline const List<std::string> kTypedWords = {"é", "ü", "ß", "한", "字", "😀", "\t", "%s", "{0}", "\"", "<b>", "\\n"};

// A place that a press would go to, and the node that would get it.
struct Touchable {
  Handle<Node> node;
  Vec2 point;
  Rect place;  // of the node
  bool typesText = false;
};

struct Thrown {
  int count = 0;
  int firstEvent = 0;
  std::string screen, message, stack;
};

// What the log says while the monkey plays, from any thread.
struct Hearing {
  std::mutex mutex;
  List<LogEntry> exceptions;
  List<std::string> notBuilt;
  Log::Listener listener{[this](const LogEntry& entry) {
    const std::lock_guard lock(mutex);
    if (entry.level == LogLevel::Exception) exceptions.Add(entry);
    if (entry.message.starts_with("not built yet: ")) notBuilt.Add(entry.message.substr(15));
  }};

  List<LogEntry> TakeExceptions() {
    const std::lock_guard lock(mutex);
    return std::exchange(exceptions, {});
  }
};

class Monkey {
 public:
  // Drawn: in a window, every frame drawn; else without a display, as tests play.
  Monkey(uint64_t seed, std::string dataDir, bool grown, bool drawn = false);
  ~Monkey();

  void Play(int events);

  int Report() const;

 private:
  // The server is killed, not stopped, and comes up again on the same port and folder. What it had answered was
  // committed before the answer went, so the players' records must come back as they were.
  void StartServer();

  std::string StorePath() const { return serverDir_ + "/vorendal.sqlite"; }

  // The record and belongings of the monkey's player, who is the one that has logged in (the server's own players
  // never do), by row.
  Map<std::string, std::string> StoredPlayer() const;

  void CompareStored(const Map<std::string, std::string>& before, const Map<std::string, std::string>& after);

  // The state of a player who has played for months, given through the store as the server's test seeding gives it,
  // once the new player has reached the hub: high level, full purses and passes, tickets of every kind, the campaign
  // cleared and the lessons played, a name if it had none yet, a bundle's free summons, an event's selection summon
  // and a guild that the player leads. The game is stopped first, its settings written, and sees it at its next start.
  void Grow();
  // As soon as the grown game's hub is ready, before a press can reach the settings' clean-up or the account's
  // deletion: the lessons that the growth marked as played are still marked, or the data is lost. A game that came up
  // with another player is no verdict: start-up clears the last player's local data by its own rule.
  void CheckLessonsKept();

  // What the server has logged since the last look, up to its last whole line.
  void HearServer();

  // As a player kills the app: what it had not saved yet is lost, and nothing of its shutdown reaches its folder.
  void Kill();

  // Starts the game again after a kill, or after it quit by itself: whatever was on screen is gone, the data folder
  // stays.
  void Launch();

  void Quit();

  Engine& GetEngine() { return game_->GetEngine(); }
  FrontEnd& Front() { return game_->GetFrontEnd(); }

  // While an answer is on its way the clock keeps the pace of the wall, or time-outs would always win the race.
  void Frame();
  void Frames(int count);
  void WaitFor(float seconds) { Frames(static_cast<int>(seconds / Engine::kFrameSeconds)); }

  void Notice();
  void Count(const LogEntry& entry);

  // The screen on top: the newest scene that is loaded.
  static std::string ScreenName();

  // Only such a node can get a press; the hit test then says whether another covers it.
  static bool CatchesPointer(const Node& node);

  // Those over the hub, oldest first.
  static std::string OpenScreens();

  List<Touchable> Touchables(const List<SeenWidget>& widgets);

  Vec2 Anywhere();
  // Mostly one of the things on screen that take a press, those pressed least so far the likeliest, so that the play
  // gets deep into the game.
  Vec2 SomewhereToPress(const List<Touchable>& touchables);

  void Pointer(Vec2 point, bool down);

  // After what the last event saw, which nothing has changed since.
  void Act();

  // In a battle on the player's turn, the move that the best-combination bot would make, made by touch: a hero dragged
  // from the hand to a field card, a field card to the attack or the discard, or a button of its pop-up. Random
  // presses alone rarely end a battle, and much of the game lies after its end.
  bool PlayBattleMove();
  // The battle that the player plays: in a live match their own side's board, once the match has begun.
  static Handle<GameView> PlayersBattle();
  // The player's turn on that board, and in a live match the room's as well.
  static bool PlayersTurn(const GameView& view);
  // A live match still playing the moves that the room has sent.
  static bool MatchCatchingUp();
  // The battle's pop-up answered by touch: a draft's candidate dragged to a place or its picks confirmed, else one of
  // its buttons.
  bool AnswerBattlePopup(GameView& view, const InGamePopupBox& box);

  // The rest of the player's turn as the bot would play it, waiting through the other side's turn first if it is on:
  // one move an event leaves most battles unfinished, as the random presses between the moves wander off. True if
  // the event went on it, as then what the last event saw may be gone.
  bool PlayBattleTurn();

  // Each battle shown once, by its engine, and whether it came to its end while shown.
  void CountBattle();

  void Drag(Vec2 from, Vec2 to);

  void Type(const List<Touchable>& touchables);

  // The server keeps a record of the new player.
  static bool Known();

  // The hub with nothing over it.
  static bool HubShown();
  // The hub has taken over from the title, whatever stands over it.
  static bool HubReady();
  static bool IsWaitBoxUp();

  bool CoversScreen(const Rect& place);

  // What keeps the player from playing, if anything does.
  std::string Blocker(const List<Touchable>& touchables);

  void Observe();

  // The reminder that a call's rewards are its screen's to show comes with nearly every paying call, whoever handles
  // them: printed, it would bury what the monkey is after. Every other error is printed.
  const Log::Hush rewardsReminder_{[](const LogEntry& entry) {
    return entry.level == LogLevel::Error && entry.message.ends_with(GameServerClient::kRewardsReminder);
  }};
  Soak::Dice dice_;
  std::string dataDir_, serverDir_;
  bool grown_ = false;
  bool drawn_ = false;
  int grownAt_ = 0;                 // the event at which the player was grown, or 0
  std::string grownPlayer_;         // whom the growth was given
  List<std::string> grownLessons_;  // marked as played by the growth, until the grown game's hub is ready
  List<std::string> lostData_;
  File::TemporaryFolder scratch_;    // for the server's standard error
  File::TemporaryFolder afterKill_;  // where a killed game's shutdown writes, unseen by the next start
  std::string serverLog_ = scratch_.Path() + "/server-errors.log";
  size_t serverLogRead_ = 0;
  Hearing hearing_;
  std::optional<LocalServer> server_;
  std::optional<Application> game_;

  int event_ = 0;
  double gameSeconds_ = 0;
  double blockedSince_ = 0;
  bool hubShown_ = false;
  int answersToLose_ = 0;
  int answersLost_ = 0;
  int gameRestarts_ = 0, selfQuits_ = 0, serverRestarts_ = 0;
  int skilledMoves_ = 0;
  int battlesShown_ = 0, battlesEnded_ = 0;
  const void* lastBattle_ = nullptr;  // only compared, never followed
  bool lastBattleOver_ = false;
  int exceptions_ = 0;
  int notYet_ = 0;
  Map<std::string, bool> screens_;
  Map<std::string, int> presses_;          // by the path of the node pressed
  List<Touchable> touchables_;             // what the last event left on screen
  Map<std::string, std::string> rawKeys_;  // the text, and where it was first seen
  // What the game's keys stand for, so that a text spelt as a key is not taken for one.
  const std::unordered_set<std::string> texts_ = MonkeyWatch::TextsOfTables(Paths::SourceDir() + "/content/text");
  Map<std::string, Thrown> thrown_;  // by the message up to its first number
  List<std::string> stuck_;
  List<List<LiveCount>> hubVisits_;  // for each run of the game
};

}  // namespace MonkeyPlay
