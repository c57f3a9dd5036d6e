#pragma once

#include "platform/scene/routine.h"
#include "platform/widgets/widget.h"

class Grid;
class ScrollView;

// A grid of any length inside a scroll view, with only as many item objects as its visible area holds plus two lines.
// Every cell has a light tile, a bare widget that the grid lays out; each item object stands on one tile. As the view
// scrolls, the objects whose tiles left the area move onto the tiles that came into it and are bound to their new
// index. The caller gives the number of tiles and the binder, and never sees the pool.
//
// The component adds a grid to its own node, so it is written as a plain node: <ScrollGridOnScreen pos="0 300" ...>.
class ScrollGridOnScreen : public Component {
 public:
  enum class EArrangement { Horizontal, Vertical };  // the direction of scrolling
  enum class EState { None, Start, Update };
  using Binder = std::function<void(Handle<Node> object, int index)>;

  Handle<Node> objTemplate;
  Handle<Widget> tileOrNull;  // [optional] copied for each tile; else a bare widget of the cell's size
  Handle<Widget> gridBound;   // the visible area
  EArrangement arrangement = EArrangement::Vertical;
  Pivot pivotOnTile = Pivot::Top;
  int cellWidth = 0;  // the scene gives the cell's size
  int cellHeight = 0;
  int maxPerLine = 0;  // 0 or less: as many as the area holds

  // Does nothing without a binder, for which BindWeak is right, or before the node has first been shown.
  void Init(int tileCount, Binder updateObj);
  void UpdateLength(int tileCount);  // ignored before Init
  List<Handle<Node>> AllObj() const;

  EState State() const { return mState; }
  const List<Handle<Widget>>& Tiles() const { return mTileList; }
  const List<Handle<Node>>& Fillers() const { return mTempTile; }

  void OnLoaded() override;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override { onUpdateObj = nullptr; }

 private:
  struct Placed {
    Handle<Node> object;
    int index = 0;  // of its tile
  };

  // Late, so that it sees where the scroll view has coasted to in this frame.
  void OnLateFrame() override;
  bool IsVertical() const { return arrangement == EArrangement::Vertical; }
  void Rebuild();
  void AddTile(int index);
  void ShrinkTiles();
  void FillPool();
  Routine Settle();
  std::vector<int> FreeIndices() const;  // ascending, below the tile count
  void PutOn(const Handle<Node>& object, int index) const;

  bool mbForce = false;
  Handle<Grid> mGrid;
  Rect mBounds;  // the visible area widened by 0.6 cell beyond each edge, in the root's space
  Handle<ScrollView> mScrollView;
  List<Handle<Node>> mTempTile;
  Binder onUpdateObj;
  List<Handle<Widget>> mTileList;
  std::vector<Placed> mObjMap;  // every pool object once, in the order it was made
  int mTileCount = 0;
  int mMaxCountOnScreen = 0;
  EState mState = EState::None;
};
