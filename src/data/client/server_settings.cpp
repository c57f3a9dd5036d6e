/*
 * Derives settings from a server address and settles which version string the game gives.
 */
#include "data/client/server_settings.h"

#include "platform/device/device_info.h"

// An empty address with ownServerRunApart true still yields Local with the flag false.
ServerSettings ServerSettings::ForAddress(const std::string& address, bool ownServerRunApart) {
  return {.type = address.empty() ? ServerType::Local : ServerType::Live,
          .address = address,
          .ownServerRunApart = !address.empty() && ownServerRunApart};
}

std::string ServerSettings::AppVersion() const { return appVersion.empty() ? Device::AppVersion() : appVersion; }
