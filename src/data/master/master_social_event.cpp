/*
 * Resolves an event's goal IDs to their rows and parses a goal's progress colour.
 */
#include "data/master/master_social_event.h"

#include "data/master/record_helpers.h"

// The appended FF makes the colour fully opaque.
Color MasterSocialEventGoal::GetProgressColor() const { return ClientUtil::ParseColor(ProgressColor + "FF"); }

List<Ref<MasterSocialEventGoal>> MasterSocialEvent::GetGoals() const {
  return RowsWithIDs(Tables().MasterSocialEventGoal, Goals);
}
