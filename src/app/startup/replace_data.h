#pragma once

#include "base/base.h"

// Values that differ between the editions of the game, filled on first use and kept for the whole process.
class ReplaceData {
 public:
  enum class Type { BundleID };

  // One value per edition.
  class Data {
   public:
    enum class BuildType { Default, Dev, QA, Premium1, Premium2, Premium3, Demo };

    // The seven values in BuildType order.
    Data(std::string defaultValue, std::string dev, std::string qa, std::string premium1, std::string premium2,
         std::string premium3, std::string demo);

    // The edition this build is.
    static constexpr BuildType buildType = BuildType::Premium1;

    std::string GetData() const;  // of this build
    std::string GetDefaultData() const;
    List<std::string> GetAllData() const;  // in BuildType order

    Map<BuildType, std::string> dic;
  };

  static void Init();
  // A type without a row is the caller's mistake: KeyError.
  static std::string GetCurrent(Type type);
  static std::string GetDefault(Type type);
  static List<std::string> GetAll(Type type);

 private:
  static const Data& Row(Type type);

  static inline Map<Type, Data> datas;
  static inline bool initialized = false;
};
