/*
 * Switches each kind's icon on or off by whether that membership runs, skipping unfilled entries.
 */
#include "ui/widgets/membership_count_viewer.h"

#include "platform/scene/node.h"

void MembershipCountViewer::Init(const UserBase& player) {
  for (const Ref<MembershipIconSet>& set : iconSetList) {
    if (set && set->icon) set->icon->SetActive(player.IsActiveMembership(set->type));
  }
}
