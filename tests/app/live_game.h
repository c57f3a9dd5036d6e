#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/startup/application.h"
#include "data/client/local_server.h"
#include "dev/bots.h"
#include "platform/device/app_folders.h"
#include "platform/driver/driver.h"
#include "testing.h"

class ChildProcess;
struct GameMaster;
class GameView;
struct UserAction;
struct UserInfo;

// How far behind the real clock a road's server runs where the road sets no clock of its own: not at all, unless the
// server's day would turn within a road's longest time from `now`. A new day greets the game's next start with its
// login gift, over whatever the road then waits for; that far behind, no road lives to see its day turn.
TimeSpan ClockLagClearOfTheDaysTurn(DateTime now);

// The whole game on a fresh install, played by touch against a real server process that it may outlive.
class LiveGameTest : public testing::Test {
 protected:
  LiveGameTest() { StartServer(); }
  ~LiveGameTest() override;

  // On the port of the server before, so that a running game finds the new one, with `bots` other players, and its
  // clock at `serverClock` when that is set, else at the real one less `clockLag`.
  void StartServer();
  // The server's time where the road set no clock: for a seed that the server reads against its own clock.
  DateTime ServerNow() const { return DateTime::UtcNow() - clockLag; }
  // Until the server's bots have played their day, which they do between the game's calls.
  void WaitForTheBotsDay();
  // Ends the game that runs, if one does, and starts a new one: a new run, which has fetched and offered nothing yet,
  // as a new process of the game would be.
  void Launch();
  // Ends the game as the system ends a killed one: nothing is reported to the server.
  void Quit();
  // Once the target is on the screen; a button of the hub's event column beyond its first two columns is first
  // dragged in, as the player would.
  virtual void Tap(const std::string& target);
  // Once the target is on the screen and what it stands on has been still that many seconds: a screen that opens
  // slides in, and a touch on its way is lost.
  void TapOnceStill(const std::string& target, float seconds = 1);
  void DragInTheEventButton(const std::string& name);
  void WaitForHub();
  // The event characters stand on the island's southern shore, below its last row of tokens: from the map, the
  // player drags the island up to reach them.
  void DragToTheShore();
  // A lesson lifts what it asks for above its cover once its text is read: the touch it waits for.
  void TapLesson(const std::string& target);
  // The lesson's hand, pointing at that target, keeps off its words and off the lesson's own words.
  void ExpectHandClearOfWords(const std::string& target);
  void WaitForLesson(const std::string& target);
  static bool LessonShows(const std::string& tag);
  // The lesson's text has been typed and waits for a touch, which a tap on the cover gives.
  void ReadLessonText();
  // The lessons an outpost battle may start, played as they ask: the first battle's swap, combination, target and
  // attack, and the speed switch.
  void PlayBattleLessons();
  // The first battle's swap: the finger's, or first one that makes no combination.
  enum class LessonSwap { Finger, Barren };
  void PlayFirstOutpostLesson(LessonSwap swap = LessonSwap::Finger);
  // Claims the pick of a won battle as it was dealt. The first win of the campaign's first battle brings the pick's
  // lesson instead, which is played as it asks: one hero marked, and changed for free.
  void ClaimThePick();
  void PlayPickLesson();
  // Over a screen that asks the hub's top bar for its purse the bar shows those amounts, named by the bar's fields,
  // whole on the screen, with nothing of the screen over them and clear of its back button.
  void ExpectTheBarsPurseOver(const Handle<Node>& screen, const List<std::pair<std::string, int>>& amounts,
                              const std::string& where);
  // A screen that asks for the hub's back button over itself has that button as its only way back: no back button of
  // its own, the hub's free to tap and over none of the screen's pictures and words.
  void ExpectTheHubsBackButtonAlone(const Handle<Node>& screen, const std::string& where);
  // A box in the middle of the dimmed screen that leaves its closing to the hub: no close of its own, the hub's back
  // button over it as above, and that button closes it.
  void CloseByTheHubsBackButton(const std::string& scene);
  // A page whose own bar holds its title has no back button of its own: the hub's stands at that bar's left end, free,
  // drawn in the bar and over none of the page's words and pictures, and it closes the page.
  void CloseByTheHubsBackButtonOnItsBar(const std::string& scene);
  // While the lesson speaks over the result, its words cover none of the result's own.
  void ExpectTheLessonsWordsClearOfTheResults(const std::string& where);
  // The lesson a newcomer plays before their name is asked, unless the device has played it: its texts, its battle
  // and the attack it asks for.
  void PlayIntroLesson();
  // The name that the game asks for after that lesson, and the hub it then enters.
  void NameTheNewcomer();
  // A new player's first start as a guest named Rowan, from the title through the first day's gift and the notices
  // after it, with the lessons of the first hours played (SeedLessonsPlayed).
  void FirstStart();
  // The lessons of the first hours, but those that open the game and those of the screens their own roads play, as
  // played: for the next start, on the server and on the device. The game must not run.
  void SeedLessonsPlayed();
  // The day's login gift, taken from the calendar that greets a new day, and the notices after it.
  void TakeTheDaysGift();
  // FirstStart for a game that a script drives (`vorendal-dev drive`), under another name.
  static std::string FirstStartScript(const std::string& nickname);
  // A second game on this test's server, which makes a newcomer's start as `nickname` and then plays `script`. It
  // ends with the returned process.
  std::unique_ptr<ChildProcess> StartSecondGame(const std::string& nickname, const std::string& script);
  // Steps the game until `done` or until that many seconds of the wall clock have passed, for what another process
  // does in its own time.
  bool WaitInRealTime(const std::function<bool()>& done, int seconds);
  // Fails for each part of the game not open yet that a touch reached since the last look.
  void ExpectNoNotYet(const std::string& where);
  static Handle<GameView> Battle();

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
  // Closes the reward pop-ups that come one after another until `done`.
  void ReadOn(const std::function<bool()>& done);
  // Whether a new card's reveal is missing or its card lies still on its ground, where a touch turns it over.
  static bool TheNewCardHasLanded();
  // With VORENDAL_SHOTS=DIR: DIR/NAME-768.png, DIR/NAME-540x1260.png and DIR/NAME-540.png.
  virtual void Shot(const std::string& name);
  static Ref<UserInfo> Player();
  // The server's test seeding: gives the player of that name (the one of FirstStart unless named) the state that play
  // would have earned, by changing the fields of their stored profile. The server takes it at once; the game sees it
  // at its next start.
  void SeedPlayer(const std::function<void(Dict& profile)>& change) { SeedPlayer(kFirstPlayer, change); }
  void SeedPlayer(const std::string& nickname, const std::function<void(Dict& profile)>& change);
  // The same for what the server remembers of the first player and never sends, such as the days it counted.
  void SeedNotes(const std::function<void(Dict& notes)>& change);
  // What the server keeps to itself of the player of that name, as it last stored it.
  Dict StoredNotes(const std::string& nickname);
  // The same for their stored profile: the player state that the server sends.
  Dict StoredProfile(const std::string& nickname);
  // The same for the stored record of the guild of that name, such as what its members' play earned it.
  void SeedGuild(const std::string& name, const std::function<void(Dict& guild)>& change);

  static constexpr const char* kFirstPlayer = "Rowan";

  AppFolders::Temporary install;
  File::TemporaryFolder serverFolder;
  File::TemporaryFolder secondGameFolder;
  // The errors and exceptions that the games log, but for the line with which the screen loader reports the start
  // scene at each start: that scene comes by the engine's own road, not the loader's.
  struct GameLog {
    static constexpr std::string_view kStartSceneNote = "PreLoader에 해당하는 SceneLoaded 콜백이 없음";

    Log::Capture quiet;  // keeps them out of the test's output
    List<LogEntry> entries;
    int startSceneNotes = 0;
    Log::Listener listener{[this](const LogEntry& entry) {
      if (entry.message == kStartSceneNote) {
        ++startSceneNotes;
      } else if (entry.level >= LogLevel::Error) {
        entries.Add(entry);
      }
    }};
  } log;
  int port = 0;
  int bots = 0;
  int64_t pvpBotAfterMs = 0;  // of the server: 0 for its default
  int64_t pvpAcceptMs = 0;    // likewise
  std::string serverClock;    // the universal time at which the server's clock starts; empty for the real one
  TimeSpan clockLag;          // of a server on the real clock: decided as the first one starts, kept by the others
  std::string address;
  std::optional<LocalServer> server;
  std::optional<Application> game;
  std::optional<Driver> driver;
  double earlierGamesSeconds = 0;  // of the game's clock, played by the games that Quit ended

 private:
  void SeedColumn(const std::string& nickname, const std::string& column,
                  const std::function<void(Dict& record)>& change);
};
