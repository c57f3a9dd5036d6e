/*
 * Keeps a single starter function for the whole program and forwards each start to it; a later
 * installation replaces the earlier one.
 */
#include "ui/framework/informal_battle.h"

#include "base/errors.h"

namespace InformalBattle {

namespace {

Starter installed;

}  // namespace

void Install(Starter starter) { installed = std::move(starter); }

void Start(const Handle<ScenePopupController>& battleScreen, const Ref<GameMaster>& engine) {
  if (!installed) throw Error("No way to start a battle for show is installed");
  installed(battleScreen, engine);
}

}  // namespace InformalBattle
