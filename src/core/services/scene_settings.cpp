/*
 * Destroys marked nodes on creation and takes the build date from a macro.
 */
#include "core/services/scene_settings.h"

#include "platform/scene/node.h"

void DestroyOnPlaying::OnCreate() { Destroy(GetNode()); }

std::string GlobalValues::BuildDate() {
#ifdef VORENDAL_BUILD_DATE
  return VORENDAL_BUILD_DATE;
#else
  return {};
#endif
}
