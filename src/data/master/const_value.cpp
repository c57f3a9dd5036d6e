/*
 * Reads one device type's list out of RewardedAdUnitIDs.
 */
#include "data/master/const_value.h"

List<std::string> ConstValue::GetAdUnitIDs(const std::string& DeviceType) const {
  return RewardedAdUnitIDs[DeviceType];
}
