/*
 * Sets up and clears the data that the tests share: texts, preferences, master tables and the
 * server's clock. These are global, so a LoadGameData without its UnloadGameData leaks into the
 * next test. MakeNewPlayer fills a user from the server's own file for newcomers.
 */
#include "ui/game_data_fixture.h"

#include "app/startup/application.h"
#include "core/server_clock.h"
#include "data/master/master_source.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "platform/device/preferences.h"
#include "platform/render/screen.h"
#include "server/players/new_player.h"

Ref<UserInfo> MakeNewPlayer(const std::string& login) {
  const Ref<UserInfo> user = New<UserInfo>();
  user->objectId = "me";
  user->backendUserObjectId = login;
  SetUpNewPlayer(*user, ParseJson(File::Read(Paths::SourceDir() + "/content/server/new_player.json")).AsMap());
  user->Nickname = "Tester";
  user->InitLocalData();
  user->LoadNotiData();
  return user;
}

void LoadGameData() {
  LoadBuiltInTexts();
  Preferences::Reload();
  // Emptied before the install, so that no record a test has altered outlives the new load.
  MasterTable::Instance().Reset();
  MasterSource::Load().InstallInto(MasterTable::Instance());
  Util::SetServerTime(DateTime::UtcNow());
}

void UnloadGameData(const Log::Capture& log) {
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message << "\n" << entry.stackTrace;
  MasterTable::Instance().Reset();
  Localization::Clear();
  Util::ResetServerClock();
  Screen::SetSize(540, 960);
}
