/*
 * Keeps a list centred on one row, enlarges the rows near the centre, and flies popup rows out of
 * a point and back. FillAround places the list, after which OnFrame finds the nearest row and
 * reports each change. FillAndPop adds the flight: it works out the starting point and scale,
 * hides the rows and lets PopCards release them one by one. Close reverses this through
 * ReturnCards, and the centring rests while `closing` is set.
 */
#include "ui/framework/lists/centered_lists.h"

#include "core/services/sound_manager.h"
#include "platform/render/camera.h"
#include "platform/scene/spring.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"

namespace {

constexpr float kOpenStrength = 11;

// Scales a flying part from its present size in the world to `endScale()` by the share of the way it has covered.
Routine ScaleInFlight(Handle<UIPopupListItemBase> row, Handle<Spring> spring, std::function<Vec3()> endScale) {
  const Handle<Node> part = row->moveObj;
  const auto wayLeft = [&] {
    return Distance(spring->target, spring->worldSpace ? part->WorldPosition() : part->LocalPosition());
  };
  // Turns a world scale into a local one: at a row scale of 2, a wanted 3 becomes 1.5. Only x is
  // read, so the row is taken to be scaled evenly.
  const auto setWorldScale = [&](Vec3 scale) { part->SetLocalScale(scale / row->GetNode()->WorldScale().x); };

  const Vec3 startScale = part->WorldScale();
  const float length = wayLeft();
  while (spring->IsEnabled()) {
    // `endScale` is asked in every frame, since a row's own scale can change during the flight. A
    // flight of no length counts as finished, which avoids dividing by zero.
    setWorldScale(Lerp(startScale, endScale(), length > 0 ? 1 - wayLeft() / length : 1));
    co_await NextFrame();
  }
  // The spring may stop just short of its goal, so the exact scale is set at the end.
  setWorldScale(endScale());
}

}  // namespace

void UICenterOnList::FillAround(const List<Value>& items, int firstSelectItemIdx, CenterChanged onChange,
                                const Ref<UserInfo>& user) {
  Fill(items, user, {});
  if (scrollView && !ShownRows().Empty()) {  // an empty list centres nothing
    // The index must lie within the shown rows; only the empty list is caught above.
    const Handle<UIListItemBase> first = ShownRows()[firstSelectItemIdx];
    horizontal = scrollView->movement == Movement::Horizontal;
    // The layout has to be current before the scroll position is worked out from the row's place.
    scrollView->UpdateLayout();
    scrollView->SetScroll(scrollView->ScrollToCenter(first));
    SetCenter(first);
  }
  onCenterChanged = std::move(onChange);
}

void UICenterOnList::SetCenter(const NodeLike& target, bool instant) {
  if (centerOnChild) centerOnChild->CenterOn(target, instant);
}

float UICenterOnList::ScaleAt(float distance) const {
  if (distance >= scaleChangeRangeMax) return 1;
  // Up to the range's minimum the share is 0 and the scale full; from there it falls to 1 at the
  // maximum. With a range of 0 to 200, a top scale of 1.5 and a power of 1, a distance of 100
  // gives 1.25.
  const float share = std::max(distance - scaleChangeRangeMin, 0.0f) / (scaleChangeRangeMax - scaleChangeRangeMin);
  return maxCardScale - (maxCardScale - 1) * std::pow(share, scaleChangePow);
}

void UICenterOnList::OnFrame() {
  const Vec3 center = GetNode()->WorldPosition();
  Handle<UIListItemBase> nearest;
  float least = std::numeric_limits<float>::max();
  for (const Handle<UIListItemBase>& row : ShownRows()) {
    const Vec3 offset = row->GetNode()->WorldPosition() - center;
    const float distance = std::abs(horizontal ? offset.x : offset.y);
    row->GetNode()->SetLocalScale(ScaleAt(distance));
    // The strict comparison leaves a tie to the earlier row.
    if (distance < least) std::tie(least, nearest) = std::pair(distance, row);
  }
  if (!nearest || nearest == selectedItem) return;
  OnCenterChanged(selectedItem, nearest);
  // Set after the call, so during the callback `selectedItem` is still the old row.
  selectedItem = nearest;
}

void UICenterOnList::OnCenterChanged(Handle<UIListItemBase> oldItem, Handle<UIListItemBase> newItem) {
  // Calls a copy, so the callback may replace or clear `onCenterChanged` while it runs.
  if (const CenterChanged callback = onCenterChanged) callback(oldItem, newItem);

  const List<Handle<UIListItemBase>> rows = ShownRows();
  const int center = rows.IndexOf(newItem);
  const int farthest = std::max(center, rows.Count() - 1 - center);
  // The gap is added to the present x, so the rows must first return to their plain places, or the
  // gaps would pile up with each change.
  if (CenterXGap != 0) RePositionGrid();
  for (int i = 0; i < rows.Count(); ++i) {
    Node& node = *rows[i]->GetNode();
    if (CenterXGap != 0 && i != center)
      node.SetLocalX(node.LocalPosition().x + (i < center ? -CenterXGap : CenterXGap));
    if (const auto popping = rows[i].As<UIPopupListItemBase>()) {
      // The centre row lies on top and the order falls with distance. With five rows and the
      // centre at index 1, the steps above the base are 2, 3, 2, 1, 0.
      popping->SetSortingOrder(baseSortingOrder + sortingOrderDelta * (farthest - std::abs(i - center)));
    }
  }
}

float UIPopList::CalcTimeGap(float allItemCount) {
  // Three rows wait 0.08 seconds each. From six rows on, the gaps share 0.3 seconds, so a long
  // list opens no slower: twelve rows wait 0.025 each.
  return allItemCount < 6 ? std::max(0.11f - 0.01f * allItemCount, 0.05f) : 0.3f / allItemCount;
}

void UIPopList::OnFrame() {
  // While closing, the scales and sorting orders belong to the returning rows, and centring would
  // overwrite them.
  if (!closing) UICenterOnList::OnFrame();
}

void UIPopList::OnDestroy() {
  UICenterOnList::OnDestroy();
  onStart = onClose = nullptr;
}

void UIPopList::FillAndPop(const List<Value>& items, int firstSelectItemIdx, CenterChanged onChange,
                           const NodeLike& target, const Handle<Camera>& targetCam, float overridePopScale) {
  opening = true;
  if (const Handle<Grid> cells = grid.As<Grid>()) {
    // Each item beyond the count narrows the cells, down to the minimum. With a count of 5, a
    // maximum of 200 and a decrease of 10, eight items give 170. This comes before the fill, which
    // lays the cells out.
    const int surplus = std::max(0, items.Count() - cellWidthChangeCount);
    cells->cellWidth = std::max(minCellWidth, maxCellWidth - decCellWidth * surplus);
  }
  FillAround(items, firstSelectItemIdx, std::move(onChange), {});

  targetObj = target ? target->GetNode() : nullptr;
  if (targetObj) AimAtTarget(targetCam);
  // Comes after aiming so that it overrides the target's scale. A negative value means no
  // override, while 0 is a valid scale.
  if (overridePopScale >= 0) popScale = Vec3::All(overridePopScale);
  for (const auto& row : GetAllItems<UIPopupListItemBase>()) row->moveObj->SetActive(false);
  RestartRoutine(PopCards(), "PopCards");
}

void UIPopList::AimAtTarget(const Handle<Camera>& targetCam) {
  popPos = targetObj->WorldPosition();
  // Kept relative to the grid: a target at 2 over a grid at 0.5 gives 4.
  popScale = targetObj->WorldScale() / grid->GetNode()->WorldScale().x;
  // A button under the finger is shrunk for the moment; the rows take the size it returns to.
  const Handle<Button> button = targetObj->GetInParents<Button>();
  if (button && button->IsPressed() && button->pressScale > 0) popScale = popScale / button->pressScale;
  if (targetCam) popPos = Camera::Interface()->Overlay(*targetCam, popPos);
}

void UIPopList::ShowAtPopPos(const Handle<UIPopupListItemBase>& row) const {
  if (!row) return;
  row->moveObj->SetActive(true);
  row->moveObj->SetWorldPosition(popPos);
  row->moveObj->SetLocalScale(popScale);
}

void UIPopList::PlayMoveSound() const {
  if (moveSound) SoundManager::Instance()->PlaySfx(moveSound);
}

Routine UIPopList::PopCards() {
  if (onStart) onStart();
  if (scrollView) scrollView->SetEnabled(true);
  co_await NextFrame();

  if (hideTargetObj && targetObj) targetObj->SetActive(false);
  const auto rows = GetAllItems<UIPopupListItemBase>();
  ShowAtPopPos(rows.GetOr(0));
  for (int i = 0; i < rows.Count(); ++i) {
    const Handle<UIPopupListItemBase> row = rows[i];
    PlayMoveSound();
    // `popScale` is relative to the grid, but the part hangs under a row with its own scale. With
    // a grid at 0.5, a row at 0.75 and a `popScale` of 3, the local scale is 2, which is 1.5 in
    // the world, the same as 3 on the grid.
    row->moveObj->SetLocalScale(popScale * (grid->GetNode()->WorldScale().x / row->GetNode()->WorldScale().x));
    // The goal is the row's own origin, so the part still lands correctly if the row moves
    // meanwhile.
    const Handle<Spring> spring = Spring::Move(row->moveObj, {}, kOpenStrength);
    row->StartRoutine(ScaleInFlight(row, spring, [row] { return row->GetNode()->WorldScale(); }));
    row->OnStart();
    // The next row appears at the starting point as this one leaves, so the pile seems to stay
    // there. After the last row there is none to show.
    ShowAtPopPos(rows.GetOr(i + 1));
    co_await Seconds(CalcTimeGap(rows.Count()));
  }
  opening = false;
}

void UIPopList::Close(const Handle<UIPopupListItemBase>& lastReturnItem, Callback onFinish, float strength) {
  // A second call while closing is dropped, along with its `onFinish`.
  if (closing) return;
  closeStrength = strength;
  StartRoutine(ReturnCards(lastReturnItem, std::move(onFinish)));
}

void UIPopList::SendBack(const Handle<UIPopupListItemBase>& row, int order) const {
  PlayMoveSound();
  // Ends a scaling left from the opening, which would otherwise set the same part's scale in every
  // frame.
  row->StopAllRoutines();
  const Handle<Spring> spring = Spring::MoveWorld(row->moveObj, popPos, closeStrength);
  // Taken once, unlike in the opening, since the end no longer depends on the row.
  const Vec3 endScale = grid->GetNode()->WorldScale() * popScale.x;
  row->StartRoutine(ScaleInFlight(row, spring, [endScale] { return endScale; }));
  row->SetSortingOrder(order);
}

Routine UIPopList::ReturnCards(Handle<UIPopupListItemBase> lastReturnItem, Callback onFinish) {
  closing = true;
  StopRoutine("PopCards");  // `opening` stays as the stopped opening left it
  if (onClose) onClose();
  if (scrollView) scrollView->SetEnabled(false);

  auto rows = GetAllItems<UIPopupListItemBase>();
  const float gap = CalcTimeGap(rows.Count()) / 2;
  // The rows return last to first, each sorted above the one before, so the pile builds upwards.
  rows.Reverse();
  int order = baseSortingOrder;
  for (const Handle<UIPopupListItemBase>& row : rows) {
    if (row == lastReturnItem) continue;
    SendBack(row, order);
    order += sortingOrderDelta;
    co_await Seconds(gap * 0.3f);
  }
  // The chosen row goes last and gets the highest order, so it ends on top.
  if (lastReturnItem) SendBack(lastReturnItem, order);
  // A fixed wait for the flights; the springs themselves are not watched.
  co_await Seconds(0.3f);

  if (hideTargetObj) {
    if (targetObj) targetObj->SetActive(true);
    co_await Seconds(0.2f);
  }
  // `closing` is still set here, so a Close from within the callback does nothing.
  if (onFinish) onFinish();
  closing = false;
}

void AlphaBySelectedItem::OnFrame() {
  const Handle<ScrollView> view = targetList->scrollView;
  const Handle<UIListItemBase> row = targetList->selectedItem;
  if (!view || !row) return;

  const bool horizontal = view->movement == Movement::Horizontal;
  const Handle<Grid> cells = targetList->grid.As<Grid>();
  // Cell sizes may be negative, so their absolute value is used; without a grid the row's own size
  // stands in.
  const float cell = cells ? std::abs(horizontal ? cells->cellWidth : cells->cellHeight)
                           : (horizontal ? row->GetItemWidth() : row->GetItemHeight());
  const Vec2 offset = view->GetNode()->ToLocal(row->GetNode()->WorldPosition()).XY() - view->LocalRect().Center();
  // Full at the centre, and with a ratio of 1 gone at half a cell away. For a cell of 200, an
  // offset of 50 gives 0.5.
  const float alpha = 1 - std::abs(horizontal ? offset.x : offset.y) / (cell / 2) * changeRatio;
  Get<Widget>()->SetAlpha(std::clamp(alpha, 0.0f, 1.0f));
}
