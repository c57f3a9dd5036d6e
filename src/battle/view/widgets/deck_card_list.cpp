/*
 * Shows the cards of a deck in two ways. DeckCardList borrows the front panels of existing card
 * views, hangs them in its grid and notes in `cachedData` where each belongs; GiveBack undoes this
 * before a new list and on Close. DeckPreviewer moves the cards themselves to slots by `cardIndex`
 * and later sends them to the used pile and the deck through `gv`. While its flags `showing` or
 * `hiding` are set, Show, Hide and TooglePreview do nothing.
 */
#include "battle/view/widgets/deck_card_list.h"

#include "battle/model/card_info_in_battle.h"
#include "battle/model/skill.h"
#include "battle/view/widgets/widget_support.h"
#include "core/local_text.h"
#include "core/services/sound_manager.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/sprite.h"

namespace {

constexpr int kShortLine = 6;  // up to 36 cards
constexpr int kLongLine = 7;
// Six per line gives 0.7, seven gives 0.6.
constexpr float kGridWidth = 4.2f;  // the grid's scale is this over the cards per line
constexpr float kLeastHeight = 265;
constexpr float kTitleRoom = 50;
constexpr int kOrdersPerDepth = 100;

// The attack and recovery that last: those of this turn's skills are left out.
void ShowLastingStats(const CardViewer& card, const Ref<BattleSnapShot>& state) {
  const Ref<CardInfoInBattle> shown = Clone(card.cib());
  *shown->skills =
      shown->skills->Where([](const Ref<Skill>& skill) { return skill->permanent && !skill->untilNextTurn; });
  shown->ResetCurrentStats(state);
  // Writes to the labels alone: `currentAttack` and `currentRecover` stay as they are, so the
  // card's next UpdateStat shows its own figures again.
  CardViewer::UpdateStat(card.attack, shown->AtkCurrent);
  CardViewer::UpdateStat(card.recover, shown->RcvCurrent);
}

}  // namespace

void DeckCardList::ShowCardList(const std::string& titleKey, const Ref<BattleSnapShot>& state, const List<int>& cardIDs,
                                const Map<int, Handle<CardViewer>>& cardMap, const std::string& emptyKey) {
  // A panel still on loan would otherwise be noted with the grid as its parent and could not find
  // its way back.
  GiveBack();
  titleText->SetText(Format(ClientUtil::GetLocalStr(titleKey), cardIDs.Count()));

  const Ref<BattleSnapShot> looked = state->PreviewCopy();
  const auto kindOf = [&](int id) {
    const Ref<CardInfoInBattle> card = looked->GetBCB(id);
    return card ? card->cardIndex() : 0;
  };
  List<int> listed = cardIDs;
  // By kind, then by ID, so the list does not show the order in `cardIDs`. The cut to kMostCards
  // comes afterwards, while the title counts the full number.
  listed.SortBy([&](int id) { return std::pair(kindOf(id), id); });
  if (listed.Count() > kMostCards) listed.RemoveRange(kMostCards, listed.Count() - kMostCards);
  const int perLine = listed.Count() <= kShortLine * kShortLine ? kShortLine : kLongLine;
  grid->maxPerLine = perLine;
  grid->GetNode()->SetLocalScale(kGridWidth / perLine);

  const std::string layer = panel->sortingLayer;
  for (const int id : listed) {
    if (!cardMap.Contains(id)) continue;
    const Handle<CardViewer> card = cardMap[id];
    if (!card || !card->frontSidePanel) continue;
    ShowLastingStats(*card, looked);
    const Handle<Panel> front = card->frontSidePanel;
    const Ref<CachedData> cached = New<CachedData>();
    cached->card = card;
    cached->frontPanel = front;
    cached->frontVisible = front->GetNode()->IsActive();
    cached->parent = front->GetNode()->Parent();
    cached->depth = card->panelDepth();
    cachedData.Add(cached);

    front->GetNode()->SetParent(grid);
    ClientUtil::InitTransform(front);
    front->SetActive(true);
    front->sortingLayer = layer;
    front->sortingOrder = panel->sortingOrder + 1;
    if (card->charAni) {
      card->charAni->SetSort(panel->sortingOrder + 2, layer);
      card->PlayAnimation("stand");
      card->charAni->Freeze(true);
    }
  }
  grid->Reposition();

  // Rounds up and counts at least one row: 37 cards in sevens make (37 + 6) / 7 = 6 rows. With
  // cells 100 high at scale 0.6 the height is 50 + 360 = 410, so the title sits at 205 and the
  // line at -205.
  const int rows = std::max(1, (listed.Count() + perLine - 1) / perLine);
  const float height = std::max(kLeastHeight, kTitleRoom + rows * grid->cellHeight * grid->GetNode()->LocalScale().y);
  titleText->GetNode()->SetLocalPosition({0, height / 2, 0});
  line->SetLocalPosition({0, -height / 2, 0});
  empty->SetText(ClientUtil::GetLocalStr(emptyKey));
  empty->SetActive(cardIDs.Empty());
}

void DeckCardList::Close() {
  PopupController::Close();
  GiveBack();
}

void DeckCardList::GiveBack() {
  // The list is emptied first, so a second call finds nothing to do. A panel that is gone by now
  // is passed over.
  for (const Ref<CachedData> cached : std::exchange(cachedData, {})) {
    const Handle<Panel> front = cached->frontPanel;
    if (!front) continue;
    front->GetNode()->SetParent(cached->parent);
    ClientUtil::InitTransform(front);
    front->SetActive(cached->frontVisible);
    front->sortingLayer = "Card";
    // Same rule as in CardViewer::SetSortingLayer: depth 3 gives 300 for the front and 301 for the
    // figure.
    front->sortingOrder = cached->depth * kOrdersPerDepth;
    if (cached->card && cached->card->charAni) {
      cached->card->charAni->SetSort(cached->depth * kOrdersPerDepth + 1, "Card");
      cached->card->charAni->Freeze(false);
    }
  }
}

void DeckPreviewer::OnCreate() { SetActive(false); }

void DeckPreviewer::OnEnable() {
  if (std::exchange(fitted_, true) || !background || !classHolder) return;
  // Three holders side by side take up 98% of the background: widths of 600 and 250 give 0.98 *
  // 600 / 750 = 0.784. Later enablings leave the scale alone.
  panel->GetNode()->SetLocalScale(0.98f * background->Width() / (3 * classHolder->Width()));
}

Routine DeckPreviewer::ShowDeckPreview2(List<Handle<CardViewer>> cards, Ref<AudioClip> shuffle) {
  SetActive(true);
  if (const Handle<SoundManager> sound = SoundManager::Instance()) sound->PlaySfx(shuffle);
  for (const Handle<CardViewer> card : cards) {
    // A card of an element or class that the preview has no slot for stays where it is.
    if (!card || !slots.HasIndex(card->cib()->cardIndex())) continue;
    card->OffAllPositionTween();
    const Handle<Node> slot = slots[card->cib()->cardIndex()];
    gv->MoveCard(card, slot, {0, 0, 0}, 100, 10, {});
    card->GetNode()->SetLocalScale(slot->LocalScale());
    // Set before the flip so that FrontFlip takes the card as already face up and does not reset
    // and pause its figure.
    card->showFrontSide = true;
    card->FrontFlip(false, 0.3f, 0.1f);
    co_await Seconds(0.03f);
  }
}

bool DeckPreviewer::Show() {
  if (showing || hiding || gv->Master()->battleStatus->deck.Empty()) return false;
  SetActive(true);
  StartRoutine(Showing());
  return true;
}

bool DeckPreviewer::Hide() {
  if (showing || hiding || !GetNode()->IsActive()) return false;
  StartRoutine(Hiding());
  return true;
}

void DeckPreviewer::TooglePreview() {
  if (showing || hiding) return;
  if (!GetNode()->IsActive()) SetActive(true);
  if (toggle) {
    if (gv->Master()->battleStatus->deck.Empty()) return;
    StartRoutine(Showing());
  } else {
    StartRoutine(Hiding());
  }
  toggle = !toggle;
}

Routine DeckPreviewer::Showing() {
  showing = true;
  co_await NextFrame();
  if (panel) panel->UpdateLayout();
  showing = false;
}

Routine DeckPreviewer::Hiding() {
  hiding = true;
  const Ref<BattleSnapShot> state = gv->Master()->battleStatus;
  const List<int> used = state->used, deck = state->deck;  // as they were when the cards set off
  for (int index = 0; index < used.Count(); ++index) {
    gv->GoToUsed(used[index], index, 0, 10, 0.075f);
    co_await Seconds(0.02f);
  }
  for (int index = 0; index < deck.Count(); ++index) {
    gv->GoToDeck(deck[index], index, false);
    co_await Seconds(0.02f);
  }
  // Cleared before the node goes off, so that the flag cannot stay set if the routine stops with
  // its node.
  hiding = false;
  SetActive(false);
}
