#pragma once

#include "ui/framework/lists/ui_list.h"

class Camera;
class CenterOnChild;

// A row of a carousel. Derive from UIPopupListItem<T>.
class UIPopupListItemBase : public UIListItemBase {
 public:
  Handle<Node> moveObj;  // the part that flies in and out

  virtual void OnStart() {}  // when it takes off
  virtual void SetSortingOrder(int order) = 0;
};

template <class T>
class UIPopupListItem : public UIListItem<T, UIPopupListItemBase> {};

// A carousel. The row nearest to the list's own node is the selected one and is drawn larger, so that node must stand
// still: around the scroll view, not inside it. Distances are world units.
class UICenterOnList : public UIList {
 public:
  using CenterChanged = std::function<void(Handle<UIListItemBase> oldItem, Handle<UIListItemBase> newItem)>;

  float maxCardScale = 1.6f;
  float scaleChangeRangeMin = 0.05f;  // full size up to here
  float scaleChangeRangeMax = 0.4f;   // plain size from here
  float scaleChangePow = 0.3f;
  Handle<CenterOnChild> centerOnChild;  // [optional]
  Handle<ScrollView> scrollView;        // [optional]
  int baseSortingOrder = 0;             // of the farthest row
  int sortingOrderDelta = 50;
  int CenterXGap = 0;                   // pushes the other rows away from the selected one
  Handle<UIListItemBase> selectedItem;  // [optional]

  // Starts with that row in the middle; IndexError when there is none. Use BindWeak for the callback.
  using UIList::Apply;
  template <class T>
  void Apply(const List<T>& dataList, int firstSelectItemIdx, CenterChanged onChange, const Ref<UserInfo>& user = {}) {
    FillAround(AsValues(dataList), firstSelectItemIdx, std::move(onChange), user);
  }
  void SetCenter(const NodeLike& target, bool instant = false);  // instant: jumps there without scrolling
  Handle<Node> GetSelectedItemTransform() const { return selectedItem ? selectedItem->GetNode() : nullptr; }

 protected:
  void OnFrame() override;
  void OnDestroy() override { onCenterChanged = nullptr; }
  virtual void OnCenterChanged(Handle<UIListItemBase> oldItem, Handle<UIListItemBase> newItem);
  void FillAround(const List<Value>& items, int firstSelectItemIdx, CenterChanged onChange, const Ref<UserInfo>& user);

 private:
  float ScaleAt(float distance) const;

  CenterChanged onCenterChanged;
  bool horizontal = true;
};

// A carousel whose rows fly out of a button one after another, and back into it.
class UIPopList : public UICenterOnList {
 public:
  static constexpr float kCloseStrength = 16.5f;

  // Beyond `cellWidthChangeCount` items, each one narrows the cells by `decCellWidth`.
  float maxCellWidth = 110;
  float minCellWidth = 60;
  float decCellWidth = 10;
  int cellWidthChangeCount = 3;
  bool hideTargetObj = true;  // while the list is open
  Ref<AudioClip> moveSound;
  Vec3 popPos;  // in the world
  Vec3 popScale{1, 1, 1};
  float closeStrength = kCloseStrength;  // the pull of the flight back; each Close sets it

  // `targetCam` is for a target that another camera shows.
  using UICenterOnList::Apply;
  template <class T>
  void Apply(const List<T>& dataList, int firstSelectItemIdx, CenterChanged onChange, Callback started, Callback closed,
             const NodeLike& target, const Handle<Camera>& targetCam = {}, float overridePopScale = -1) {
    onStart = std::move(started);
    onClose = std::move(closed);
    FillAndPop(AsValues(dataList), firstSelectItemIdx, std::move(onChange), target, targetCam, overridePopScale);
  }
  // `lastReturnItem`, if any, flies last and on top. Ignored while closing.
  void Close(const Handle<UIPopupListItemBase>& lastReturnItem, Callback onFinish, float strength = kCloseStrength);
  bool IsClosing() const { return closing; }
  bool IsOpening() const { return opening; }

  static float CalcTimeGap(float allItemCount);  // seconds between two rows

 protected:
  void OnFrame() override;
  void OnDestroy() override;

 private:
  void FillAndPop(const List<Value>& items, int firstSelectItemIdx, CenterChanged onChange, const NodeLike& target,
                  const Handle<Camera>& targetCam, float overridePopScale);
  void AimAtTarget(const Handle<Camera>& targetCam);
  void ShowAtPopPos(const Handle<UIPopupListItemBase>& row) const;
  void SendBack(const Handle<UIPopupListItemBase>& row, int order) const;
  void PlayMoveSound() const;
  Routine PopCards();
  Routine ReturnCards(Handle<UIPopupListItemBase> lastReturnItem, Callback onFinish);

  Handle<Node> targetObj;
  Callback onStart;
  Callback onClose;
  bool closing = false;
  bool opening = false;
};

// Fades its widget as the selected row of a carousel leaves the exact middle.
class AlphaBySelectedItem : public Component {
 public:
  Handle<UICenterOnList> targetList;
  float changeRatio = 1;  // the alpha that is lost half a cell away

 private:
  void OnFrame() override;
};
