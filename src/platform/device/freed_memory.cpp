#include "platform/device/freed_memory.h"

// mimalloc's, present where the build links it.
extern "C" void mi_option_set(int option, long value) __attribute__((weak));

namespace FreedMemory {

namespace {

constexpr int kDecommitDelayOption = 15;  // mi_option_decommit_delay
constexpr long kStartMilliseconds = 25;   // mimalloc's own
constexpr long kPlayMilliseconds = 5;

void SetDelay(long milliseconds) {
  if (mi_option_set) mi_option_set(kDecommitDelayOption, milliseconds);
}

}  // namespace

void KeepForTheStart() { SetDelay(kStartMilliseconds); }
void ReturnPromptly() { SetDelay(kPlayMilliseconds); }

}  // namespace FreedMemory
