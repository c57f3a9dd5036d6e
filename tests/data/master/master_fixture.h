#pragma once

#include <gtest/gtest.h>

#include "core/json_binding.h"
#include "core/server_clock.h"
#include "data/master/master_table.h"
#include "data/master/rules_host.h"

// Replaces a table of the store with the rows of a JSON array.
inline void InstallRows(const std::string& table, std::string_view rowsJson) {
  if (!MasterTable::Instance().UpdateTableFromJson(table, rowsJson, "test", true)) {
    throw ArgumentError("cannot install the rows of " + table);
  }
}

// One record from JSON, outside the store.
template <class Record>
Ref<Record> ReadRow(std::string_view json) {
  return Util::DeserializeJson<Record>(json);
}

// Stands in for the program around the rules while it lives; a test sets the fields it cares about.
class TestRulesHost : public RulesHost {
 public:
  TestRulesHost() { Install(this); }
  ~TestRulesHost() override { Install(nullptr); }

  Ref<UserInfo> CurrentUser() override { return user; }
  List<Ref<EnchantEvent>> GetCurrEvent() override { return runningEvents; }
  std::string GetDungeonName(const std::string& gameMod, const std::string& modID) override {
    return gameMod + " " + modID;
  }
  int SelectedOutpostHardLevel() override { return hardLevel; }

  Ref<UserInfo> user;
  List<Ref<EnchantEvent>> runningEvents;
  int hardLevel = 0;
};

// Starts with an empty store, no texts and a device in universal time, and leaves none of its changes behind.
class MasterDataTest : public testing::Test {
 protected:
  MasterDataTest() {
    ResetSharedState();
    SetDeviceZone(0);
  }
  ~MasterDataTest() override { ResetSharedState(); }

  // Call it before reading any dates.
  static void SetDeviceZone(int hoursEast) {
    Clock::SetZone(TimeSpan::FromHours(hoursEast));
    Util::SetTimeZoneOffset();
  }

  // Stops the server's clock at `now`.
  static void SetServerNow(DateTime now) {
    Clock::SetSource([now] { return now; });
    Util::SetServerTime(now.AddSeconds(-1));
  }

  static void SetTexts(const Map<std::string, std::string>& texts) {
    for (const auto& [key, text] : texts) Localization::Set(key, text);
  }

  TestRulesHost host;

 private:
  static void ResetSharedState() {
    MasterTable::Instance().Reset();
    Localization::Clear();
    Clock::SetSource({});
    Clock::SetZone(std::nullopt);
    Util::ResetServerClock();
  }
};
