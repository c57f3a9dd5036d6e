// What the match shows around the boards: which board is in view, the turns, the monsters waiting to enter, and the
// end, as the room decided it.
#include "battle/engine/gm_pvp.h"
#include "battle/model/battle_seed.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/battle_user.h"
#include "battle/model/game_message.h"
#include "battle/rules/components/extra_component.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/artifact_panel.h"
#include "core/json_binding.h"
#include "core/rooms/room_states.h"
#include "data/client/outside/user_action_analyzer.h"
#include "data/client/rooms/pvp_room_records.h"
#include "data/client/rooms/room_client.h"
#include "data/player/user_info.h"
#include "features/online/pvp/pvp_arena_result.h"
#include "features/online/pvp/pvp_loading.h"
#include "features/online/pvp/pvp_result.h"
#include "features/online/pvp/pvp_scene.h"
#include "platform/scene/easing.h"
#include "platform/scene/tween.h"
#include "platform/widgets/label.h"
#include "ui/framework/screen.h"

namespace {

constexpr float kFocusSeconds = 0.5f;
constexpr float kFocusDelay = 0.25f;
constexpr float kMonPassSeconds = 0.7f;
constexpr float kMonArriveSeconds = 0.15f;
constexpr float kEffectSeconds = 1.2f;
constexpr float kAsideX = 50;     // the monster row of the board out of focus stands back by this much
constexpr float kAsideTurn = 30;  // and its ground turns away by these degrees

// Where a board's monster row and ground stand: in focus at rest, out of focus stood back and turned away.
void Stand(const Handle<GameView>& view, float x, float degrees, float delay) {
  if (view->monsterPos) Tween::MoveX(view->monsterPos, x, kFocusSeconds).Eased(Ease::InOutCubic).Delay(delay);
  if (view->pvpGroundRoot)
    Tween::Rotate(view->pvpGroundRoot, {0, degrees, 0}, kFocusSeconds).Eased(Ease::InOutCubic).Delay(delay);
}

void SpawnEffect(const Handle<Node>& effect, const Handle<Node>& parent, Vec3 worldPosition) {
  if (!effect || !parent) return;
  const Handle<Node> copy = Instantiate(effect, parent);
  copy->SetActive(true);
  copy->SetWorldPosition(worldPosition);
  DestroyAfter(copy, kEffectSeconds);
}

}  // namespace

void PvPScene::UpdateTurnText(const Handle<Label>& label, const Handle<GameView>& view) {
  if (!label || !view || !view->master) return;
  label->SetText(ClientUtil::GetLocalStr("CODE_TURN", false, std::max(0, view->master->battleStatus->turn)));
}

// Half the way from one board to the other, in world units: the boards stand a screen's width apart.
float PvPScene::HalfDistance() const {
  const float width = sizeChecker ? sizeChecker->Size().x : 540;
  return gv1 ? gv1->GetNode()->LocalScale().x * width / 2 : 0;
}

// The boards stand side by side; the view is moved over the one in focus.
void PvPScene::PlaceViews() {
  if (!gv1 || !gv2) return;
  const float half = HalfDistance();
  gv1->GetNode()->SetLocalPosition({-half - cameraX, 0, 0});
  gv2->GetNode()->SetLocalPosition({half - cameraX, 0, 0});
}

void PvPScene::Focus(const std::string& userId, float delay) {
  if (!gv1 || !gv2) return;
  Tween::CancelAll(GetNode());
  const float half = HalfDistance();
  float target = 0;
  const bool first = gv1->master && gv1->master->User()->objectId == userId;
  const bool second = gv2->master && gv2->master->User()->objectId == userId;
  if (first) target = -half;
  if (second) target = half;
  if (monList) Tween::CancelAll(monList->GetNode());
  for (const Handle<GameView>& view : {gv1, gv2}) {
    if (view->monsterPos) Tween::CancelMoves(view->monsterPos);
    if (view->pvpGroundRoot) Tween::CancelAll(view->pvpGroundRoot);
  }
  if (first || second) {
    if (monList) {
      const float listHalf = monList->Size().x / 2 + 10;
      Tween::MoveX(monList->GetNode(), first ? -listHalf : listHalf, kFocusSeconds)
          .Eased(Ease::InOutCubic)
          .Delay(delay);
    }
    Stand(gv1, first ? 0 : -kAsideX, first ? 0 : -kAsideTurn, delay);
    Stand(gv2, first ? kAsideX : 0, first ? kAsideTurn : 0, delay);
  }
  const float from = cameraX;
  Tween::Number(GetNode(), from, target, kFocusSeconds, BindWeak([this](float x) {
                  cameraX = x;
                  PlaceViews();
                }))
      .Eased(Ease::InOutCubic)
      .Delay(delay);
}

void PvPScene::SetCenter() { Focus("", 0); }

void PvPScene::ShowOtherPlayerOn() {
  for (const Handle<GameView>& view : gameViews) {
    if (view && view->master && view->master->User()->objectId != currentTurn) {
      return Focus(view->master->User()->objectId, 0);
    }
  }
}

void PvPScene::ShowOtherPlayerOff() { Focus(currentTurn, 0); }

void PvPScene::OnTurnPassed(const std::string& userId) {
  if (blocker) blocker->SetActive(false);
  const Handle<GameView> side = gv1 && gv1->master && gv1->master->User()->objectId == userId ? gv1 : gv2;
  if (turnPass && side && side->master) turnPass->Show(UserBase::GetNickname(side->master->User()->Nickname));
  UpdateTurnText(side == gv1 ? turn1 : turn2, side);
  // Closed as the player would close them, so that the bag opens them again.
  for (const Handle<GameView>& view : gameViews) {
    if (view && view->artifactPanel && view->artifactPanel->IsOpen()) view->artifactPanel->ReqClose();
  }
  Focus(userId, kFocusDelay);
  currentTurn = userId;
}

// A monster that one side felled goes to wait on the other's list: it leaves from where it fell.
void PvPScene::OnMonPass(const Handle<IPopup>& from, const Value& monster, const Value& fell) {
  if (monListViews.Count() < 2) return;
  const bool fromFirst = gameViews.Count() > 0 && from.Get() == gameViews[0].As<IPopup>().Get();
  const Handle<PvpMonListView> list = monListViews[fromFirst ? 1 : 0];
  const Ref<MonsterInfo> info = monster.IsNone() ? nullptr : monster.As<Ref<MonsterInfo>>();
  if (!list) return;
  const Handle<Node> where = fell.IsNone() ? nullptr : fell.As<Handle<Node>>();
  if (monPassEff && where) SpawnEffect(monPassEff, where->Parent(), where->WorldPosition());
  After(kMonPassSeconds, [this, list, info] {
    if (!list) return;
    const Handle<Node> entry = list->AddMon(info);
    if (monAddEff && entry) SpawnEffect(monAddEff, entry, entry->WorldPosition());
  });
}

// A waiting monster leaves its side's list and enters the board at the place it was given there.
void PvPScene::OnMonArrive(const Handle<IPopup>& from, const Value& holder, const Value& at) {
  if (monListViews.Count() < 2) return;
  const bool fromFirst = gameViews.Count() > 0 && from.Get() == gameViews[0].As<IPopup>().Get();
  const Handle<PvpMonListView> list = monListViews[fromFirst ? 0 : 1];
  if (!list) return;
  if (const Handle<Node> first = list->FirstEntry(); first && monRemoveEff) {
    SpawnEffect(monRemoveEff, list->grid->GetNode()->Parent(), first->WorldPosition());
  }
  const Handle<Node> board = holder.IsNone() ? nullptr : holder.As<Handle<Node>>();
  const Vec3 local = at.IsNone() ? Vec3{} : at.As<Vec3>();
  After(kMonArriveSeconds, [this, list, board, local] {
    if (list) list->RemoveOne();
    if (!monArriveEff || !board) return;
    const Handle<Node> copy = Instantiate(monArriveEff, board);
    copy->SetActive(true);
    copy->SetLocalPosition(local);
    DestroyAfter(copy, kEffectSeconds);
  });
}

void PvPScene::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  if (msg == EPopupMsg::OnQuit) return OnQuit();
  ScenePopupController::OnMessage(sender, msg, param);
  const auto from = [&sender](const char* name) { return sender && sender->GetName() == name; };
  switch (msg) {
    case EPopupMsg::PvPTurnPassed:
      if (param.Count() > 1) OnTurnPassed(param[1].ToString());
      break;
    case EPopupMsg::PvPOpponentDie:
      if (!param.Empty()) Focus(param[0].ToString(), kFocusDelay);
      break;
    case EPopupMsg::PvPMonPass: OnMonPass(Handle<IPopup>(sender.Get()), param.GetOr(0), param.GetOr(1)); break;
    case EPopupMsg::PvPMonArrive:
    case EPopupMsg::PvPMonArriveTooMuch:
      OnMonArrive(Handle<IPopup>(sender.Get()), param.GetOr(0), param.GetOr(1));
      break;
    case EPopupMsg::PvPLoadingShowFinished:
      Send(EPopupMsg::PvPBattleStart);
      CreateGameViews();
      if (root) root->SetActive(true);
      break;
    case EPopupMsg::OnBattleEndResult:
      if (from("PvPResult") || from("PvPArenaResult")) {
        for (const Handle<GameView>& view : gameViews) {
          if (view) view->OnMessage(this, EPopupMsg::OnBattleEndResult, {});
        }
      }
      break;
    case EPopupMsg::Closed:
      if (resultPopup && sender && sender.Get() == resultPopup.As<IPopup>().Get()) Close();
      break;
    default: break;
  }
}

Routine PvPScene::ShowPvPResult() {
  co_await Until([this] { return RoomState() && !RoomState()->resultInfoJson.empty(); });
  if (!resultInfo) resultInfo = Util::DeserializeJson<PvPResultInfo>(RoomState()->resultInfoJson);
  if (!resultInfo) resultInfo = New<PvPResultInfo>();
  bool presented = false;
  if (loading) {
    const Handle<PvPLoading> screen = loading;
    screen->Close();
    loading = nullptr;
    for (const Handle<Node>& child : GetNode()->Children()) child->SetActive(false);
    presented = true;  // the match never showed: straight to the result
    co_await Until([screen] { return !screen || !screen->GetNode()->IsActive(); });
  }
  // A match that the room never dealt, for a deck it turned down, has nothing to show and counts nowhere: why, and
  // away. The room has told its player whose deck it was.
  if (RoomState()->seedObjectJson.empty()) {
    if (!observer && !resultInfo->Error.empty()) Toast(ClientUtil::GetLocalStr(resultInfo->Error));
    Close();
    co_return;
  }
  if (!presented && resultInfo->AbnormalFinish) co_await ShowAbnormalEnd();
  if (observer) {
    Close();
    co_return;
  }
  const std::string mod = pvpInfo ? pvpInfo->GameMod : "PvP";
  // A friendly match and a guild battle's duel end in a word; the guild battle tells the rest on its map.
  if (IsGuildDuelMode(mod) || mod == "PvPTraining") {
    Toast(user && user->objectId == resultInfo->Winner ? "Win" : "Lose");
    Close();
    co_return;
  }
  OpenResultScreen(mod == "PvPArena");
}

// A match that ended early, a player gone or given up: the winner's board is shown breaking the other's nexus.
Routine PvPScene::ShowAbnormalEnd() {
  Focus(resultInfo->Winner, kFocusDelay);
  co_await Seconds(1);
  for (const Handle<GameView>& view : gameViews) {
    if (!view) continue;
    view->HideChildPopups();
    if (view->ccc) view->ccc->Block(false);
  }
  for (const Handle<GameView>& view : gameViews) {
    if (!view || !view->master || view->master->User()->objectId != resultInfo->Winner) continue;
    const auto end = New<GameMessage>(*view->master);
    const auto rule = New<ExtraComponent>();
    rule->SetState(UpdateState::End);
    end->Set("ExtraComponent", Value(rule));
    co_await view->PvPNexus(end);
  }
}

void PvPScene::OpenResultScreen(bool arena) {
  const Ref<PvPResultInfo> result = resultInfo;
  const List<Ref<BattleSeed>> shown = seeds;
  if (arena) {
    ClientUtil::LoadScene<PvPArenaResult>("PvPArenaResult",
                                          BindWeak([this, result, shown](Handle<PvPArenaResult> screen) {
                                            resultPopup = screen;
                                            screen->Init(user, shown, result);
                                            UserActionAnalyzer::Instance().AnalyticsLogEvent("PvPArenaResult");
                                          }),
                                          this);
    return;
  }
  ClientUtil::LoadScene<PvPResult>("PvPResult", BindWeak([this, result, shown](Handle<PvPResult> screen) {
                                     resultPopup = screen;
                                     screen->Init(user, shown, result);
                                     UserActionAnalyzer::Instance().AnalyticsLogEvent("PvPResult");
                                   }),
                                   this);
}
