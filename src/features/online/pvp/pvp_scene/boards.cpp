// The match's two boards: each side's engine from its seed and its board dressed for the mode, opened together, and
// the loops of the match started and stopped.
#include "battle/engine/gm_pvp.h"
#include "battle/model/battle_seed.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/battle_user.h"
#include "battle/model/dungeon_info.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/card_place.h"
#include "battle/view/widgets/extra_component_icon.h"
#include "battle/view/widgets/user_info_viewer.h"
#include "core/json_binding.h"
#include "core/rooms/room_states.h"
#include "data/client/rooms/room_client.h"
#include "data/player/rank_records.h"
#include "data/player/user_info.h"
#include "features/online/pvp/arena/pvp_arena_card_holder.h"
#include "features/online/pvp/pvp_loading.h"
#include "features/online/pvp/pvp_scene.h"
#include "platform/scene/resources.h"
#include "platform/scene/tween.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/ranks/rank_widgets.h"

namespace {

constexpr float kSeatedLoadingSeconds = 1;
constexpr float kGroundTurn = 5;  // degrees about the upright, before the first focus
constexpr float kGroundTurnSeconds = 0.01f;
constexpr float kMarksGap = 8;  // between the box under the first name and the board's marks beside it
// The turn's time grows at the top middle over the last seconds; on the narrowest screen its room begins less than
// three cells right of the box. Beside the box the rules fold after two cells, and grow downward when there are more.
constexpr int kRuleCellsPerLine = 2;

// A mark's holder anchored from the board's left edge stands right of `right` instead, at its own height.
void StandRightOf(const Handle<Node>& mark, float right) {
  if (!mark || !mark->Parent()) return;
  Widget* holder = Widget::On(*mark->Parent());
  if (!holder || !holder->anchors.left.used) return;
  holder->anchors.left.absolute = std::max(holder->anchors.left.absolute, right + kMarksGap);
}

}  // namespace

void PvPScene::ShowLeaderCard(const Handle<CardViewerSimple>& viewer, const Ref<BattleSeed>& seed,
                              const Ref<UserInfo>& player, bool ranked) {
  if (!viewer) return;
  viewer->GetNode()->SetActive(!ranked);
  if (const Ref<CardInfo>& card = seed->userInfo->RepresentCard) {
    card->UpdateBasicInfo(card->RepresentTRSlotIdx);
    if (player && !player->objectId.empty() && seed->userInfo->objectId == player->objectId) {
      card->CalcTeamBonusIfOwnedBy(player);
    }
    viewer->Apply(card);
  }
}

void PvPScene::CreateGameViews() {
  const Ref<BattleRoomState> state = RoomState();
  if (!state || !gameViews.Empty()) return;
  pvpInfo = Util::DeserializeJson<PvPInfoPacket>(state->seedObjectJson);
  if (!pvpInfo || pvpInfo->BattleSeeds.Count() != 2) {
    Log::Error("A live match without the seeds of two players");
    return Close();
  }
  // The boards stay behind the versus screen while they are built: raised above it, they would take its drawing
  // layer, and the cards that they deal later would fall behind their own board. The overlay goes over them.
  // Until the room plays, a board stands open with no battle in it: the back key on it is the match's to answer.
  const auto seat = [this](const Handle<GameView>& view) {
    view->mayOpenBehind = true;
    view->overridOnQuit = BindWeak([this] { OnQuit(); });
    gameViews.Add(view);
  };
  const auto opened = BindWeak([this, seat](Handle<GameView> view) {
    seat(view);
    if (gameViews.Count() == 1) {
      gv1 = view;
      ClientUtil::LoadScene<GameView>("Battle2", Bind([this, seat](Handle<GameView> second) {
                                        seat(second);
                                        gv2 = second;
                                        ViewsOpened();
                                      }),
                                      this);
    }
  });
  ClientUtil::LoadScene<GameView>("Battle2", opened, this);

  const Ref<BattleSeed> first = pvpInfo->BattleSeeds[0];
  const Ref<BattleSeed> second = pvpInfo->BattleSeeds[1];
  const bool ranked = pvpInfo->GameMod == "PvP";
  ShowLeaderCard(repCard1, first, user, ranked);
  ShowLeaderCard(repCard2, second, user, ranked);
  const auto showTier = [this, ranked](const Handle<PvPRankItem>& badge, const Ref<BattleSeed>& seed) {
    const Ref<PvPRankRecord> record =
        seed->userInfo->LastPvPSeasonRecord ? seed->userInfo->LastPvPSeasonRecord : New<PvPRankRecord>();
    Send(EPopupMsg::ReqPvPRank, {record, CallbackObject<int>([badge, record, ranked](int position) {
                                   if (position != -1) record->Rank = position + 1;
                                   if (!badge) return;
                                   badge->Apply(record);
                                   badge->GetNode()->SetActive(ranked);
                                 })});
  };
  showTier(pvpTier1, first);
  showTier(pvpTier2, second);
  seeds = {first, second};
  nickname1->SetText(first->userInfo->GetNickname());
  nickname2->SetText(second->userInfo->GetNickname());
  if (turnPass) turnPass->GetNode()->SetActive(false);
}

void PvPScene::ViewsOpened() {
  for (const Handle<GameView>& view : gameViews) {
    for (const Handle<Node>& button : {view->quitBtn, view->speedBtn, view->helpBtn}) {
      if (button) button->SetActive(false);
    }
    if (view->currentTurnText) view->currentTurnText->GetNode()->Parent()->SetActive(false);  // with its plate
    if (view->bgHair) view->bgHair->GetNode()->SetActive(false);
    // Both boards come into view under the box below the first name, which holds a card or a tier: the marks of the
    // board's top left, the rules in force and the player's buffs, stand beside it, not under it.
    const Widget* box = repCard1 ? Widget::On(*repCard1->GetNode()->Parent()) : nullptr;
    if (box && box->anchors.left.used) {
      const float right = box->anchors.left.absolute + box->Width();
      float buffsFrom = right;
      if (const Handle<ExtraComponentIconController>& rules = view->extraComponentIconController) {
        StandRightOf(rules->GetNode(), right);
        if (rules->grid) {
          rules->grid->maxPerLine = kRuleCellsPerLine;
          rules->grid->Reposition();
          // The buffs stand level with the rules' second line, right of its two cells.
          buffsFrom = right + kMarksGap + rules->grid->GetNode()->LocalPosition().x +
                      rules->grid->cellWidth * kRuleCellsPerLine;
        }
      }
      if (view->userInfo && view->userInfo->userBuffTable)
        StandRightOf(view->userInfo->userBuffTable->GetNode(), buffsFrom);
    }
  }
  // Each ground turns a little towards the middle, where the other board stands.
  if (gv1->pvpGroundRoot) Tween::Rotate(gv1->pvpGroundRoot, {0, -kGroundTurn, 0}, kGroundTurnSeconds);
  if (gv2->pvpGroundRoot) Tween::Rotate(gv2->pvpGroundRoot, {0, kGroundTurn, 0}, kGroundTurnSeconds);
  RaiseOverlay();
  GameSettings::GameSpeed = kGameSpeed;
  FrameClock::SetScale(kGameSpeed);
  PlaceViews();
  StartRoutine(SendMessageUntil("PvPCommand", Value(Dict{{"Action", "Ready"}, {"Param", ""}, {"ActionIndex", 0}}),
                                [this] { return RoomState() && RoomState()->status == "playing"; }),
               "Ready");
}

// The seat taken back after a restart: the boards once the room is there, and the hub's loading a second later.
Routine PvPScene::CreateViewsWhenSeated() {
  co_await Until([this] { return RoomState() && !RoomState()->seedObjectJson.empty(); });
  CreateGameViews();
  if (root) root->SetActive(true);
  co_await Seconds(kSeatedLoadingSeconds);
  Send(EPopupMsg::ShowBattleLoading, {false});
  // The room has been playing for a while: the start comes through the state it already holds.
  if (!started && RoomState() && RoomState()->status != "waiting") {
    started = true;
    StartRoutine(Start__(), "Start");
  }
}

// Straight to the room, also from a watcher.
Routine PvPScene::SendMessageUntil(std::string type, Value body, std::function<bool()> condition) {
  while (true) {
    if (condition()) co_return;
    if (room) room->Send(type, body);
    co_await RealSeconds(1);
  }
}

// The overlay of the match stands over both boards.
void PvPScene::RaiseOverlay() {
  if (gv1 && gv2) SetSort(std::max(gv1->maxSortOrder, gv2->maxSortOrder) + 1);
}

void PvPScene::_Start() {
  if (started) return;
  started = true;
  StartRoutine(Start__(), "Start");
}

// Each side's nexus and inhibitors in its own colour, and the mode's effects on them; what the mode has none of stays
// as the battle scene made it.
void PvPScene::DressSide(GameView& view, int side, const std::string& mod) {
  const bool arena = mod == "PvPArena";
  const std::string colour = side == 0 ? (arena ? "Yellow" : "Red") : (arena ? "Green" : "Blue");
  if (const Handle<Node> nexus = Resources::LoadTemplate("Characters/PvP_01_" + colour)) view.nexusTemplate = nexus;
  if (const Handle<Node> inhibitor = Resources::LoadTemplate("Characters/PvP_02_" + colour))
    view.inhibitorTemplate = inhibitor;
  const auto ofMode = [&](const Ref<NexusEff>& each) { return each && each->Type == mod; };
  if (const Ref<NexusEff> glow = nexusEffTemplates.Find(ofMode); glow && side < glow->effTemplates.Count())
    view.nexusEffTemplate = glow->effTemplates[side];
  const Ref<DestroyEff> breaks =
      destroyEffTemplates.Find([&](const Ref<DestroyEff>& each) { return each && each->GameMod == mod; });
  if (breaks && breaks->nexusDestroyEff) view.nexusDestroyEff = breaks->nexusDestroyEff;
  if (breaks && breaks->inhibitorDestroyEff) view.inhibitorDestroyEff = breaks->inhibitorDestroyEff;
}

Routine PvPScene::Start__() {
  co_await Until([this] { return gv1 && gv2; });
  co_await NextFrame();
  if (loading) {
    loading->Close();
    loading = nullptr;
  }
  RaiseOverlay();
  PlaceViews();
  for (int i = 0; i < 2; ++i) {
    const Handle<GameView> view = gameViews[i];
    const Ref<BattleSnapShot> origin = GameMaster::GenerateBattleStatus(seeds[i]);
    const Ref<GMPvP> engine = MakePvPEngine(pvpInfo->GameMod, origin);
    const std::string id = origin->User->objectId;
    view->Init(engine, IsLocalSide(id), singlePlay, false, false);
    if (view->ccc) {
      view->ccc->UserActionHandler = Handle<UserActionHandler>(this);
      view->ccc->_touchListener = Handle<TouchListener>(this);
    }
    if (engine->battleStatus->DungeonInfo) {
      engine->battleStatus->DungeonInfo->Img.clear();
      engine->battleStatus->DungeonInfo->Effect.clear();
    }
    DressSide(*view, i, pvpInfo->GameMod);
    // In the arena the other player's heroes, on the field and in the hand, show their box while they are held.
    if (pvpInfo->GameMod == "PvPArena" && !IsLocalSide(id)) OfferHeldCards(*view);
    mapGameViews.Set(id, view);
  }
  if (RoomActionCount() > 2) {
    ForceRefresh();
    co_return;
  }
  // The second board's cards wait on its outer side, as the first board's wait on the left: dealt, they come in
  // from the edge of the screen that is their own.
  for (const auto& [id, card] : gv2->cardMap) {
    if (card) card->GetNode()->SetLocalX(-card->GetNode()->LocalPosition().x);
  }
  pvp = New<PvPMaster>();
  pvp->Init(EngineOf(gv1), EngineOf(gv2));
  UpdateTurnText(turn1, gv1);
  UpdateTurnText(turn2, gv2);
  StartLoops();
  co_await Seconds(0.1f);
}

void PvPScene::OfferHeldCards(const GameView& view) {
  if (!view.ccc) return;
  const auto offer = [](const auto& places) {
    for (const auto& place : places) {
      if (const Handle<PvPArenaCardHolder> holder =
              place ? place->template GetInChildren<PvPArenaCardHolder>() : nullptr) {
        holder->SetHoldable(true);
      }
    }
  };
  offer(view.ccc->fields);
  offer(view.ccc->hands);
}

void PvPScene::StartLoops() {
  ++generation_;
  StartRoutine(GameLoop(), "PvPGameLoop");
  if (observer) return;
  StartRoutine(actionSendLoop(), "PvPSendLoop");
  StartRoutine(actionValidateLoop(), "PvPValidateLoop");
  StartRoutine(viewerMessageSendLoop(), "PvPViewerLoop");
}

void PvPScene::StopLoops() {
  ++generation_;
  for (const char* name : {"PvPGameLoop", "PvPSendLoop", "PvPValidateLoop", "PvPViewerLoop"}) StopRoutine(name);
}
