#include "ui/framework/lists/scroll_grid_on_screen.h"

#include <deque>

#include "core/services/node_util.h"
#include "platform/widgets/drag_scroll_view.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"

void ScrollGridOnScreen::OnLoaded() {
  if (objTemplate) objTemplate->SetActive(false);
  if (tileOrNull) tileOrNull->SetActive(false);
}

// The grid lays out across the direction of scrolling: lines of cells side by side for a grid that scrolls up and down.
void ScrollGridOnScreen::OnCreate() {
  mGrid = GetNode()->GetOrAdd<Grid>();
  mGrid->arrangement = IsVertical() ? Arrangement::Horizontal : Arrangement::Vertical;
  mGrid->hideInactive = true;
  mGrid->automatic = false;  // laid out when the tiles change, not in every frame
  mGrid->cellWidth = static_cast<float>(cellWidth);
  mGrid->cellHeight = static_cast<float>(cellHeight);
  mGrid->pivot = Pivot::Top;
  // Each tile's node stands on the point of its cell that its pivot names, so that the tile covers its cell.
  mGrid->cellPivot = pivotOnTile;
  mScrollView = GetInParents<ScrollView>();
}

void ScrollGridOnScreen::OnEnable() {
  if (mScrollView) mScrollView->ResetPosition();
}

// Back to Start, where it waits for the next Init or UpdateLength. One never initialised stays refused, since it has
// no binder to rebuild with.
void ScrollGridOnScreen::OnDisable() {
  if (mState != EState::None) mState = EState::Start;
}

void ScrollGridOnScreen::Init(int tileCount, Binder updateObj) {
  mState = EState::None;
  if (!updateObj || !mGrid) return;
  if (!gridBound) {
    Log::Error("The scroll grid {0} has no visible area: give it a gridBound", GetNode()->Name());
    return;
  }
  const float cell = IsVertical() ? mGrid->cellHeight : mGrid->cellWidth;
  gridBound->UpdateLayout();
  mBounds = gridBound->BoundsIn(GetNode()->Root()).Grown(0.6f * cell, 0.6f * cell);

  // A line runs across the scrolling and the pool covers the lines that fit along it, plus two. An area narrower than
  // one cell still shows one a line.
  const int width = SaturateToInt32(gridBound->Width());
  const int height = SaturateToInt32(gridBound->Height());
  const int across = Divide(IsVertical() ? width : height, IsVertical() ? cellWidth : cellHeight);
  const int along = Divide(IsVertical() ? height : width, IsVertical() ? cellHeight : cellWidth);
  int perLine = std::max(across, 1);
  if (maxPerLine > 0 && maxPerLine < perLine) perLine = maxPerLine;
  mGrid->maxPerLine = perLine;
  mMaxCountOnScreen = (along + 2) * perLine;

  onUpdateObj = std::move(updateObj);
  mTileCount = std::max(tileCount, 0);
  mState = EState::Start;
  Rebuild();
}

void ScrollGridOnScreen::UpdateLength(int tileCount) {
  if (mState == EState::None) return;
  mTileCount = std::max(tileCount, 0);
  mState = EState::Start;
  Rebuild();
}

void ScrollGridOnScreen::Rebuild() {
  if (mState != EState::Start || !GetNode()->IsActiveInScene() || (mTileList.Empty() && mTileCount == 0)) return;
  // The fillers of the last rebuild would otherwise stand between the old tiles and the new ones.
  ClientUtil::ClearChildObjects(mTempTile);
  mTempTile.Clear();

  std::erase_if(mObjMap, [](const Placed& each) { return !each.object; });
  for (int index = mTileList.Count(); index < mTileCount; ++index) AddTile(index);
  if (mTileList.Count() > mTileCount) ShrinkTiles();
  FillPool();
  mGrid->Reposition();
  RestartRoutine(Settle(), "Settle");
}

void ScrollGridOnScreen::AddTile(int index) {
  Handle<Widget> tile;
  if (tileOrNull) {
    tile = Instantiate(tileOrNull, mGrid);
  } else {
    const Handle<Node> node = Node::Create("Tile", mGrid);
    node->SetLayer(objTemplate->Layer());
    tile = node->Add<Widget>();
    tile->SetSize({static_cast<float>(cellWidth), static_cast<float>(cellHeight)});
  }
  tile->pivot = pivotOnTile;
  tile->GetNode()->SetName(tile->GetNode()->Name() + ToText(index));
  tile->GetNode()->SetActive(true);
  ClientUtil::InitTransform(tile);
  mTileList.Add(tile);
}

// From the last tile down: an object on a surplus tile goes with it while the pool alone covers what is left, and
// otherwise moves to the lowest tile that has none.
void ScrollGridOnScreen::ShrinkTiles() {
  std::deque<int> free;
  for (int index : FreeIndices()) free.push_back(index);
  for (int index = mTileList.Count() - 1; index >= mTileCount && index < mTileList.Count(); --index) {
    const auto on = std::ranges::find(mObjMap, index, &Placed::index);
    if (on != mObjMap.end() && on->object) {
      const Handle<Node> object = on->object;
      if (std::cmp_greater_equal(mObjMap.size(), mTileCount) || free.empty()) {
        mObjMap.erase(on);
        Destroy(object);
      } else {
        const int target = free.front();
        free.pop_front();
        onUpdateObj(object, target);
        PutOn(object, target);
        for (Placed& each : mObjMap) {
          if (each.object.Get() == object.Get()) each.index = target;
        }
      }
    }
    const Handle<Widget> tile = mTileList[index];
    mTileList.RemoveAt(index);
    if (tile) ClientUtil::ClearChildObjects({tile->GetNode()});
  }
}

void ScrollGridOnScreen::FillPool() {
  const size_t wanted = std::min(mMaxCountOnScreen, mTileCount);
  if (mObjMap.size() >= wanted) return;
  const std::vector<int> free = FreeIndices();
  for (auto next = free.begin(); mObjMap.size() < wanted && next != free.end(); ++next) {
    const Handle<Node> copy = Instantiate(objTemplate, mTileList[*next]);
    copy->SetActive(true);
    ClientUtil::InitTransform(copy);
    onUpdateObj(copy, *next);
    // The object catches the pointer, so its drags are handed on to the view.
    copy->GetOrAdd<UIDragScrollView>()->scrollView = mScrollView;
    mObjMap.push_back({copy, *next});
  }
}

// A frame after a rebuild. A short grid that the pool covers is padded to whole lines, so that its cells start at the
// left of a full line instead of standing in the middle.
Routine ScrollGridOnScreen::Settle() {
  co_await NextFrame();
  if (!IsRunning()) co_return;  // disabled meanwhile: it waits in Start for the next Init or UpdateLength
  const int perLine = mGrid->maxPerLine;
  if (std::cmp_greater_equal(mObjMap.size(), mTileCount) && mGrid->arrangement == Arrangement::Horizontal &&
      perLine > 1) {
    for (int i = perLine - mTileCount % perLine; i > 0; --i) mTempTile.Add(Node::Create("Temp", mGrid));
    mGrid->Reposition();
  }
  mbForce = true;
  mState = EState::Update;
}

std::vector<int> ScrollGridOnScreen::FreeIndices() const {
  std::vector<bool> held(static_cast<size_t>(mTileCount));
  for (const Placed& each : mObjMap) {
    if (each.index >= 0 && each.index < mTileCount) held[static_cast<size_t>(each.index)] = true;
  }
  std::vector<int> free;
  for (int index = 0; index < mTileCount; ++index) {
    if (!held[static_cast<size_t>(index)]) free.push_back(index);
  }
  return free;
}

void ScrollGridOnScreen::PutOn(const Handle<Node>& object, int index) const {
  object->SetParent(mTileList[index], Keep::LocalPose);
  object->SetLocalPosition({});
}

void ScrollGridOnScreen::OnLateFrame() {
  if (mState != EState::Update) return;
  // The tiles in view, widened towards the pool's size: downwards first, then upwards.
  const Mat4 intoRoot = GetNode()->Root()->WorldMatrix().Inverse();
  std::deque<int> visible;
  for (int index = 0; index < mTileList.Count(); ++index) {
    const Handle<Widget> tile = mTileList[index];
    if (tile && mBounds.Contains(intoRoot.Point(tile->WorldCenter()).XY())) visible.push_back(index);
  }
  while (!visible.empty() && visible.size() < mObjMap.size()) {
    if (visible.front() >= 1) {
      visible.push_front(visible.front() - 1);
    } else if (visible.back() < mTileCount - 1) {
      visible.push_back(visible.back() + 1);
    } else {
      break;
    }
  }

  // Objects already on a visible tile stay, unless every one is to be bound again.
  std::vector<int> keep;
  if (!mbForce) {
    for (const Placed& each : mObjMap) {
      if (std::ranges::find(visible, each.index) != visible.end()) keep.push_back(each.index);
    }
  }
  std::erase_if(visible, [&](int index) { return std::ranges::find(keep, index) != keep.end(); });

  // A vanished object is looked for before the walk can stop, so that its tile does not stay empty until a scroll.
  if (std::ranges::any_of(mObjMap, [](const Placed& each) { return !each.object; })) {
    mState = EState::Start;
    Rebuild();
    return;
  }
  for (size_t i = 0; i < mObjMap.size(); ++i) {
    const Placed each = mObjMap[i];
    if (visible.empty()) break;
    if (std::ranges::find(keep, each.index) != keep.end()) continue;
    const int index = visible.front();
    visible.pop_front();
    if (index >= mTileCount) break;
    onUpdateObj(each.object, index);
    // A binder that changed the length has started a rebuild, which places the objects itself.
    if (mState != EState::Update || i >= mObjMap.size() || mObjMap[i].object.Get() != each.object.Get()) return;
    PutOn(each.object, index);
    mObjMap[i].index = index;
  }
  mbForce = false;
}

List<Handle<Node>> ScrollGridOnScreen::AllObj() const {
  List<Handle<Node>> objects;
  for (const Placed& each : mObjMap) {
    if (each.object) objects.Add(each.object);
  }
  return objects;
}
