/*
 * Drives a running battle on a lesson's behalf, fetching it through Battle() in each step that
 * touches it. Scripted plays go to the game master as actions, and the messages it returns are
 * handed to the view. Card marks are made by a routine that runs beside the lesson and shares
 * cardHighlights and coroutineAddCardHighlight with the step that clears them. The waiting steps
 * put a name on a list or poll the battle, and sleep until their condition holds.
 */
#include "app/tutorial/tutorial_params.h"
#include "app/tutorial/tutorial_system.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/user_action.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/card_place.h"
#include "battle/view/widgets/card_viewer.h"
#include "data/player/user_info.h"
#include "platform/scene/main_queue.h"
#include "platform/scene/resources.h"
#include "platform/widgets/controls.h"
#include "ui/framework/screen.h"

// The step routines of a lesson in a battle: scripted plays, marked cards, the messages and events waited on or held
// back, and the world paused. Like the others, each reads its own `FuncParam` and ends at once on one it cannot read.
using namespace TutorialParams;

// The scripted plays go into the battle's log. A checked battle is replayed by the server, which refuses them, so they
// are kept to the informal intro battle.
Routine TutorialSystem::UseCard(std::string slots) {
  const Handle<GameView> view = Battle();
  if (!view || !view->master->InformalBattle) co_return Log::Error("UseCard is only for the intro battle");
  // Gathers the results of all the plays under one parent, so that the view gets them in a single
  // HandleMessage call.
  const Ref<GameMessage> tree = view->master->NewMessage(MessageType::General);
  // The order of the list counts: for "2, 0" the master is given index 2 first, then 0.
  for (const std::string& slot : Text::Split(slots, ',')) {
    const std::optional<int> index = Text::TryParseInt(Text::Trim(slot));
    if (!index) co_return Log::Error("Invalid parameter (UseCard - {0})", slots);
    const auto act = New<UserAction>();
    act->Action = "CheatUseCard";
    act->Param1 = *index;
    if (const Ref<GameMessage> played = view->master->Action(act)) tree->Add(played);
  }
  co_await view->HandleMessage(tree);
}

Routine TutorialSystem::AddHand(std::string) {
  const Handle<GameView> view = Battle();
  if (!view || !view->master->InformalBattle) co_return Log::Error("AddHand is only for the intro battle");
  const auto act = New<UserAction>();
  act->Action = "AddHand";
  // The step lasts until the view has handled the message; without one from the master it ends at
  // once.
  if (const Ref<GameMessage> added = view->master->Action(act)) co_await view->HandleMessage(added);
}

namespace {

// A card is of a kind by its element as the battle stands, its job, its job's category, or the element and category
// together ("FireSword").
bool IsOfKind(const CardInfoInBattle& card, const Ref<BattleSnapShot>& state, const std::string& kind) {
  // The names are compared exactly, so "fire" does not match "Fire", though the place word of
  // AddCardHighlight may be in either case.
  const std::string atb = EnumName(card.GetAtb(state));
  const std::string category = EnumName(card.GetJobCategory());
  return kind == atb || kind == EnumName(card.GetJob()) || kind == category || kind == atb + category;
}

}  // namespace

// Takes a delay, a kind and an optional place: "0.5, FireSword, allplace" marks the matching cards
// of the whole cardMap after half a second. Without "allplace" only the preview grid, the hand and
// the field are searched.
Routine TutorialSystem::AddCardHighlight(std::string param) {
  const Handle<GameView> view = Battle();
  if (!view) co_return;
  const List<std::string> parts = Text::Split(param, ',');
  const std::optional<float> delay = ReadFloat(parts.GetOr(0));
  if (!delay) co_return Log::Error("Invalid parameter (AddCardHighlight - {0})", param);
  const std::string kind = Text::Trim(parts.GetOr(1));
  const bool everywhere = Text::EqualsIgnoreCase(Text::Trim(parts.GetOr(2)), "allplace");
  const Ref<BattleSnapShot> state = view->master->battleStatus;
  const auto matches = [&](const Handle<CardViewer>& card) {
    return card && card->cib() && IsOfKind(*card->cib(), state, kind);
  };
  List<Handle<CardViewer>> cards;
  if (everywhere) {
    for (const auto& [id, card] : view->cardMap) {
      if (matches(card)) cards.Add(card);
    }
  } else {
    // A child without a CardViewer gives an empty handle, which matches() turns away.
    if (view->previewGrid) {
      for (const Handle<Node>& shown : view->previewGrid->GetNode()->Children()) {
        if (const Handle<CardViewer> card = shown->Get<CardViewer>(); matches(card)) cards.Add(card);
      }
    }
    for (const Handle<HandCardPlace>& place : view->handPlaces) {
      if (place && matches(place->realCard)) cards.Add(place->realCard);
    }
    for (const Handle<FieldCardPlace>& place : view->fieldPlaces) {
      if (place && matches(place->realCard)) cards.Add(place->realCard);
    }
  }
  // The cards are picked now, before the delay, so one that comes to match during it gets no mark.
  // The step does not wait for the marks; the handle is kept so that a clear can stop them while
  // they are still pending.
  coroutineAddCardHighlight = StartRoutine(ShowCardHighlights(*delay, cards, kind));
}

// The parameters are taken by value because the routine outlives the step that starts it;
// references to that step's locals would dangle after the delay.
Routine TutorialSystem::ShowCardHighlights(float delay, List<Handle<CardViewer>> cards, std::string type) {
  if (delay > 0) co_await Seconds(delay);
  const Handle<Node> original = Resources::LoadTemplate(cardHighlightPrefab);
  if (!original) co_return Log::Error("Can not found card highlight ({0})", cardHighlightPrefab);
  for (const Handle<CardViewer>& card : cards) {
    // A card may have been destroyed while the delay ran.
    if (!card || !card->frontSide) continue;
    const Handle<Node> mark = Instantiate(original, card->frontSide);
    mark->SetActive(true);
    // The mark's child named after the kind is switched on; with no kind, or no such child, the
    // mark stays as the template has it.
    if (const Handle<Node> kind = type.empty() ? Handle<Node>() : mark->Find(type)) kind->SetActive(true);
    cardHighlights.Add(mark);
  }
  coroutineAddCardHighlight = {};
}

Routine TutorialSystem::ClearCardHighlight(std::string) {
  ClearCardHighlights();
  co_return;
}

// The pending routine is stopped first, or it could add marks after the list was emptied. A mark
// hangs under its card's front and may already have gone with it, hence the check.
void TutorialSystem::ClearCardHighlights() {
  coroutineAddCardHighlight.Stop();
  coroutineAddCardHighlight = {};
  for (const Handle<Node>& mark : cardHighlights) {
    if (mark) Destroy(mark);
  }
  cardHighlights.Clear();
}

Routine TutorialSystem::BlockMessage(std::string type) {
  if (!Battle()) co_return Log::Error("GameView is null");
  Battle()->BlockMessage(Text::Trim(type));
}

Routine TutorialSystem::UnblockMessage(std::string type) {
  if (!Battle()) co_return Log::Error("GameView is null");
  Battle()->UnblockMessage(Text::Trim(type));
}

// A true value turns clicks off, any other turns them on again; without a battle or the button
// nothing happens.
Routine TutorialSystem::BlockUsedClick(std::string block) {
  const Handle<GameView> view = Battle();
  if (!view || !view->discardTrickBtn) co_return;
  if (const Handle<DiscardTrickBtn> used = view->discardTrickBtn->Get<DiscardTrickBtn>())
    used->clickable = !IsTrue(block);
}

Routine TutorialSystem::BlockDeckClick(std::string block) {
  const Handle<GameView> view = Battle();
  if (!view || !view->deckArea) co_return;
  if (const Handle<DeckArea> deck = view->deckArea->Get<DeckArea>()) deck->clickable = !IsTrue(block);
}

// The typewriter is taken off the scaled clock, or the lesson's text would stop along with the
// world.
Routine TutorialSystem::PauseWorld(std::string) {
  FrameClock::SetScale(0);
  typeEff->ignoreTimeScale = true;
  co_return;
}

// Sets the scale to 1, whatever it was before the pause.
Routine TutorialSystem::ResumeWorld(std::string) {
  FrameClock::SetScale(1);
  typeEff->ignoreTimeScale = false;
  co_return;
}

// With nothing lifted, the dark overlay is faded out first. The name then stays in waitMessages
// until other code removes it, which ends the wait.
Routine TutorialSystem::WaitMessage(std::string name) {
  if (highlightObjs.Empty()) FadeBlackOut();
  waitMessages.Add(name);
  co_await Until([this, name] { return !waitMessages.Contains(name); });
}

// Works as WaitMessage does, but on its own list and without touching the overlay.
Routine TutorialSystem::WaitEvent(std::string name) {
  waitEvents.Add(name);
  co_await Until([this, name] { return !waitEvents.Contains(name); });
}

// Given "1.5", waits until the current combo's multiplier is at least 1.5; a number that cannot be
// read counts as 1. The wait also ends when the view is gone, so the lesson does not hang on a
// closed battle.
Routine TutorialSystem::CheckMultiplier(std::string least) {
  const Handle<GameView> view = Battle();
  if (!view) co_return;
  if (highlightObjs.Empty()) FadeBlackOut();
  const double wanted = ReadDouble(least).value_or(1);
  co_await Until([view, wanted] { return !view || GameMaster::GetMultiplier(view->GetCurrentCombo()) >= wanted; });
}
