/*
 * Parses step parameters into flags and numbers, and supplies the pause test and the touch wait
 * that step routines are built from.
 */
#include "app/tutorial/tutorial_params.h"

#include "core/text_util.h"
#include "platform/scene/clock.h"
#include "platform/widgets/input.h"

namespace TutorialParams {

bool IsGamePaused() { return FrameClock::Scale() <= 0; }

bool IsTrue(const std::string& text) { return Text::EqualsIgnoreCase(Text::Trim(text), "true"); }

std::optional<double> ReadDouble(const std::string& text) { return Text::TryParseDouble(Text::Trim(text)); }

std::optional<float> ReadFloat(const std::string& text) {
  const std::optional<double> read = ReadDouble(text);
  return read ? std::optional<float>(static_cast<float>(*read)) : std::nullopt;
}

Routine WaitPressAndRelease() {
  co_await Until([] { return Input::WentDown(); });
  // Testing that nothing is held also ends the wait when the release itself was not observed.
  co_await Until([] { return Input::WentUp() || !Input::IsDown(); });
}

}  // namespace TutorialParams
