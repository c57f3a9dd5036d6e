// The guild battle's screen: the player's tile battles, and the map's controls over any battle shown above the map.
#include "battle/engine/game_master.h"
#include "battle/model/battle_seed.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/dungeon_info.h"
#include "battle/model/last_status.h"
#include "battle/model/user_action.h"
#include "battle/view/scene/game_view.h"
#include "core/backend_protocol.h"
#include "core/json_binding.h"
#include "core/services/game_settings.h"
#include "data/client/rooms/room_client.h"
#include "data/master/master_artifact.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "features/guild_battle/guild_battle.h"
#include "features/guild_battle/guild_battle_minimap.h"
#include "features/modes/mode_battle.h"
#include "platform/scene/clock.h"
#include "platform/scene/tween.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/sprite.h"
#include "platform/widgets/widget.h"
#include "ui/widgets/results/reward_bar.h"

// --- a tile battle of the player's ---

// The loading screen of a tile battle, the player's own or one watched: a boss's, an artifact's or a plain tile's.
Ref<TileBattleSeed> GuildBattle::ShowTileBattleLoading(const std::string& battleData) {
  HideTileInfoPopup();
  SendToFather(EPopupMsg::WaitBoxOff);
  const auto seed = Util::RecordFrom<TileBattleSeed>(BackendProtocol::Read(battleData));
  const bool boss = seed->Mod == "GuildBattleBossBattle";
  const std::string mode = boss                       ? "GuildBattle_Boss"
                           : seed->FoundArtifact >= 0 ? "FoundGuildBattleArtifact"
                                                      : "GuildBattle";
  SendToFather(EPopupMsg::ShowBattleLoading, {true, user->Level, mode, boss ? -1 : seed->FoundArtifact});
  return seed;
}

bool GuildBattle::NewBattleDataOrGone() const {
  const Ref<GuildPlayerState> me = Me();
  return !me || (!me->battleData.empty() && me->battleData != battleData);
}

// The room names the player on the tile first and deals the battle's seed after: the start waits for the seed.
Routine GuildBattle::StartBattle() {
  co_await Until([this] { return NewBattleDataOrGone(); });
  const Ref<GuildPlayerState> me = Me();
  if (!me) co_return;
  battleData = me->battleData;
  const Ref<TileBattleSeed> seed = ShowTileBattleLoading(battleData);
  const bool boss = seed->Mod == "GuildBattleBossBattle";
  const auto engine = New<GameMaster>(GameMaster::GenerateBattleStatus(seed));
  const int artifact = boss ? -1 : seed->FoundArtifact;
  ModeBattle::OpenBattle(engine, this, false, BindWeak([this, artifact](const Handle<GameView>& view) {
                           // A duel dealt meanwhile goes first.
                           if (pvpBattleView) {
                             view->Close();
                             return;
                           }
                           singleBattleView = view;
                           view->overrideBattleEnd =
                               BindWeak([this](bool win, bool quit) { OnTileBattleEnd(win, quit); });
                           ShowFoundArtifact(view, artifact);
                           if (view->speedBtn) view->speedBtn->SetActive(false);
                           SetBattleSpeed();
                           RestartRoutine(SendUserAction(), "SendUserAction");
                         }));
}

// A tile battle is played at one speed for everyone, whatever the player's own setting.
void GuildBattle::SetBattleSpeed() {
  if (!battleSpeedSet) speedBefore = GameSettings::GameSpeed;
  battleSpeedSet = true;
  GameSettings::GameSpeed = kBattleSpeed;
  FrameClock::SetScale(kBattleSpeed);
}

// The artifact the battle finds, in the battle's stage reward slot.
void GuildBattle::ShowFoundArtifact(const Handle<GameView>& view, int artifactId) {
  const Handle<RewardBar> slot = view->arenaStageReward;
  const auto artifact = FindByID(MasterTable::Instance().MasterGuildBattleArtifact, artifactId);
  if (!slot || !artifact) return;
  slot->SetActive(true);
  if (slot->rewardCard) slot->rewardCard->SetActive(false);
  if (slot->rewardIcon) {
    slot->rewardIcon->SetActive(true);
    slot->rewardIcon->SetSprite(artifact->Img);
  }
  slot->rewardName->SetText("");
  slot->rewardValue->SetText(artifact->GetName());
  // The slot is drawn small: the name keeps the smallest size the battle's texts read at, and takes the width the
  // empty name label leaves, from where a reward's name starts to the value's own right margin.
  const float scale = slot->GetNode()->LocalScale().x;
  const Handle<Label> name = slot->rewardValue;
  name->fontSize = static_cast<int>(std::ceil(kSmallestText / (scale > 0 ? scale : 1)));
  name->minFontSize = name->fontSize;
  if (const Handle<Widget> frame = slot->GetNode()->Get<Widget>()) {
    name->maxWidth = std::max(name->maxWidth, frame->Width() - kSlotNameLeft - kSlotMargin);
  }
}

// Every tenth of a second the room hears of the battle's inputs once they have grown: all of them, numbered, so that a
// report lost on the way is made good by the next. One report waits for the last to leave, five seconds at most.
Routine GuildBattle::SendUserAction() {
  List<Ref<UserAction>> buffer;
  while (singleBattleView && room) {
    const List<Ref<UserAction>>& actions = singleBattleView->master->battleStatus->userActions;
    if (actions.Count() > buffer.Count()) {
      for (int i = 0; i < actions.Count(); ++i) actions[i]->Index = i;
      for (int i = buffer.Count(); i < actions.Count(); ++i) buffer.Add(actions[i]);
      List<Value> sent;
      for (const Ref<UserAction>& action : buffer) sent.Add(Value(Util::ObjectToDic(action)));
      int64_t ticket = 0;
      try {
        ticket = room->Send("ReportTileBattleUserActions", Value(std::move(sent)));
      } catch (const std::exception& error) {
        Log::Warning("UserActions Send Exception : {0}", error.what());
      }
      const Ref<JoinedRoom> through = room;
      const double waited = FrameClock::UnscaledNow();
      co_await Until([through, ticket, waited] {
        return through->HasSent(ticket) || FrameClock::UnscaledNow() - waited >= kReportWaitSeconds;
      });
      if (!through->HasSent(ticket)) Log::Warning("Fail to Send");
    }
    co_await RealSeconds(kReportSeconds);
  }
}

void GuildBattle::OnTileBattleEnd(bool win, bool quit) {
  StopRoutine("SendUserAction");
  if (!singleBattleView || !room) return;
  const Ref<BattleSnapShot> state = singleBattleView->master->battleStatus;
  // The room replays the battle and settles the tile, which ends the player's fight on it; or says why not.
  const Handle<GuildBattle> self = this;
  const int refused = refusalsHeard;
  const std::string tile = curBattleTileID;
  const auto settled = [self, refused, tile] {
    return !self || self->refusalsHeard > refused || self->curBattleTileID != tile;
  };
  room->Ask("TileBattleEnd",
            Dict{{"BattleSeedJson", battleData},
                 {"Win", win},
                 {"Quit", quit},
                 {"ClearedStage", 0},
                 {"CurrentStage", state->DungeonInfo ? state->DungeonInfo->currentStage : 0},
                 {"Turn", state->turn},
                 {"UserActions", Util::SerializeJson(state->userActions)},
                 {"MasterTableStamp", MasterTable::Instance().TimeStamp},
                 {"GMVersion", "3.5.49"},
                 {"PlayTime", static_cast<double>(singleBattleView->master->playTime)},
                 {"ClientLastStatus", Util::SerializeJson(Util::GetLastStatus(state))}},
            settled, kFightAnswerSeconds);
  SendToFather(EPopupMsg::WaitBoxOn);
}

// --- the map's controls over a battle ---

void GuildBattle::OnBattleStart() {
  HideTileInfoPopup();
  for (const Handle<Node>& node : enableInBattle) node->SetActive(true);
  for (const Handle<Node>& node : disableInBattle) node->SetActive(false);
  StopRoutine("AfterSlideOut");
  SetControlsShown(false);
  shoUIInBattleBtn->SetActive(true);
  if (minimap) {
    minimap->HideFocusFrame();
    // The minimap stands on a sheet of its own, which a duel's boards, opened behind the duel's own sheet, would not
    // cover: it would take the presses meant for the duel's monsters. So would the arrows.
    minimap->GetNode()->SetActive(false);
  }
  pingUIRoot->SetActive(false);
  outerTilePointer->SetActive(false);
  // The battle screen comes in front of the map first; the controls then stand in front of it.
  AfterFrames(1, [this] { RaiseOverBattle(); });
}

void GuildBattle::OnBattleEnd() {
  FrameClock::SetScale(1);
  if (battleSpeedSet) GameSettings::GameSpeed = speedBefore;
  battleSpeedSet = false;
  LowerFromBattle();
  for (const Handle<Node>& node : enableInBattle) node->SetActive(false);
  for (const Handle<Node>& node : disableInBattle) node->SetActive(true);
  StopRoutine("AfterSlideOut");
  for (const Handle<Panel>& group : {topUIRoot, bottomUIRoot}) {
    Tween::CancelAll(group);
    if (const Handle<PositionTweener> move = MoveOf(group)) move->SetEnabled(false);
    group->SetAlpha(1);
    group->ResetToAnchors();  // where the bars rest
    group->SetActive(initFinished && openingDone);
  }
  shoUIInBattleBtn->SetActive(false);
  inBattleBlocker->SetActive(false);
  pvpOnObservingBtn->SetActive(false);
  chatBalloon->SetActive(false);
  if (minimap) {
    minimap->GetNode()->SetActive(openingDone);
    minimap->ShowFocusFrame();
  }
  const bool shown = !isPreview && !resultShown && IsBattleSettingSelected();
  pingUIRoot->SetActive(shown);
  contributionViewer->SetActive(shown);
  outerTilePointer->SetActive(!resultShown);
  outerTilePointer->UpdateNonOverlapWidget();
}

// How far a bar moves to leave the screen: the top one up, the bottom one down, by its height.
Vec3 GuildBattle::SlideOf(const Handle<Panel>& group) const {
  return {0, group == topUIRoot ? group->Height() : -group->Height(), 0};
}

Handle<PositionTweener> GuildBattle::MoveOf(const Handle<Panel>& group) const {
  return group == topUIRoot ? topUIMove : bottomUIMove;
}

// Over a battle the two bars are either in, opaque, or out of sight and taking no touch.
void GuildBattle::SetControlsShown(bool shown) {
  for (const Handle<Panel>& group : {topUIRoot, bottomUIRoot}) {
    Tween::CancelAll(group);
    if (const Handle<PositionTweener> move = MoveOf(group)) move->SetEnabled(false);
    group->SetAlpha(shown ? 1 : 0);
    group->SetActive(shown);
  }
}

// Each bar slides in from beyond its own edge of the screen to where it rests, which its anchors give at the screen's
// present size.
void GuildBattle::SlideControlsIn() {
  StopRoutine("AfterSlideOut");
  SetControlsShown(true);
  for (const Handle<Panel>& group : {topUIRoot, bottomUIRoot}) {
    group->ResetToAnchors();
    const Vec3 rest = group->GetNode()->LocalPosition();
    const Handle<PositionTweener> move = MoveOf(group);
    if (!move) continue;
    move->from = rest + SlideOf(group);
    move->to = rest;
    move->Replay();
  }
}

void GuildBattle::ShowUIForBattle() {
  if (!singleBattleView && !pvpBattleView) return;
  SlideControlsIn();
  inBattleBlocker->SetActive(true);
  shoUIInBattleBtn->SetActive(false);
  pvpOnObservingBtn->SetActive(false);
  chatBalloon->SetActive(false);
}

void GuildBattle::HideUIForBattle() {
  if (!topUIRoot->IsActive()) return;
  inBattleBlocker->SetActive(false);
  for (const Handle<Panel>& group : {topUIRoot, bottomUIRoot}) {
    if (const Handle<PositionTweener> move = MoveOf(group)) move->PlayReverse();
  }
  RestartRoutine(AfterSlideOut(), "AfterSlideOut");
}

// Once the bars are out of sight, the button that brings them back shows in their stead.
Routine GuildBattle::AfterSlideOut() {
  co_await Until([this] { return !topUIMove || !topUIMove->IsEnabled(); });
  // A battle that closed meanwhile has put the bars back on the map.
  if (!singleBattleView && !pvpBattleView) co_return;
  shoUIInBattleBtn->SetActive(true);
  pvpOnObservingBtn->SetActive(!observeTileID.empty() && bool(singleBattleView));
  SetControlsShown(false);
}

// The panels that stand over a battle: the blocker, the two bars, then the buttons and the balloon.
void GuildBattle::RaiseOverBattle() {
  const Handle<ScenePopupController> view =
      singleBattleView ? Handle<ScenePopupController>(singleBattleView) : pvpBattleView;
  if (!view || sceneClosed) return;
  // Above the battle's own top layer, which a cut-in may use. Raised only while the battle is open: a battle screen
  // brought in front of a panel on the top layer would take that layer, above its own cards.
  int front = 0;
  for (const Handle<Panel>& panel : view->GetNode()->GetAllInChildren<Panel>(Search::WithInactive)) {
    if (panel->sortingLayer == "Top") front = std::max(front, panel->sortingOrder + 1);
  }
  int depth = view->GetMaxDepth() + 1;
  const bool saved = !savedOrders.Empty();
  for (const Handle<Panel>& panel : {inBattleBlocker, topUIRoot, bottomUIRoot, overWatched}) {
    if (!saved) savedOrders.Add({panel->sortingLayer, panel->sortingOrder, panel->depth});
    panel->sortingLayer = "Top";
    panel->sortingOrder = front;
    panel->depth = depth++;
  }
}

// Back to where the screen had them, as a part of the map's sheet.
void GuildBattle::LowerFromBattle() {
  if (savedOrders.Empty()) return;
  int i = 0;
  for (const Handle<Panel>& panel : {inBattleBlocker, topUIRoot, bottomUIRoot, overWatched}) {
    const PanelOrder& order = savedOrders[i++];
    panel->sortingLayer = order.layer;
    panel->sortingOrder = order.order;
    panel->depth = order.depth;
  }
  savedOrders.Clear();
}
