#pragma once

class Node;
class RoutineHandle;
class Widget;

// What a page shows of a list that is held pulled past one of its ends to fetch it again: a tip that brightens the
// further the list goes, and a spinner while the fetch runs. The pull is the vertical offset that would bring the
// list's content back within its panel: above 0 the list is pulled down past its top, below 0 up past its bottom.
namespace PullToFetch {

inline constexpr float kGive = 15;  // a smaller pull is the list's own give, and shows no tip

// The tip shows beyond the give, fully from 80 past the top or 110 past the bottom, and stands by the pulled end, at
// most 70 above or 100 below the list's middle, set apart by half of `minArea`'s height (none without one).
void ShowTip(Widget& tip, float pull, const Widget* minArea);

// The spinner's two places, from the list's middle, are those of a list as tall as ours on a 540 x 960 screen. A
// screen of another height gives the list all of its difference, so the spinner moves by half of it to keep its place
// just past the pulled end.
float SpinnerPlace(float fromMiddle);

// A fetch that the pull still waits for is dropped, and the spinner hidden; the tip too when it is given.
void Drop(RoutineHandle& fetch, Node& spinner, Widget* tip = nullptr);

// The pull has ended: the spinner and the tip go.
void Hide(Node& spinner, Widget& tip);

}  // namespace PullToFetch
