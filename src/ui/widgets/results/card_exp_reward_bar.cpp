#include "ui/widgets/results/card_exp_reward_bar.h"

#include "battle/model/card_info.h"
#include "core/math_util.h"
#include "core/services/cdn.h"
#include "data/master/master_ui_skin.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/counters/count.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/optional_widgets.h"

namespace {

constexpr float kFanStep = 3.5f;  // degrees between two cards of the fan

Vec3 StackPlace(int index) { return {0, 0.75f * static_cast<float>(index), 0}; }

// The front of a card view draws on a sheet of its own, so that it can stand on another layer than the row.
Handle<Panel> FrontPanel(const Handle<CardViewerSimple>& view) {
  if (!view->frontSide) return {};
  const Handle<Panel> panel = view->frontSide->Get<Panel>();
  return panel ? panel : view->frontSide->Add<Panel>();
}

Handle<Picture> BackPicture(const Handle<CardViewerSimple>& view) {
  return view->backSide ? view->backSide->GetInChildren<Picture>(Search::WithInactive) : Handle<Picture>();
}

}  // namespace

void CardExpRewardBar::InitCards(const List<Ref<CardInfo>>& expCards, int cardBackID,
                                 const std::string& sortingLayerName) {
  startingCards = expCards.Select([](const Ref<CardInfo>& card) { return card->ID; });
  for (int i = 0; i < expCards.Count(); ++i) {
    const Handle<CardViewerSimple> view = Instantiate(cardTemplate, cardRoot);
    view->SetActive(true);
    // The stack's order is not a deck's order of places: read as one, it would paint the first card of every stack
    // in the first place's element and job. Each card shows its own.
    view->Apply(expCards[i], {});
    view->ImmidateFlip(false);
    view->GetNode()->SetLocalPosition(StackPlace(i));
    if (const Handle<Panel> front = FrontPanel(view); front && !sortingLayerName.empty()) {
      front->sortingLayer = sortingLayerName;
    }
    if (const Handle<Picture> back = BackPicture(view)) back->depth = i;
    created.Set(expCards[i]->ID, view);
  }
  const std::string image = ClientUtil::ReplaceCDN(MasterTable::Instance().MasterCardBack[cardBackID]->Img);
  StartRoutine(ClientUtil::LoadTexture(image, BindWeak(&CardExpRewardBar::ShowBacks), FilterMode::Bilinear));
}

void CardExpRewardBar::ShowBacks(const Ref<Texture>& texture) {
  if (!texture) return;
  for (const int id : startingCards) {
    if (const Handle<Picture> back = BackPicture(created[id])) back->SetTexture(texture);
  }
}

void CardExpRewardBar::ShowBonus(const List<int>& bonusList) {
  for (int i = 0; i < bonusList.Count(); ++i) {
    const Handle<Label> bonus = Instantiate(bonusTemplate, bonusGrid);
    bonus->SetText(Format("+{0}", bonusList[i]));
    bonus->Get<ScaleTweener>()->delay = 0.2f + 0.05f * static_cast<float>(i);
    bonus->SetActive(true);
  }
  bonusGrid->Reposition();
}

Routine CardExpRewardBar::FeedExp(int cardExp, List<int> levelledCards) {
  levelUpCardList = levelledCards;
  levelUpCardList.Sort([this](int a, int b) { return created[a]->ci->tier() > created[b]->ci->tier(); });
  co_await Seconds(0.5f);
  const Handle<Node> effect = Instantiate(expUpEff, cardRoot);
  effect->SetLayerWithChildren(GetNode()->Layer());
  effect->SetActive(true);
  expUp->SetText(Format("+{0}", cardExp));
  expUp->SetActive(true);
  co_await Seconds(1);
  co_await ShowLevelUpCards();
}

Routine CardExpRewardBar::ShowLevelUpCards() {
  if (levelUpCardList.Empty()) co_return;
  if (!highlightCardOriPos.Empty()) {
    ReturnBatch();
    co_await Seconds(0.33f);
  }
  const int count = std::min(levelUpCardList.Count(), kBatchSize);
  for (int i = 0; i < count; ++i) {
    BringForward(levelUpCardList[0], i, kFanStep * (static_cast<float>(count - 1) / 2 - static_cast<float>(i)));
    levelUpCardList.RemoveAt(0);
    co_await Seconds(0.075f);
  }
  nextCardRoot->SetActive(!levelUpCardList.Empty());
  nextCardCount->SetText(ToText(levelUpCardList.Count()));
}

void CardExpRewardBar::BringForward(int cardID, int place, float angle) {
  const Handle<Node> slot = Instantiate(slotTemplate, highlightRoot);
  slot->SetLocalEuler({0, 0, angle});
  slot->SetActive(true);
  slots_.Add(slot);
  const Handle<Node> holder = slot->Find("Holder");
  const Handle<CardViewerSimple> view = created[cardID];
  highlightCardOriPos.Set(view, view->GetNode()->LocalPosition());
  view->GetNode()->SetParent(holder);
  // The front is a sheet of its own: it takes the layer and order that the fan is drawn at, which its screen may have
  // raised since the row was made, or it would be drawn under the screen.
  if (const Handle<Panel> front = FrontPanel(view)) {
    const auto [layer, order] = highlightRoot->Get<Panel>()->DrawnSorting();
    front->sortingLayer = layer;
    front->sortingOrder = order;
    front->depth = place + 400;
  }
  if (const Handle<Picture> back = BackPicture(view)) back->depth = place + 30;
  view->StartFlip(true, 0, 0.1f);
  Tween::Move(view, {}, 0.25f).Eased(Ease::OutQuad);
  // So that the cards do not bob in step.
  if (const auto bob = holder->Get<PositionTweener>())
    bob->duration *= 0.95f + 0.1f * static_cast<float>(Util::RandomUnit());
}

void CardExpRewardBar::ReturnBatch() {
  for (const auto& [view, place] : std::exchange(highlightCardOriPos, {})) {
    view->GetNode()->SetParent(cardRoot);
    view->StartFlip(false, 0, 0.1f);
    if (const Handle<Picture> back = BackPicture(view)) back->depth = startingCards.IndexOf(view->ci->ID);
    Tween::Move(view, place, 0.15f).Eased(Ease::OutQuad);
  }
  ClientUtil::ClearChildObjects(std::exchange(slots_, {}));
}

void CardExpRewardBar::ShowNextCards() {
  nextCardRoot->SetActive(false);
  StartRoutine(ShowLevelUpCards());
}
