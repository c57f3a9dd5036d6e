#pragma once

#include "platform/widgets/widget.h"

class ScrollView;

// A grid of any length inside a scroll view that has only as many objects as fit on the screen, plus two lines. As the
// view scrolls, the objects that leave it are moved to the cells that enter it and bound to their new index.
//
// Cells are arithmetic, not nodes, so a frame costs the same for five thousand as for fifty. The grid is an invisible
// widget as large as all its cells, which is what the scroll view measures.
class ScrollGridOnScreen : public Widget {
 public:
  enum class EArrangement { Horizontal, Vertical };  // the direction of scrolling
  enum class EState { None, Update };
  using Binder = std::function<void(Handle<Node> object, int index)>;

  Handle<Node> objTemplate;
  Handle<Widget> tileOrNull;  // [optional] a copy goes behind each object
  Handle<Widget> gridBound;   // [optional] the visible area; the scroll view unless set
  EArrangement arrangement = EArrangement::Vertical;
  Pivot pivotOnTile = Pivot::Top;  // the point of its cell on which an object stands
  int cellWidth = 100;
  int cellHeight = 100;
  int maxPerLine = 0;  // 0: as many as fit

  // Does nothing without a binder, for which BindWeak is right.
  void Init(int tileCount, Binder updateObj);
  void UpdateLength(int tileCount);  // ignored before Init
  List<Handle<Node>> AllObj() const;

  void OnLoaded() override;

 protected:
  std::optional<Vec2> ContentSize() const override;
  void OnEnable() override;
  void OnDestroy() override { onUpdateObj = nullptr; }

 private:
  struct Pooled {
    Handle<Node> tile;
    Handle<Node> object;
    int index = 0;
  };

  void OnLateFrame() override;
  bool IsVertical() const { return arrangement == EArrangement::Vertical; }
  Handle<Widget> Window() const;
  bool Measure();
  void Rebuild();
  Pooled MakeObject();
  void Follow();
  int FirstWantedIndex() const;
  void MoveTo(Pooled& pooled, int index);

  Binder onUpdateObj;
  std::vector<Pooled> mObjMap;
  int mTileCount = 0;
  int mMaxCountOnScreen = 0;
  int perLine = 1;
  bool mbForce = false;
  EState mState = EState::None;
};
