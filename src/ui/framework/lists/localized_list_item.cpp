/*
 * Compares the language revision at each late frame; the first look only records it, so nothing is
 * rewritten then.
 */
#include "ui/framework/lists/localized_list_item.h"

#include "base/localization.h"

void LocalizedListItemBase::OnLateFrame() {
  const int now = Localization::Revision();
  if (std::exchange(revision_, now).value_or(now) != now) OnLocalize();
}
