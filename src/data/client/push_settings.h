#pragma once

#include "data/player/local_user_info.h"

// The player's switches for reminders. Whoever changes one also stores its preference.
namespace PushSettings {

bool GetPushEnabled(PushMessageType kind);  // on unless switched off
void SetPushEnabled(PushMessageType kind, bool on);
// Reads the preferences, and tells the push service.
void InitPushMessageSettings();

}  // namespace PushSettings
