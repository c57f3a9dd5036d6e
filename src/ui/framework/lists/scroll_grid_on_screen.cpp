#include "ui/framework/lists/scroll_grid_on_screen.h"

#include "platform/widgets/scroll_view.h"

namespace {

constexpr float kMarginInCells = 0.6f;  // beyond each edge of the view

}  // namespace

void ScrollGridOnScreen::OnLoaded() {
  Widget::OnLoaded();
  if (objTemplate) objTemplate->SetActive(false);
  if (tileOrNull) tileOrNull->SetActive(false);
}

void ScrollGridOnScreen::OnEnable() {
  if (const Handle<ScrollView> view = GetInParents<ScrollView>()) view->ResetPosition();
}

Handle<Widget> ScrollGridOnScreen::Window() const {
  return gridBound ? gridBound : Handle<Widget>(GetInParents<ScrollView>());
}

std::optional<Vec2> ScrollGridOnScreen::ContentSize() const {
  const int lines = (mTileCount + perLine - 1) / perLine;
  const auto [columns, rows] = IsVertical() ? std::pair(perLine, lines) : std::pair(lines, perLine);
  return Vec2{static_cast<float>(columns) * cellWidth, static_cast<float>(rows) * cellHeight};
}

void ScrollGridOnScreen::Init(int tileCount, Binder updateObj) {
  mState = EState::None;
  if (!updateObj) return;
  const Handle<Widget> window = Window();
  if (!window) {
    Log::Error("The scroll grid {0} has no visible area: give it a gridBound or put it in a scroll view",
               GetNode()->Name());
    return;
  }
  window->UpdateLayout();
  Measure();
  onUpdateObj = std::move(updateObj);
  mState = EState::Update;
  UpdateLength(tileCount);
}

// True when the window now holds another number of cells.
bool ScrollGridOnScreen::Measure() {
  const Vec2 window = Window()->Size();
  const int columns = Divide(SaturateToInt32(window.x), cellWidth);
  const int rows = Divide(SaturateToInt32(window.y), cellHeight);
  int across = std::max(IsVertical() ? columns : rows, 1);
  if (maxPerLine > 0) across = std::min(across, maxPerLine);
  const int poolSize = ((IsVertical() ? rows : columns) + 2) * across;

  const bool changed = across != perLine || poolSize != mMaxCountOnScreen;
  perLine = across;
  mMaxCountOnScreen = poolSize;
  return changed;
}

void ScrollGridOnScreen::UpdateLength(int tileCount) {
  if (mState == EState::None) return;
  mTileCount = std::max(tileCount, 0);
  Rebuild();
}

void ScrollGridOnScreen::Rebuild() {
  const size_t wanted = std::min(mMaxCountOnScreen, mTileCount);
  // Those beyond the last cell are the first to go.
  std::ranges::stable_partition(mObjMap, [&](const Pooled& each) { return each.object && each.index < mTileCount; });
  while (!mObjMap.empty() && (mObjMap.size() > wanted || !mObjMap.back().object)) {
    if (mObjMap.back().tile) mObjMap.back().tile->SetActive(false);
    Destroy(mObjMap.back().tile);
    mObjMap.pop_back();
  }
  for (Pooled& each : mObjMap) {
    if (each.object) continue;
    Destroy(each.tile);
    each = MakeObject();
  }
  while (mObjMap.size() < wanted) mObjMap.push_back(MakeObject());

  UpdateLayout();
  mbForce = true;
  if (Window()) Follow();
}

ScrollGridOnScreen::Pooled ScrollGridOnScreen::MakeObject() {
  const Handle<Node> tile = tileOrNull ? Instantiate(tileOrNull->GetNode(), this) : Node::Create("Tile", this);
  if (!tileOrNull) tile->Add<Widget>()->SetSize({static_cast<float>(cellWidth), static_cast<float>(cellHeight)});
  tile->Get<Widget>()->pivot = pivotOnTile;
  tile->SetActive(true);
  const Handle<Node> object = Instantiate(objTemplate, tile);
  object->ResetLocalPose();
  object->SetActive(true);
  return {tile, object};
}

// Late, so that it sees where the scroll view has coasted to.
void ScrollGridOnScreen::OnLateFrame() {
  // Without its visible area (its bound destroyed, or the grid moved out of its view) the grid stays as it was.
  if (mState != EState::Update || !Window()) return;
  const bool lostOne = std::ranges::any_of(mObjMap, [](const Pooled& each) { return !each.object; });
  Measure() || lostOne ? Rebuild() : Follow();
}

// The pool covers a run of cells: those in view, and as many before them as there are objects to spare.
int ScrollGridOnScreen::FirstWantedIndex() const {
  const Rect view = Window()->BoundsIn(GetNode());
  const Rect all = LocalRect();
  const float farEdge =
      IsVertical() ? (all.Top() - view.Bottom()) / cellHeight : (view.Right() - all.Left()) / cellWidth;
  const float nearEdge = IsVertical() ? (all.Top() - view.Top()) / cellHeight : (view.Left() - all.Left()) / cellWidth;
  const int linesReached = SaturateToInt32(std::floor(farEdge + kMarginInCells + 0.5f));
  const int firstShownLine = SaturateToInt32(std::floor(nearEdge));

  const int poolSize = static_cast<int>(mObjMap.size());
  const int first = std::min(linesReached * perLine - poolSize, firstShownLine * perLine);
  return std::clamp(first, 0, mTileCount - poolSize);
}

void ScrollGridOnScreen::Follow() {
  const bool force = std::exchange(mbForce, false);
  const int first = FirstWantedIndex();
  const int count = static_cast<int>(mObjMap.size());

  std::vector<bool> covered(count);
  std::vector<size_t> spare;
  for (size_t i = 0; i < mObjMap.size(); ++i) {
    const int place = mObjMap[i].index - first;
    if (!force && place >= 0 && place < count) {
      covered[place] = true;
    } else {
      spare.push_back(i);
    }
  }

  // All are placed before any is bound, since a binder may change the length.
  std::vector<Pooled> moved;
  for (int place = 0; place < count; ++place) {
    if (covered[place]) continue;
    Pooled& pooled = mObjMap[spare[moved.size()]];
    MoveTo(pooled, first + place);
    moved.push_back(pooled);
  }
  for (const Pooled& pooled : moved) {
    if (pooled.index < mTileCount) onUpdateObj(pooled.object, pooled.index);
  }
}

void ScrollGridOnScreen::MoveTo(Pooled& pooled, int index) {
  pooled.index = index;
  const int column = IsVertical() ? index % perLine : index / perLine;
  const int row = IsVertical() ? index / perLine : index % perLine;
  const Vec2 onCell = PivotFraction(pivotOnTile);
  const Rect all = LocalRect();
  pooled.tile->SetLocalPosition(
      {all.Left() + (column + onCell.x) * cellWidth, all.Top() - (row + 1 - onCell.y) * cellHeight, 0});
}

List<Handle<Node>> ScrollGridOnScreen::AllObj() const {
  List<Handle<Node>> objects;
  for (const Pooled& each : mObjMap) {
    if (each.object) objects.Add(each.object);
  }
  return objects;
}
