/*
 * Checks a lesson's list of jobs and elements against the cards on the field. On a NewCombination
 * message, ListenMessage collects both kinds of names, hands them to the items, then colours each
 * group by the ticks its items now show. The ticks are worked out anew each time, so one goes away
 * when no card on the field bears its name any longer.
 */
#include "app/tutorial/tutorial_combination_hint.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/card_place.h"
#include "battle/view/widgets/card_viewer.h"
#include "platform/scene/tween.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"

namespace {

constexpr Color kDone{0.5f, 0.5f, 0.5f, 1};
constexpr Color kComplete{0, 1, 0, 1};
constexpr float kDoneScale = 0.67f;
constexpr float kScaleSeconds = 0.2f;

// A group lights up once all of its items are ticked; one without items is complete.
void ShowGroup(const List<Handle<TutorialCombinationHintItem>>& items, const Handle<Label>& name,
               const Handle<Widget>& background, const Handle<Node>& effect) {
  // Reads the ticks that Apply has just set, so it must run after it. An item without a check node
  // never counts as ticked and keeps its group from completing.
  const bool complete = items.All([](const Handle<TutorialCombinationHintItem>& item) { return item->IsChecked(); });
  const Color color = complete ? kComplete : kDone;
  if (name) name->SetColor(color);
  if (background) background->SetColor(color);
  if (effect) effect->SetActive(complete);
}

}  // namespace

void TutorialCombinationHintItem::Apply(const List<std::string>& names) {
  const bool done = names.Contains(type);
  for (const Handle<Sprite>& sprite : sprites) sprite->SetColor(done ? kDone : Color{1, 1, 1, 1});
  if (check) check->SetActive(done);
  // A scaling still under way from the last message would otherwise compete with the new one.
  Tween::CancelAll(GetNode());
  Tween::Scale(GetNode(), done ? kDoneScale : 1.f, kScaleSeconds).Eased(done ? Ease::OutSine : Ease::OutBack);
}

void TutorialCombinationHint::ListenMessage(const Ref<GameMessage>& message, const GameView& view) {
  if (message->Type != MessageType::NewCombination) return;
  List<std::string> jobs;
  List<std::string> elements;
  for (const Handle<FieldCardPlace>& place : view.fieldPlaces) {
    const Ref<CardInfoInBattle> card = place && place->realCard ? place->realCard->cib() : nullptr;
    if (!card) continue;
    jobs.Add(std::string(EnumName(card->job)));
    // The element is the one the card has in the current battle state, while the job is read from
    // the card itself.
    elements.Add(std::string(EnumName(card->GetAtb(view.master->battleStatus))));
  }
  for (const Handle<TutorialCombinationHintItem>& item : jobItems) item->Apply(jobs);
  for (const Handle<TutorialCombinationHintItem>& item : atbItems) item->Apply(elements);
  ShowGroup(jobItems, jobName, jobBackground, jobEffect);
  ShowGroup(atbItems, atbName, atbBackground, atbEffect);
}
