#pragma once

#include "base/base.h"

// Values that differ between the editions of the game.
namespace ReplaceData {

enum class Type { BundleID };
enum class BuildType { Default, Dev, QA, Premium1, Premium2, Premium3, Demo };

inline constexpr BuildType buildType = BuildType::Premium1;

List<std::string> GetAll(Type type);  // by BuildType
std::string GetCurrent(Type type);
std::string GetDefault(Type type);

}  // namespace ReplaceData
