#pragma once

#include "base/base.h"

// Facts about the machine and this install.
namespace Device {

// 32 hexadecimal digits: 128 random bits, made once for each data folder. It says nothing about the hardware.
std::string UniqueId();

std::string Name();             // the host name
std::string Model();            // as the firmware gives it, else the processor architecture
std::string OperatingSystem();  // "Linux 6.1.0"
inline constexpr std::string_view kType = "Desktop";
inline constexpr std::string_view kPlatform = "Linux";
std::string AppVersion();      // "1.2.3"
std::string SystemLanguage();  // by its English name; "English" for one that is not known

// Fit for keys and tokens.
std::string RandomBytes(size_t count);

}  // namespace Device
