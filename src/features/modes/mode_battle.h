#pragma once

#include "data/client/game_server_client.h"
#include "ui/framework/scene_popup_controller.h"

class GameView;
struct BattleSeed;
struct BattleSnapShot;
struct GameMaster;
struct UserInfo;

// The road that every staged mode's screens take into a battle and out of it, so that a mode says only what differs:
//
//   entry screen:  ModeBattle::Start(user, "Cave", params, this, onStarted)   "<Mode>Start", the engine, the battle
//   result screen: ModeBattle::SendEnd(engine, claim, this, onReply)         "<Mode>End" with the log to replay
//
// The server pays by its own replay of the log, so the engine made here must be the one the server makes.
namespace ModeBattle {

// What the player chose in the pick that follows a win. A loss has none.
struct Claim {
  List<int> rejected;  // places of the three cards to change
  bool freeMulligan = false;
  bool byAd = false;
  bool picked = false;  // false for a loss and for a result without the pick: "Rejected" is then null
};

// The engine of a seed as the server sent it: the starting state, and a deep copy of it to play.
Ref<GameMaster> MakeEngine(const Dict& seed);

using Started = std::function<void(const Ref<GameMaster>& engine, const Dict& reply)>;

// How a refused start reaches the player: in a box to close, or as a toast in passing.
enum class Refusal { Box, Toast };

// Asks for the battle on the player's queue, under the hub's battle-loading cover. A refusal takes the cover down and
// shows the server's key; the screen is left as it was, and `afterRefusal`, when given, runs once the key is shown.
void Start(const Ref<UserInfo>& user, const std::string& mod, const Dict& params,
           const Handle<ScenePopupController>& screen, Started onStarted, Refusal refusal = Refusal::Box,
           Callback afterRefusal = {});

// The one way onto the battle screen: it opens over `listener`, which hears its messages, a screen or a page of one. A
// resumed battle has played its saved actions already: it is redrawn as it stands and does not start again.
// `prepare`, when given, sees the battle screen before the battle starts, as a mode with an end of its own needs.
void OpenBattle(const Ref<GameMaster>& engine, const PopupListener& listener, bool resumed = false,
                std::function<void(const Handle<GameView>&)> prepare = {});

// The start state of the battle that stands open over `screen`, as its result's messages reach it; none when no
// battle is open there. A battle taken up after a restart opened over its menu, not from the menu's entry: the menu
// reads from it which dungeon the result's way on and retry follow.
Ref<BattleSnapShot> BattleOver(ScenePopupController& screen);

// A campaign result's "next": a dungeon that had a star before goes on to the next one; a first clear tells the map
// that the dungeon of `engine` is cleared, and the map opens what follows. The result closes either way.
void GoNext(ScenePopupController& result, const GameMaster& engine, bool clearedBefore);

// How an interrupted battle finds its dungeon again, by the mode's name. The resume has opened the mode's menu as its
// map token would; `open` is given that menu, the dungeon's id and what to call with the dungeon's entry screen once it
// stands, and answers false when the menu has no such dungeon. A mode without an entry has its battle opened over the
// menu itself.
using EntryOpener = std::function<bool(const Handle<ScenePopupController>& menu, int modID,
                                       std::function<void(Handle<ScenePopupController>)> onOpened)>;
void SetResumeEntry(const std::string& mod, EntryOpener open);
// The opener of a mode whose menu, a `Menu`, opens a dungeon's entry by its row with OpenDungeon(row, onOpened); `find`
// gives the row of a dungeon's id, none when the menu has no such dungeon.
template <class Menu, class Find>
EntryOpener OpenDungeonOf(Find find) {
  return [find](const Handle<ScenePopupController>& menu, int modID,
                std::function<void(Handle<ScenePopupController>)> onOpened) {
    const Handle<Menu> opener = menu.As<Menu>();
    const auto row = find(modID);
    if (!opener || !row) return false;
    opener->OpenDungeon(row, std::move(onOpened));
    return true;
  };
}
EntryOpener ResumeEntry(const std::string& mod);  // none when the mode has set none

// The start of a recorded battle, for its replay: from its seed, else from the start state saved with it, which may
// be empty, "none" in any case or "null" for none. Null when it has neither.
Ref<BattleSnapShot> RecordedStart(const Ref<BattleSeed>& seed, const std::string& originStatus);
// Plays a recorded battle (its actions as JSON, and its seed or saved start) again on the replay controls over `host`,
// behind the battle-loading cover of `mode` at `level`; a record lacking its actions or its start says so instead.
void PlayRecorded(const std::string& userActions, const Ref<BattleSeed>& seed, const std::string& originStatus,
                  const Handle<ScenePopupController>& host, int level, const std::string& mode);

// The keys of the end call, in the order the server reads them.
Dict EndParams(const GameMaster& engine, const Claim& claim);
// The press of the battle's end (BackendProtocol::BattleEndCallId).
std::string EndCallId(const GameMaster& engine);

// When the battle screen hears that an end call was answered: after the father's wait box comes down, before it, or
// not at all.
enum class BattleHears { AfterWaitBox, BeforeWaitBox, Nothing };

// Reports the battle with a blocking call, under the father's wait box. `onReply` runs after the box is down, and
// after the battle screen has heard of the answer as `hears` says.
void SendEnd(const Ref<GameMaster>& engine, const Claim& claim, const Handle<ScenePopupController>& screen,
             GameServerClient::ReplyCallback onReply, BattleHears hears = BattleHears::AfterWaitBox);

// An end call's answer has come: the father's wait box comes down, and the battle screen hears of it. False when
// `screen` has gone or closed meanwhile; the box comes down then as well, and nothing more is to be done.
bool EndAnswered(const Handle<ScenePopupController>& screen);

// The refusals of an end call after which the battle cannot be claimed again ("INVALID_BATTLE_INFO" among them): its
// save goes, and the result leads away.
bool EndsTheBattle(const std::string& errorKey);
// An end call that did not go through, over `screen`. A refusal that ends the battle for good (`endsBattle`) forgets
// its save and says why, then `leave` runs; any other failure says the connection failed, and `again` may call again.
void EndFailed(const PopupListener& screen, const std::string& errorKey, bool endsBattle, Callback leave,
               Callback again);

// A value of the end's answer as a result's line shows it: as the answer writes it, and `absent` when the answer has
// no such key.
std::string ReplyText(const Dict& reply, const std::string& key, const std::string& absent);

}  // namespace ModeBattle
