#include "battle/view/sequences/sequence_links.h"

#include "base/not_yet.h"
#include "battle/model/game_message.h"
#include "battle/view/widgets/monster_viewer.h"

#include <random>

namespace SequenceLinks {

namespace {

void Pending(std::string_view what) { NotYet(Format("the battle's {0}", what), Asked::InBackground); }

std::mt19937& ViewRandom() {
  static std::mt19937 random{std::random_device{}()};
  return random;
}

}  // namespace

Routine PlaySideBySide(GameView& view, Ref<GameMessage> parent, bool settleBeforeSerial) {
  // Started routines are kept by handle: they outlive the parent's list, which the children may change.
  List<RoutineHandle> started;
  for (int i = 0; i < parent->children.Count(); ++i) {
    const Ref<GameMessage> child = parent->children[i];
    if (!child) continue;
    if (view.IsParallelizable(child)) {
      started.Add(view.StartRoutine(view.HandleMessage(child)));
      co_await Seconds(0.1f);
      continue;
    }
    if (settleBeforeSerial) {
      for (const RoutineHandle& each : started) co_await each;
      started.Clear();
    }
    co_await view.HandleMessage(child);
  }
  parent->children.Clear();
  for (const RoutineHandle& each : started) co_await each;
}

Vec2 RandomInDisc() {
  std::uniform_real_distribution<float> unit(-1, 1);
  while (true) {
    const Vec2 point{unit(ViewRandom()), unit(ViewRandom())};
    if (point.x * point.x + point.y * point.y <= 1) return point;
  }
}

Handle<CardViewer> CardOf(const GameView& view, int cardID) {
  const Handle<CardViewer> card = view.cardMap.GetOr(cardID);
  if (!card) throw KeyError(Format("the battle screen has no view of card {0}", cardID));
  return card;
}

Handle<MonsterViewer> MonsterOf(const GameView& view, int monsterID) {
  const Handle<MonsterViewer> monster = view.monsterMap.GetOr(monsterID);
  if (!monster) throw KeyError(Format("the battle screen has no view of monster {0}", monsterID));
  return monster;
}

bool Names(const std::string& text) { return !text.empty() && Text::ToLower(text) != "none"; }

void InitHandPlace(GameView&, const Handle<Node>&, int) { Pending("card places"); }
void SeatCard(const Handle<Node>&, const Handle<CardViewer>&, bool, int) { Pending("card places"); }
void UpdateBindMark(GameView&, int, int) { Pending("card places"); }
Handle<Node> FieldPlaceNode(GameView&, int) {
  Pending("card places");
  return nullptr;
}
Handle<CardViewer> FindCursorCard(GameView&, int, bool) {
  Pending("card places");
  return nullptr;
}

Handle<Node> InputMythPlace(GameView&) {
  Pending("input controller");
  return nullptr;
}
void OnCardRemoved(GameView&, int) { Pending("input controller"); }
void OnSuperDiscard(GameView&, int) { Pending("input controller"); }
void OnThreeDiscardTrick(GameView&) { Pending("input controller"); }

bool LoadArenaStarter(GameView&) {
  Pending("arena start panel");
  return false;
}
Routine ShowArenaStarter(GameView&, bool) {
  Pending("arena start panel");
  co_return;
}
void CloseArenaStarter(GameView&) { Pending("arena start panel"); }
Routine DropSelectableCards(GameView&, Ref<GameMessage>) {
  Pending("arena card selector");
  co_return;
}
Routine ChooseExtraCard(GameView&, Ref<GameMessage>) {
  Pending("arena card selector");
  co_return;
}
void ShowReservedReward(const Handle<RewardBar>&, int, const Dict&) { Pending("reward bars"); }

}  // namespace SequenceLinks
