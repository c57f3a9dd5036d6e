/*
 * Gathers small helpers: number lists kept as text, an email check, address building and an
 * orderly quit. AddNotiData joins the two list conversions into a read, merge and write of one
 * preference, and QuitWorkaround hands AppQuit to a delayed routine.
 */
#include "core/services/app_util.h"

#include "core/services/delayed_actions.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/master/rules_host.h"
#include "data/player/user_info.h"
#include "platform/device/desktop.h"
#include "platform/device/preferences.h"
#include "platform/scene/engine.h"

namespace {

// Until the master data has come.
constexpr std::string_view kBuiltInEmailPattern = "([a-zA-Z0-9]{1,20})[@]([a-zA-Z0-9]{1,15})[.]([a-zA-Z0-9.]{1,15})";

}  // namespace

namespace ClientUtil {

List<int> StringToIntList(std::string_view data) {
  return data.empty() ? List<int>() : Text::Split(data, ',').Select(Text::ParseInt);
}

std::string IntListToString(const List<int>& data) {
  return Text::Join(data.Select([](int number) { return std::to_string(number); }), ",");
}

void AddNotiData(const std::string& key, const List<int>& ids) {
  List<int> stored = StringToIntList(Preferences::GetString(key));
  for (const int id : ids) {
    // The check looks at the growing list, so an id repeated in `ids` is added once: "3,1" with 1,
    // 4, 4 becomes "3,1,4".
    if (!stored.Contains(id)) stored.Add(id);
  }
  Preferences::SetString(key, IntListToString(stored));
}

bool IsValidEmail(std::string_view email) {
  if (email.empty()) return false;
  // Asked first because the constants are read from that table, which can still be empty here.
  const bool hasMasterData = !MasterTable::Instance().ConstValue.Empty();
  return Pattern(hasMasterData ? MasterTable::Const()->EmailPattern : std::string(kBuiltInEmailPattern)).IsMatch(email);
}

std::string GetEndPoint(std::string_view address, std::string_view scheme) {
  return (scheme.empty() ? std::string("wss") : std::string(scheme)) + "://" + std::string(address);
}

std::string AppendUserID(std::string_view str) { return std::string(str) + RulesHost::Get().CurrentUser()->objectId; }

bool CheckPackageAppIsPresent(std::string_view package) { return Applications::IsInstalled(package); }

void AppQuit() { Engine::Current().Quit(); }

void QuitWorkaround() {
  // Saved before the wait, so the preferences do not depend on the routine reaching its end.
  Preferences::Save();
  Engine::Current().Host().StartRoutine(DelayAction(0.1f, AppQuit));
}

}  // namespace ClientUtil
