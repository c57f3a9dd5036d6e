// The guild battle's screen: watching another player's tile battle, and the duel a watcher may ask for.
#include "base/file.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_seed.h"
#include "battle/model/user_action.h"
#include "battle/view/scene/game_view.h"
#include "core/backend_protocol.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/guild_battle_rules.h"
#include "data/player/user_info.h"
#include "features/guild_battle/guild_battle.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/screen.h"

namespace {

using namespace GuildBattleRules;

// Builds a fresh action for the engine from an input of the room and leaves the room's own record
// as it was. What the constructor does not take is set field by field.
Ref<UserAction> AsUserAction(const UserActionPvp& input) {
  const auto action = New<UserAction>(input.Action, input.Param1, input.Param2);
  action->UserId = input.UserId;
  action->ExtraBool = input.ExtraBool;
  action->Param3 = input.Param3;
  return action;
}

}  // namespace

// Callers hold on to the id and look the tile up again after each wait, checking for null, since
// the tile may be gone or changed by then.
Ref<Tile> GuildBattle::TileById(const std::string& tileId) const {
  return State()->tileMap.Find([&](const Ref<Tile>& tile) { return tile->objectId == tileId; });
}

// Does nothing while a battle view is open. A wait already running is stopped first, so that only
// the tile chosen last can open a screen.
void GuildBattle::ObserveTile(const Ref<Tile>& tile) {
  if (!tile->status.starts_with("playingBy") || tile->players.Empty() || singleBattleView || pvpBattleView) return;
  startObserve.Stop();
  startObserve = StartRoutine(StartObserve(tile->objectId), "StartObserve");
}

// Waits for the battle data of the tile's first player, then opens the watching screen. The id is
// taken by value because the routine lives on after its caller has returned.
Routine GuildBattle::StartObserve(std::string tileId) {
  Ref<Tile> tile = TileById(tileId);
  if (!tile || tile->players.Empty()) co_return;
  const std::string watched = tile->players[0]->objectId;
  if (watched == user->objectId) co_return;  // one's own fight is not watched
  const DateTime deadline = Util::GetServerTime().AddSeconds(MasterTable::Const()->GBObserveWaitTimeS);
  // The wait is for the same player as at the start: if another takes the tile meanwhile, their
  // data is not used and the wait runs on to the deadline.
  while (!tile || tile->players.Empty() || tile->players[0]->objectId != watched ||
         tile->players[0]->battleData.empty()) {
    if (Util::GetServerTime() >= deadline) {
      Toast(ClientUtil::GetLocalStr("GBStartObserve_Fail"));
      co_return;
    }
    co_await NextFrame();
    tile = TileById(tileId);
  }
  const Ref<TileBattleSeed> seed = ShowTileBattleLoading(tile->players[0]->battleData);
  const bool boss = seed->Mod == "GuildBattleBossBattle";
  // The watcher's engine plays the inputs the room holds so far, and the screen opens on where they led.
  const auto engine = New<GameMaster>(GameMaster::GenerateBattleStatus(seed));
  List<Ref<UserAction>> shown;
  for (const Ref<UserActionPvp>& input : tile->userActions) shown.Add(AsUserAction(*input));
  engine->HandleActions(shown);
  // The next input to play: with 12 inputs handled above, PlayObserve begins at index 12, and
  // those that arrive while the screen loads are left for it.
  observeActionIdx = shown.Count();
  const auto fill = BindWeak([this, engine, tileId, seed, boss](Handle<GameView> view) {
    observeTileID = tileId;
    singleBattleView = view;
    view->Init(engine, false, false, true, true);
    view->OnGameLoaded();
    view->overridOnQuit = BindWeak([this] {
      ClientUtil::ShowYesNoPopupBox(ClientUtil::GetLocalStr("POPUP_EXIT_WATCHING"), singleBattleView, BindWeak([this] {
                                      if (singleBattleView) singleBattleView->Quit();
                                    }));
    });
    // Shared by both ways a battle can end. EndObserve clears the id, so a second call returns at
    // once and the toast is shown once.
    const auto over = BindWeak([this] {
      if (observeTileID.empty()) return;
      Toast(ClientUtil::GetLocalStr("TOAST_END_WATCHING_BY_BATTLEEND"));
      EndObserve();
    });
    view->onUserDead = over;
    // A watcher who quits gets no toast, unlike one whose battle has ended.
    view->overrideBattleEnd = BindWeak([this, over](bool, bool quit) {
      if (quit) return EndObserve();
      over();
    });
    ShowFoundArtifact(view, boss ? -1 : seed->FoundArtifact);
    if (view->speedBtn) view->speedBtn->SetActive(false);
    SetBattleSpeed();
    pvpOnObservingBtn->SetActive(true);
    pvpOnObservingBtn->SetInteractable(true);
    // Started last, as its loop ends at once unless the view and the tile's id are already set.
    StartRoutine(PlayObserve(tileId), "PlayObserve");
  });
  ClientUtil::OpenScreen(ClientUtil::ScreenRequest::For<GameView>("Battle2", fill, this));
}

// One input a step, so that a watcher who is behind catches up at four a second of game time.
Routine GuildBattle::PlayObserve(std::string tileId) {
  while (singleBattleView && observeTileID == tileId) {
    const Ref<Tile> tile = TileById(tileId);
    if (!tile || !tile->status.starts_with("playingBy")) {
      Toast(ClientUtil::GetLocalStr("TOAST_END_WATCHING_BY_BATTLEEND"));
      EndObserve();
      co_return;
    }
    if (observeActionIdx >= 0 && observeActionIdx < tile->userActions.Count()) {
      const Ref<UserAction> action = AsUserAction(*tile->userActions[observeActionIdx++]);
      // The index has moved on even if the engine gives no answer, so no input is played twice.
      if (const Ref<GameMessage> answer = singleBattleView->master->Action(action)) {
        singleBattleView->singlePlayMsgQueue.Add(answer);
      }
    }
    co_await Seconds(0.25f);
  }
}

// The id and index are reset before the view closes, so that a late call of the end handler finds
// nothing to end.
void GuildBattle::EndObserve() {
  StopRoutine("PlayObserve");
  observeTileID.clear();
  observeActionIdx = -1;
  pvpOnObservingBtn->SetActive(false);
  if (singleBattleView) singleBattleView->Close();
}

// Turns watching into an attack on the same tile. A finished battle or too few actions is told by
// a toast; the other refusals are silent.
void GuildBattle::ObserveTileBattle() {
  const Ref<GuildPlayerState> me = Me();
  if (!me || !GetNode()->IsActiveInScene()) return;
  const Ref<GuildBattleState> battle = State();
  if (!battle->WinnerGuild.empty()) return Toast(ClientUtil::GetLocalStr("Already_GulidBattle_Finished"));
  if (observeTileID.empty() || !singleBattleView) return;
  const Ref<Tile> tile = TileById(observeTileID);
  const DateTime now = Util::GetServerTime();
  if (!tile || !IsAlive(*me, now) || (tile->status == "idle" && tile->owner == battle->guildId) ||
      !tile->status.starts_with("playingBy:")) {
    return;
  }
  const int price = AttackPrice(*tile, battle->guildId);
  // With a price of 2, a player with 1 action is turned away and one with 2 is asked.
  if (GetActionCount(*battle, *me, now) < price) return Toast(ClientUtil::GetLocalStr("SHORTAGE_ACTIONCOUNT"));
  // Off while the question is open, so it can't be asked twice; answering no turns it on again.
  pvpOnObservingBtn->SetInteractable(false);
  const std::string ask = ClientUtil::GetLocalStr("REQ_GUILDBATTLE_PVP") + "\n\n" +
                          Format(ClientUtil::GetLocalStr("REQ_GUILDBATTLE_PVP_ACTIONCOUNT"), price);
  // On yes, the watching ends before the attack begins.
  ClientUtil::ShowYesNoPopupBox(ask, this, BindWeak([this, tile] {
                                  EndObserve();
                                  Attack(tile);
                                }),
                                BindWeak([this] { pvpOnObservingBtn->SetInteractable(true); }));
}
