#pragma once

#include "base/base.h"

// The template text of the standard rig: a body, perhaps a weapon, the shared clips and the voice of the character.
// `bodySize` is that of the part "<name>.body".
std::string StandardRigTemplate(const std::string& name, Vec2 bodySize, bool hasWeapon);
