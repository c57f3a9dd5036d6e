#pragma once

#include "base/base.h"

// The system's clipboard; without a window, one that only this process sees.
namespace Clipboard {
std::string GetText();
void SetText(const std::string& text);
}  // namespace Clipboard

namespace Links {
// Hands an http, https or mailto address to the player's browser or mail program. Addresses come from servers, so any
// other kind (a file, a program's own scheme) is refused. A refusal or failure is logged and answers false.
bool Open(const std::string& url);
// Takes the place of the browser in tests and scripted runs; an empty function restores it.
void SetOpener(std::function<void(const std::string& url)> opener);
}  // namespace Links

namespace Applications {
// Whether one of the XDG data folders holds the desktop entry of this application id.
bool IsInstalled(std::string_view id);
}  // namespace Applications
