#pragma once

#include <cmath>

#include "platform/scene/component.h"
#include "platform/scene/signal.h"

class ScrollView;
class Widget;

// A list that is held pulled beyond one of its ends asks for a refresh. A tip shows and brightens as it is pulled; held
// beyond `startLimit` (past its top) or `endLimit` (past its bottom) for `holdSeconds`, the spinner shows at that end
// and `onRefresh` runs. Letting go before then asks nothing, and letting go hides the tip and the spinner. The owner
// calls `Done` when the refresh has come back, which lets go of the pulled list.
class PullToRefresh : public Component {
 public:
  List<Handle<ScrollView>> scrollViews;  // the first one being dragged is watched
  Handle<Widget> loadingTip;             // [optional]
  Handle<Node> loadingIndicator;         // [optional]
  Handle<Widget> minArea;                // [optional] its height sets the tip apart from the list's end
  float startLimit = 70;
  float endLimit = 100;
  float holdSeconds = 1;
  // Where the spinner stands for a pull past the top and past the bottom; unset, a little within that end.
  float startSpinnerY = NAN;
  float endSpinnerY = NAN;
  Signal<> onRefresh;

  bool IsRefreshing() const { return refreshing_; }
  void Done();

  // What is drawn for an overrun: the tip's opacity and height, where positive is past the top.
  static float TipAlpha(float overrun);
  static float TipHeight(float overrun, float minAreaHeight);

 private:
  void OnFrame() override;
  void Hide();

  double heldSince_ = -1;  // real time; -1 while the pull is short of the limit
  bool refreshing_ = false;
  Handle<ScrollView> pulled_;  // the list whose pull is being refreshed
};
