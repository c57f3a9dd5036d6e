#include "app/startup/replace_data.h"

namespace ReplaceData {

List<std::string> GetAll(Type type) {
  static const Map<Type, List<std::string>> datas{
      {Type::BundleID,
       {"game.vorendal", "game.vorendal.dev", "game.vorendal.qa", "game.vorendal.premium", "game.vorendal.premium2",
        "game.vorendal.premium3", "game.vorendal.demo"}},
  };
  return datas[type];
}

std::string GetCurrent(Type type) { return GetAll(type)[static_cast<int>(buildType)]; }

std::string GetDefault(Type type) { return GetAll(type)[static_cast<int>(BuildType::Default)]; }

}  // namespace ReplaceData
