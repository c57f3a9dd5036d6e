#pragma once

#include "testing.h"

struct UserInfo;

// A new player as the server makes one, for the login `login`, not yet known to any server.
Ref<UserInfo> MakeNewPlayer(const std::string& login);
// The built-in texts, the preferences, the master data and the server's time, as a screen finds them at the start.
void LoadGameData();
// Fails the test for each error in the log, and puts back what LoadGameData and the screen's size changed.
void UnloadGameData(const Log::Capture& log);
