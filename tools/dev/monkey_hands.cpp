/*
 * Turns dice rolls into touches, drags, typed text and back keys, and plays a battle's turns with
 * moves that a bot picks. Act does one step: sometimes it hands over to PlayBattleTurn, which
 * repeats PlayBattleMove until the turn passes or something blocks it, and otherwise it spends the
 * list left in touchables_ on one random gesture. Presses and drags end in Pointer, which runs a
 * frame for each state of the pointer, so game time passes inside these calls and nodes found
 * earlier may be gone afterwards. CountBattle only watches and sends no input.
 */
#include "dev/monkey_player.h"

#include "app/hub/game_manager.h"
#include "app/hub/home/card_on_table.h"
#include "app/hub/home/main_card_table.h"
#include "battle/engine/battle_bots.h"
#include "battle/engine/game_master.h"
#include "battle/engine/in_game_popup_box.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/user_action.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/big_card_selector.h"
#include "battle/view/widgets/card_control_center.h"
#include "battle/view/widgets/card_controller.h"
#include "battle/view/widgets/card_selector.h"
#include "battle/view/widgets/in_game_popup_view.h"
#include "battle/view/widgets/replay_controller.h"
#include "core/rooms/room_states.h"
#include "data/player/user_info.h"
#include "features/online/pvp/pvp_scene.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/scene/scene.h"
#include "platform/widgets/controls.h"

namespace MonkeyPlay {

// A widget that states whether it is touchable settles the matter, also with a no; listeners count
// only where it states nothing.
bool Monkey::CatchesPointer(const Node& node) {
  const Widget* widget = Widget::On(node);
  if (widget && widget->touchable) return *widget->touchable;
  for (const Ref<Component>& component : node.ComponentView()) {
    if (dynamic_cast<const PointerListener*>(component.Get())) return true;
  }
  return false;
}

// Probes the centre of each widget that catches the pointer and records the node that the hit test
// returns there, which may be another one lying on top. Ten buttons under one cover therefore give
// a single entry, the cover.
List<Touchable> Monkey::Touchables(const List<SeenWidget>& widgets) {
  List<Touchable> found;
  const Vec2 size = Front().Size();
  const Rect screen{0, 0, size.x, size.y};
  for (const SeenWidget& widget : widgets) {
    const Vec2 point = widget.place.Center();
    if (!screen.Contains(point) || !CatchesPointer(*widget.node)) continue;
    const Handle<Node> hit = Front().HitTest(point);
    if (!hit || found.Any([&](const Touchable& each) { return each.node == hit; })) continue;
    // The place is that of the node hit, if it is among the widgets seen; otherwise the probed
    // widget's place stands in.
    const int seen = widgets.FindIndex([&](const SeenWidget& each) { return each.node == hit; });
    found.Add({hit, point, seen >= 0 ? widgets[seen].place : widget.place, static_cast<bool>(hit->Get<TextInput>())});
  }
  // The home table's line-up is no widget: its cards take presses through the camera that shows them, also
  // through a lesson's cover while the lesson points at one of them.
  const Handle<MainCardTable> table = MainCardTable::Instance;
  if (table && table->cam && table->cam->IsActiveInScene() && table->lineUpTouchArea &&
      table->lineUpTouchArea->IsActive()) {
    for (const Handle<CardOnTable>& card : table->GetAllCards()) {
      // A card has no widget's rectangle, so it gets one of 2 by 2 around the point where the
      // camera shows it.
      if (!card || !card->interactable || !card->GetNode()->IsActiveInScene()) continue;
      const Vec3 at = table->cam->WorldToScreen(card->GetNode()->WorldPosition());
      const Vec2 point{at.x, at.y};
      if (!screen.Contains(point)) continue;
      if (table->forceCardClick || !Front().HitTest(point))
        found.Add({card->GetNode(), point, Rect{point.x - 1, point.y - 1, 2, 2}});
    }
  }
  return found;
}

Vec2 Monkey::Anywhere() {
  const Vec2 size = Front().Size();
  return {static_cast<float>(dice_.Between(0, ToInt32(size.x) - 1)),
          static_cast<float>(dice_.Between(0, ToInt32(size.y) - 1))};
}

// Favours what has been pressed least: a weight of 1000 for a node never pressed, 500 after one
// press, 250 after three, and never below 1, so that nothing drops out and the total stays
// positive. Presses are counted by the node's path, so nodes with the same path share a count.
// With nothing to choose from, or in 15 of 100 cases, the point is anywhere on the screen and is
// not counted.
Vec2 Monkey::SomewhereToPress(const List<Touchable>& touchables) {
  if (touchables.Empty() || dice_.Percent(15)) return Anywhere();
  const List<int> weights = touchables.Select(
      [&](const Touchable& each) { return std::max(1, 1000 / (1 + presses_.GetOr(each.node->Path()))); });
  int total = 0;
  for (const int weight : weights) total += weight;
  // With weights 1000, 500 and 250 the roll lies in 0 to 1749; a roll of 1200 loses the first
  // 1000, and the 200 left is below 500, so the second is chosen. As the roll is below the total,
  // the loop stops before the weights run out.
  int roll = dice_.Between(0, total - 1);
  int chosen = 0;
  while (roll >= weights[chosen]) roll -= weights[chosen++];
  presses_.GetOrAdd(touchables[chosen].node->Path()) += 1;
  return touchables[chosen].point;
}

// The frame after each injection lets the game see this state before the next one replaces it; a
// press and its release thus take two frames at least.
void Monkey::Pointer(Vec2 point, bool down) {
  Front().InjectPointer(point, down);
  Frame();
}

// Of 100 rolls 58 are a tap, 10 a long press, 12 a drag, 5 typing, 4 the back key and 11 a wait.
void Monkey::Act() {
  if (GetEngine().IsQuitting()) return;
  if (dice_.Percent(kSkilledMovePercent) && PlayBattleTurn()) return;
  // Taken out of the member, so that one list serves one gesture. It still fits the screen here:
  // PlayBattleTurn returns false only when it has neither moved nor waited.
  const List<Touchable> touchables = std::exchange(touchables_, {});
  const int roll = dice_.Between(0, 99);
  if (roll < 58) {
    const Vec2 point = SomewhereToPress(touchables);
    Pointer(point, true);
    Frames(dice_.Between(1, 4));
    Pointer(point, false);
  } else if (roll < 68) {
    const Vec2 point = SomewhereToPress(touchables);
    Pointer(point, true);
    // Tenths of a second: held for 0.5 to 2.5 seconds.
    WaitFor(dice_.Between(5, 25) / 10.0f);
    Pointer(point, false);
  } else if (roll < 80) {
    Drag(SomewhereToPress(touchables), dice_.Percent(50) ? Anywhere() : SomewhereToPress(touchables));
  } else if (roll < 85) {
    Type(touchables);
  } else if (roll < 89) {
    Front().InjectBackKey();
    Frames(2);
  } else {
    WaitFor(dice_.Between(5, 50) / 10.0f);
  }
}

// Outside a live match this is whichever battle view the scenes hold. In a match it is the view
// filed under the player's own id, and null before the start, after the end or while Known() is
// false.
Handle<GameView> Monkey::PlayersBattle() {
  const Handle<PvPScene> match = Scenes::Find<PvPScene>();
  if (!match) return Scenes::Find<GameView>();
  if (!match->started || match->over || !Known()) return nullptr;
  return match->mapGameViews.GetOr(GameManager::Instance()->user_deprecated->objectId);
}

// In a live match the match and the player's board must both say so. The view must have its ccc,
// which the callers check first.
bool Monkey::PlayersTurn(const GameView& view) {
  const Handle<PvPScene> match = Scenes::Find<PvPScene>();
  if (match && (!match->pvp || match->pvp->currentTurn != GameManager::Instance()->user_deprecated->objectId))
    return false;
  return view.ccc->myTurn;
}

// True while the room lists actions that the match has not reached, such as an index of 5 with 7
// actions, or while some wait in the buffer.
bool Monkey::MatchCatchingUp() {
  const Handle<PvPScene> match = Scenes::Find<PvPScene>();
  if (!match) return false;
  const Ref<BattleRoomState> state = match->RoomState();
  return (state && match->actionIndex < state->userActions.Count()) || !match->actionBuffer.Empty();
}

// Returns true only when input was sent, not when the battle accepted it; PlayBattleTurn checks
// that by the count of user actions.
bool Monkey::PlayBattleMove() {
  const Handle<GameView> view = PlayersBattle();
  if (!view || !view->master || !view->ccc || view->waitingForProcess) return false;
  if (Scenes::Find<ReplayController>()) return false;  // a battle played back takes no moves
  const Ref<BattleSnapShot> battle = view->master->battleStatus;
  if (!battle || battle->IsOver) return false;
  const auto at = [&](const std::string& name) -> std::optional<Vec2> {
    Handle<Node> node = view->GetNode()->FindDeep(name);  // on the player's own board in a live match
    if (!node) node = Scenes::FindNode(name);
    return node && node->IsActiveInScene() ? Front().PointOf(*node) : std::nullopt;
  };
  // Comes before the question of whose turn it is, so a pop-up is answered on the other side's
  // turn too.
  if (battle->currentPopupBox) return AnswerBattlePopup(*view, *battle->currentPopupBox);
  if (!PlayersTurn(*view) || view->ccc->IsBlock()) return false;
  const Ref<UserAction> move = BestCombinationBot(*battle);
  if (!move) return false;
  std::optional<Vec2> from, to;
  // The parameters run against the drag: Param1 is the field and Param2 the place in the hand, so
  // 2 and 0 drag HandPlace0 to field2. An action not named here leaves both ends empty and no move
  // is made.
  if (move->Action == "SwapCard") {
    from = at(Format("HandPlace{0}", move->Param2));
    to = at(Format("field{0}", move->Param1));
  } else if (move->Action == "Attack" || move->Action == "Discard") {
    from = at(Format("field{0}", move->Param1));
    to = at(move->Action == "Attack" ? "attackArea" : "discardArea");
  }
  if (!from || !to) return false;
  Drag(*from, *to);
  ++skilledMoves_;
  return true;
}

bool Monkey::AnswerBattlePopup(GameView& view, const InGamePopupBox& box) {
  // The battle may hold a box whose view does not exist yet; false then lets the caller wait or
  // leave.
  const Handle<InGamePopupView> popup = view.childPopups.GetOr(box.ID);
  if (!popup) return false;
  const auto at = [&](const Component& part) -> std::optional<Vec2> {
    return part.GetNode()->IsActiveInScene() ? Front().PointOf(*part.GetNode()) : std::nullopt;
  };
  // A draft: a candidate dragged onto one of the places, or the picks confirmed.
  if (const Handle<BigCardSelector> draft = popup.As<BigCardSelector>()) {
    // Confirming is left to chance even when it is possible, so that drafts also see picks
    // changed. A button without a point on screen falls through to a drag.
    if (draft->btnConfirm && draft->btnConfirm->IsInteractable() && dice_.Percent(30)) {
      if (const std::optional<Vec2> confirm = at(*draft->btnConfirm)) {
        Pointer(*confirm, true);
        Pointer(*confirm, false);
        ++skilledMoves_;
        return true;
      }
    }
    const List<Handle<CandidateCardPlace>> candidates = draft->candidates.Where([](const auto& one) { return one; });
    const List<Handle<ArenaCardSelectArea>> places = draft->areas.Where([](const auto& one) { return one; });
    if (candidates.Empty() || places.Empty()) return false;
    const std::optional<Vec2> from = at(*dice_.Pick(candidates)), to = at(*dice_.Pick(places));
    if (!from || !to) return false;
    Drag(*from, *to);
    ++skilledMoves_;
    return true;
  }
  // Else one of its buttons, as a player would choose: on with the arena, the lab's artifact, the tale's next page,
  // or home from a defeat.
  List<Vec2> buttons;
  for (const Handle<Button>& button : popup->GetNode()->GetAllInChildren<Button>()) {
    if (!button->IsInteractable()) continue;
    if (const std::optional<Vec2> point = at(*button)) buttons.Add(*point);
  }
  // The node named "btn" serves only when the pop-up itself offers no button that can be pressed.
  if (const Handle<Node> named = Scenes::FindNode("btn"); buttons.Empty() && named && named->IsActiveInScene()) {
    if (const std::optional<Vec2> point = Front().PointOf(*named)) buttons.Add(*point);
  }
  if (buttons.Empty()) return false;
  const Vec2 point = dice_.Pick(buttons);
  Pointer(point, true);
  Pointer(point, false);
  ++skilledMoves_;
  return true;
}

// Plays until a limit of game time or of moves is reached, the battle ends or nothing more can be
// done. The view is fetched anew in each round, since the frames run by a move may have replaced
// it.
bool Monkey::PlayBattleTurn() {
  int moves = 0;
  bool waited = false;
  for (const double until = gameSeconds_ + kTurnSeconds;
       gameSeconds_ < until && moves < kTurnMoves && !GetEngine().IsQuitting();) {
    const Handle<GameView> view = PlayersBattle();
    if (!view || !view->master || !view->ccc || !view->master->battleStatus || view->master->battleStatus->IsOver)
      break;
    const Ref<BattleSnapShot> battle = view->master->battleStatus;
    // These are read before the move, because the move itself runs frames that can close the
    // pop-up, pass the turn or add actions.
    const bool answering = static_cast<bool>(battle->currentPopupBox);
    const bool myTurn = PlayersTurn(*view);
    const bool busy =
        view->waitingForProcess || view->ccc->IsBlock() || !view->singlePlayMsgQueue.Empty() || MatchCatchingUp();
    const int before = battle->userActions.Count();
    if (PlayBattleMove()) {
      ++moves;
      // Gives the battle time to record the action before the count is compared.
      Frames(dice_.Between(4, 16));
      // A lesson may hold the battle to the one move it teaches: the random presses must find that.
      if (!answering && battle->userActions.Count() == before) break;
      continue;
    }
    // No move now: on the player's turn something else stands in the way, a pop-up, a pause or a lesson's cover, which
    // the random presses must deal with; after a move the turn may have passed.
    if ((myTurn && !busy) || (!myTurn && moves > 0)) break;
    // Reached on the player's turn while the battle is busy, or on the other side's turn before
    // any move was made.
    WaitFor(0.25f);
    waited = true;
  }
  // Waiting counts as having acted: frames have passed, and the caller's list of touchables no
  // longer describes the screen.
  return moves > 0 || waited;
}

void Monkey::CountBattle() {
  const Handle<GameView> view = PlayersBattle();
  if (!view || !view->master || !view->master->battleStatus) return;
  const auto* engine = view->master.Get();
  // The engine's address is only compared, to tell one battle from the next. A battle first seen
  // when already over counts as shown and as ended in the same call.
  if (engine != lastBattle_) {
    lastBattle_ = engine;
    lastBattleOver_ = false;
    ++battlesShown_;
  }
  if (!lastBattleOver_ && view->master->battleStatus->IsOver) {
    lastBattleOver_ = true;
    ++battlesEnded_;
  }
}

// With 4 frames the pointer is down at 0, 0.25, 0.5, 0.75 and 1 of the way, so it presses exactly
// on the start and arrives exactly at the end before the release. There are at least 3 frames, so
// the division never meets zero.
void Monkey::Drag(Vec2 from, Vec2 to) {
  const int frames = dice_.Between(3, 20);
  for (int frame = 0; frame <= frames; ++frame) {
    Pointer(Lerp(from, to, static_cast<float>(frame) / frames), true);
  }
  if (dice_.Percent(70)) {
    for (int rest = dice_.Between(1, 30); rest > 0; --rest) Pointer(to, true);  // else it is a fling
  }
  Pointer(to, false);
}

// Taps one of the text fields first, if there are any; the text is injected either way.
void Monkey::Type(const List<Touchable>& touchables) {
  const List<Touchable> fields = touchables.Where([](const Touchable& each) { return each.typesText; });
  if (!fields.Empty()) {
    const Vec2 point = dice_.Pick(fields).point;
    Pointer(point, true);
    Pointer(point, false);
  }
  std::string text;
  // Counts pieces, not characters: a piece is a whole word in 8 of 100 cases, so the text can be
  // longer than 14 letters.
  for (int letters = dice_.Between(1, 14); letters > 0; --letters) {
    if (dice_.Percent(8)) {
      text += dice_.Pick(kTypedWords);
    } else {
      text += kTypedLetters[dice_.Between(0, static_cast<int>(kTypedLetters.size()) - 1)];
    }
  }
  Front().InjectText(text);
  Frame();
}

}  // namespace MonkeyPlay
