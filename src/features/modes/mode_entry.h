#pragma once

#include <algorithm>
#include <initializer_list>

#include "ui/framework/scene_popup_controller.h"

class BattleSettingSelector;
class DungeonPreviewPanel;
class FriendSelector;
class GameView;
struct GameMaster;
struct MasterMonster;
struct UserBase;
struct UserInfo;

// What the entry screens of the staged modes share on their way into a battle: the checks before the start, the
// helper whose card the start names, the answers to their deck and helper rows, and the friendship offered after.
namespace ModeEntry {

// The deck that the mode's map chose (-1 for none), else the one last used.
int OpeningDeck(int chosenOnMap);
// The element that beats `boss`, which the helper list opens on; the first one's beater without a boss.
int ElementAgainst(const MasterMonster* boss);

// Within the deck's cost; otherwise the screen tells the player so, and it is false.
bool DeckCostFits(ScenePopupController& screen, BattleSettingSelector& deck);
// A helper is chosen wherever the helper row shows; otherwise the player is asked to choose one, and it is false.
bool HelperChosen(ScenePopupController& screen, const FriendSelector& friends);
// Runs `go` at once when the deck holds a staff or a book; otherwise on the player's yes, while the screen is open.
void ConfirmStaffOrBook(ScenePopupController& screen, BattleSettingSelector& deck, std::function<void()> go);

// Starts the battle through `send`: at once, or with the stamina booster after an ad, which a double member skips
// (and is told so). After the ad `send` runs only while the screen is open.
void SendBoosted(ScenePopupController& screen, const UserInfo& user, bool booster, std::function<void(bool)> send);

// Names the chosen helper and its card in the start's parameters, and gives the helper; none when playing alone.
Ref<UserBase> NameHelper(const FriendSelector& friends, Dict& params);
// Starts the battle of `dungeonID` over its loading screen, with the helper row's choice named in `params`. Once it
// has started, `started` runs with the helper (none when playing alone) and the engine, the helper row is told, and
// the battle opens over the screen (`prepare` as for `ModeBattle::OpenBattle`).
void StartWithHelper(ScenePopupController& screen, const Ref<UserInfo>& user, const std::string& mod, int dungeonID,
                     Dict params, FriendSelector& friends,
                     std::function<void(const Ref<UserBase>&, const Ref<GameMaster>&)> started,
                     std::function<void(const Handle<GameView>&)> prepare = {});
// The started battle opens over the screen, and the guild's bonus for it shows when the reply has one.
void OpenStarted(const Ref<GameMaster>& engine, const Dict& reply, const Handle<ScenePopupController>& screen,
                 std::function<void(const Handle<GameView>&)> prepare = {});

// The deck row asks which deck is chosen; true when `msg` was that question, answered.
bool AnswerDeckIndex(const BattleSettingSelector& deck, EPopupMsg msg, const List<Value>& param);
// An entry screen's first steps with a message, through the handler of its base `Base`. A result closes the entry
// before itself: what it sends after that finds the entry's widgets gone with its scene, and is only passed on. On one
// of `leaving` the entry closes and passes it on; the deck row's question is answered; anything else is passed on.
// True when the entry has more to do with `msg`.
template <class Base, class Entry>
bool Receive(Entry& entry, const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param,
             std::initializer_list<EPopupMsg> leaving = {}) {
  if (entry.sceneClosed || std::ranges::find(leaving, msg) != leaving.end()) {
    if (!entry.sceneClosed) entry.Close();
    entry.Base::OnMessage(sender, msg, param);
    return false;
  }
  if (AnswerDeckIndex(*entry.battleSettingSelector, msg, param)) return false;
  entry.Base::OnMessage(sender, msg, param);
  return true;
}
// Back slides the stage's opened details shut first; true when they were open.
bool CloseOpenedDetails(const DungeonPreviewPanel& preview);
// The helper's two messages, answered alike by every entry screen with a helper row. The row's chosen card joins the
// deck as its extra card; playing alone sends one null. After a battle with a helper who is not a friend yet, a
// result's "AskFriend" offers, once, to ask them, over the screen or pop-up that the message names as the one asking
// (the entry itself when it names none). True when `msg` was one of them.
bool AnswerHelper(BattleSettingSelector& deck, const Ref<UserInfo>& user, Ref<UserBase>& lastHelper,
                  const PopupListener& entry, EPopupMsg msg, const List<Value>& param);

}  // namespace ModeEntry
