/*
 * Holds the flag in one variable of the process, false until SetAtRest changes it.
 */
#include "platform/scene/rest.h"

namespace {

bool resting = false;

}  // namespace

bool ScreenRest::AtRest() { return resting; }
void ScreenRest::SetAtRest(bool atRest) { resting = atRest; }
