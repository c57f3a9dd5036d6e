#pragma once

#include "base/base.h"
#include "platform/scene/routine.h"

// The place of a step that moves a player's stored data to a newer form. No form has changed yet, so the step has
// nothing to move and ends at once, and nothing starts it; a code that leads such a move begins with PREFIX.
class ArcaneMigration : public Object {
 public:
  static constexpr std::string_view PREFIX = "MigrationCode:";

  bool doing = false;

  Routine Do();
};
