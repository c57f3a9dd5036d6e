#pragma once

#include "server/calls/cloud_call.h"
#include "server/game_service.h"
#include "server/small_content.h"
#include "testing.h"

// A service on SmallContent, spoken to without a socket, with one player logged in. The clock stands still.
struct BattleSnapShot;
struct BattleUser;
struct UserAction;

class ServiceTest : public testing::Test {
 protected:
  struct Answer {
    int status = 0;
    std::string error;
    Value result;
    Value envelope;
  };

  ServiceTest();
  // For a test on other content.
  explicit ServiceTest(const std::string& contentFolder);
  ~ServiceTest() override;

  void Restart();
  Answer Send(WebRequest request);  // with the application id and `token`, which a new one in the answer replaces
  Answer Post(const std::string& route, const Dict& body = {});
  Answer Call(const std::string& function, const Dict& params = {}, CallRoad road = CallRoad::Queue);
  // The next Call goes as a try of the press `callId`, for a test that sends a press through a helper.
  void NextCallIsPress(std::string callId) { nextPress_ = std::move(callId); }
  // The same as a try of the press `callId`, as the game sends each try of a press.
  Answer Press(const std::string& callId, const std::string& function, const Dict& params = {},
               CallRoad road = CallRoad::Queue);
  // A battle's end as the game sends it, as a press named by the player's open battle: every try of the end of one
  // battle is one press. With no battle open, the last end sent again is its press again, and anything else a new one.
  Answer SendEnd(const std::string& function, const Dict& params, CallRoad road = CallRoad::Queue);
  // Runs the code as a cloud function of the logged-in player, as a try of the press `callId` when it names one.
  Answer RunAsFunction(std::function<void(CloudCall&)> code, CallRoad road = CallRoad::Queue, const Dict& params = {},
                       const std::string& callId = {});
  // The code that the cloud function "CodeUnderTest" runs, for requests that a test sends itself, from any thread.
  static void SetCodeUnderTest(std::function<void(CloudCall&)> code);

  std::string SignUpPlayer(const std::string& username);  // sets `token`, gives the player's id
  Ref<UserInfo> BootedUser();                             // as a game that starts now would have it
  // The news feed's posts of that kind by anyone, oldest first: "author", "param" (read) and "global".
  List<Dict> FeedPosts(const std::string& type);
  // The player's side of a battle that the server would start now: the first outpost dungeon's, of the saved deck.
  Ref<BattleUser> NextBattleUser();
  // What a result screen sends at the end of the battle `end`: its moves, turn and stage, with the claim of a win and
  // of the stages cleared. A mode's own keys are set on it by its test.
  static Dict BattleEndParams(const BattleSnapShot& end, bool win, int clearedStage, double playTime = 3.5);
  // Two forgeries of an honest end whose moves are the battle's `log`: the log cut after `kept` moves, and the log with
  // a battle's end slipped in after them (into the battle's own log, as a game that forged it would have it).
  static std::pair<Dict, Dict> ForgedEnds(const Dict& honest, List<Ref<UserAction>>& log, int kept);
  // The mastery table of the battle tests: each type's first step worth 1 (the trick's worth `trick`), and each
  // element's step at level 10 worth 2.
  void WriteMasteries(int trick = 1);

  SmallContent content;
  File::TemporaryFolder data;
  ServiceOptions options;
  std::unique_ptr<GameService> service;
  DateTime now = DateTime(2030, 5, 6, 12);
  std::string token;
  std::string playerId;

 private:
  std::string nextPress_;
  std::string lastEnd_;      // the press of the last battle's end
  std::string lastEndBody_;  // and what it sent
  std::string refusedEnd_;   // the press of a battle's end that the replay refused
};
