/*
 * Looks up values that depend on the edition of the game. The public getters go through Row, which
 * fills the shared table on the first call, so callers need not run Init themselves.
 */
#include "app/startup/replace_data.h"

using BuildType = ReplaceData::Data::BuildType;

ReplaceData::Data::Data(std::string defaultValue, std::string dev, std::string qa, std::string premium1,
                        std::string premium2, std::string premium3, std::string demo) {
  dic.Set(BuildType::Default, std::move(defaultValue));
  dic.Set(BuildType::Dev, std::move(dev));
  dic.Set(BuildType::QA, std::move(qa));
  dic.Set(BuildType::Premium1, std::move(premium1));
  dic.Set(BuildType::Premium2, std::move(premium2));
  dic.Set(BuildType::Premium3, std::move(premium3));
  dic.Set(BuildType::Demo, std::move(demo));
}

// The edition is fixed when the program is built: with Premium1 the bundle ID is
// "game.vorendal.premium".
std::string ReplaceData::Data::GetData() const { return dic[buildType]; }

std::string ReplaceData::Data::GetDefaultData() const { return dic[BuildType::Default]; }

List<std::string> ReplaceData::Data::GetAllData() const {
  List<std::string> all;
  // Walks the enum by number, so Default has to stay first and Demo last; an edition added outside
  // that range would be left out.
  for (int type = static_cast<int>(BuildType::Default); type <= static_cast<int>(BuildType::Demo); ++type)
    all.Add(dic[static_cast<BuildType>(type)]);
  return all;
}

void ReplaceData::Init() {
  if (initialized) return;
  datas.Set(Type::BundleID, Data("game.vorendal", "game.vorendal.dev", "game.vorendal.qa", "game.vorendal.premium",
                                 "game.vorendal.premium2", "game.vorendal.premium3", "game.vorendal.demo"));
  // Set only after the row is in place; later calls return early and leave the table as it is.
  initialized = true;
}

const ReplaceData::Data& ReplaceData::Row(Type type) {
  Init();
  return datas[type];
}

std::string ReplaceData::GetCurrent(Type type) { return Row(type).GetData(); }

std::string ReplaceData::GetDefault(Type type) { return Row(type).GetDefaultData(); }

List<std::string> ReplaceData::GetAll(Type type) { return Row(type).GetAllData(); }
