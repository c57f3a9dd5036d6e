/*
 * Plays the run's opening as one coroutine: the title after one second, the cards two seconds
 * later, the prompt after two more, then a pause until the next flag is set. The board's own card
 * views are borrowed for the preview, so they are lifted to the Top layer and put back on the Card
 * layer before being dealt.
 */
#include "battle/view/widgets/arena_starter.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/card_viewer.h"
#include "battle/view/widgets/deck_card_list.h"
#include "core/services/sound_manager.h"
#include "data/master/dungeon_name.h"
#include "platform/scene/tween.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/label.h"
#include "ui/framework/screen.h"

namespace {

constexpr int kShownCardsOrder = 60;  // above the panel's own order

}  // namespace

void ArenaStarter::OnCreate() {
  title->SetActive(false);
  previewer->GetNode()->SetActive(false);
  nextBtn->SetActive(false);
}

Routine ArenaStarter::Show(Handle<GameView> view, bool wait) {
  previewer->gv = view;
  co_await Seconds(1);
  // The board may be gone after a pause, and the next line reads its engine through it.
  if (!view) co_return;
  const BattleSnapShot& state = *view->master->battleStatus;
  title->SetActive(true);
  title->SetText(GetDungeonName(state.Mod, state.ModID, "", -1));
  co_await Seconds(2);
  previewer->GetNode()->SetActive(true);
  List<Handle<CardViewer>> cards;
  for (const auto& [id, card] : view->cardMap) {
    // Over the panel while they are shown, and back among the board's cards when they are dealt.
    card->SetSortingLayer("Top", kShownCardsOrder);
    if (card->frontSidePanel) card->frontSidePanel->sortingLayer = "Top";  // the face too, not only its hero
    cards.Add(card);
  }
  // Started without being awaited, so the preview plays on while this routine counts its own two
  // seconds.
  StartRoutine(previewer->ShowDeckPreview2(cards, showCardsSound));
  co_await Seconds(2);
  title->GetNode()->SetLocalPosition({0, 24, 0});
  title->SetText(ClientUtil::GetLocalStr("ARENA_START_SELECTED_CARD_NOTI"));
  if (const auto fade = title->Get<AlphaTweener>()) {
    fade->ResetToBeginning();
    fade->PlayForward();
  }
  if (!next) nextBtn->SetActive(true);
  // Without waiting, the flag is raised here and the loop below ends at once.
  if (!wait) next = true;
  while (!next) co_await NextFrame();
  if (!view) co_return;

  title->SetActive(false);
  if (view->soundShuffle) SoundManager::Instance()->PlaySfx(view->soundShuffle);
  for (const Handle<CardViewer>& card : cards) {
    // A card may have been destroyed while the player was deciding.
    if (!card) continue;
    card->SetSortingLayer("Card", 0);
    if (card->frontSidePanel) card->frontSidePanel->sortingLayer = "Card";
  }
  const List<int> deck = view->master->battleStatus->deck;
  // The place in the deck list becomes the card's depth. Cards leave 0.02 seconds apart, so 30
  // take about 0.6 seconds, and the pause after the loop lets the last ones land.
  for (int index = 0; index < deck.Count(); ++index) {
    view->GoToDeck(deck[index], index, false);
    co_await Seconds(0.02f);
  }
  co_await Seconds(0.75f);
  for (const Handle<AlphaTweener>& fade : previewer->alpha) fade->PlayReverse();
  previewer->GetNode()->SetActive(false);
}

void ArenaStarter::OnNext() {
  next = true;
  nextBtn->SetActive(false);
}
