/*
 * Forwards drags to scrollView; the end passes even when this is disabled, so a begun drag gets
 * closed.
 */
#include "platform/widgets/drag_scroll_view.h"

#include "platform/widgets/scroll_view.h"

void UIDragScrollView::OnDragStart() {
  if (IsEnabled() && scrollView) scrollView->OnDragStart();
}

void UIDragScrollView::OnDrag(Vec2 delta) {
  if (IsEnabled() && scrollView) scrollView->OnDrag(delta);
}

void UIDragScrollView::OnDragEnd() {
  if (scrollView) scrollView->OnDragEnd();
}
