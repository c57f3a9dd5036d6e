#pragma once

#include <optional>
#include <string>

#include "platform/scene/routine.h"

// What the step routines of a lesson share: how they read their `FuncParam` and wait on the player.
namespace TutorialParams {

constexpr float kFadeSeconds = 0.33f;  // the cover's fades

bool IsGamePaused();
bool IsTrue(const std::string& text);  // "true" in any case, with spaces about it
std::optional<double> ReadDouble(const std::string& text);
std::optional<float> ReadFloat(const std::string& text);
Routine WaitPressAndRelease();  // a touch that goes down and comes up again

}  // namespace TutorialParams
