/*
 * Shows swap chances by switching pooled balls on and off. The shown balls form an unbroken run at
 * the front of the list: Set fills it from the start, AddOne shows the first hidden ball or makes
 * a new one, and UseSwapChance hides from the end.
 */
#include "battle/view/widgets/swap_chance_view.h"

#include "battle/view/widgets/widget_support.h"
#include "ui/framework/rewards/tooltip.h"

void SwapChanceView::Init(const Ref<BattleUser>& user) {
  // Comes first because Set picks the tooltip by the maximum.
  SetMax(user->MaxSwapChance);
  Set(user->CurrentSwapChance);
}

void SwapChanceView::SetMax(int count) {
  max = count;
  if (count == 0) return;  // the sockets already made stay
  while (holeGrid->GetNode()->ChildCount() < count) ShowCopy(holeTemplate, holeGrid);
  holeGrid->Reposition();
}

void SwapChanceView::Set(int count) {
  int index = 0;
  // Lowering the count hides balls without destroying them. If the loop below runs, the whole list
  // is already shown, so AddOne makes new balls and the list grows to the count.
  for (const Handle<Node> ball : swapChanceInstanceList) ball->SetActive(index++ < count);
  while (swapChanceInstanceList.Count() < count) AddOne();
  UpdateTooltipBtn();
  manaGrid->Reposition();
}

void SwapChanceView::AddOne() {
  Handle<Node> ball = swapChanceInstanceList.Find([](const Handle<Node>& each) { return !each->IsActive(); });
  if (ball) {
    ball->SetActive(true);
    SoundManager::Instance()->PlaySfx(soundAdd);
  } else {
    ball = ShowCopy(swapChanceTemplate, manaGrid);
    swapChanceInstanceList.Add(ball);
    manaGrid->Reposition();  // a ball shown again keeps its place: the hidden ones are always the last
  }
  PlayEffect(createEff, ball);
}

void SwapChanceView::UseSwapChance(int count) {
  for (int spent = 0; spent < std::max(count, 1); ++spent) {
    const Handle<Node> ball = LastShownBall();
    if (!ball) return;
    ball->SetActive(false);
    PlayEffect(destroyEff, ball);
  }
}

void SwapChanceView::PlayEffect(const Handle<Node>& effect, const Handle<Node>& ball) {
  // The copy hangs on the view rather than on the ball, which UseSwapChance has already hidden.
  const Handle<Node> copy = Instantiate(effect, this);
  copy->SetWorldPosition(ball->WorldPosition());
  copy->SetActive(true);
}

int SwapChanceView::ShownCount() const {
  return swapChanceInstanceList.Where([](const Handle<Node>& ball) { return ball->IsActive(); }).Count();
}

Handle<Node> SwapChanceView::LastShownBall() const {
  return swapChanceInstanceList.FindLast([](const Handle<Node>& ball) { return ball->IsActive(); });
}

void SwapChanceView::UpdateTooltipBtn() {
  tooltipBtn->TOOLTIP_STRING = ShownCount() > 0 ? "TOOLTIP_SUPERSWAP" : max >= 1 ? "TOOLTIP_MANA" : "";
}
