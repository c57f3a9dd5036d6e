/*
 * Holds the process's one time-out, empty until set, which Guard::MaySleep reads on each call.
 */
#include "platform/device/screen_sleep.h"

namespace ScreenSleep {
namespace {

std::optional<double> timeout;

}  // namespace

void SetTimeout(std::optional<double> seconds) { timeout = seconds; }

std::optional<double> Timeout() { return timeout; }

}  // namespace ScreenSleep
