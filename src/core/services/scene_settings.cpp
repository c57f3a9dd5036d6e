#include "core/services/scene_settings.h"

#include "platform/scene/node.h"

void DestroyOnPlaying::OnCreate() { Destroy(GetNode()); }
