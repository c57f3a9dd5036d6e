#pragma once

#include "ui/framework/informal_battle.h"

// How the battle screen plays a battle for show (InformalBattle::Start): set up on the engine as a new battle of the
// local player, started with "GameStart" through the board's input, and closed by its end or by a quit, which then
// call no server and open no result screen. The game installs it at start-up.
void StartInformalBattle(const Handle<ScenePopupController>& battleScreen, const Ref<GameMaster>& engine);
