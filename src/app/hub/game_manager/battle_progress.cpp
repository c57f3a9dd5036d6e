/*
 * Keeps the running battle on disk as its list of actions, which can later be played into a
 * GameMaster again. Saving notes the hash of the last action in the preferences and hands the
 * encoded list to an asynchronous writer. GetBattleLoadable finds the file by its seed and accepts
 * it only when its last action has the noted hash; LoadBattleProgress then takes its result.
 * Whatever reads or clears the folder first waits for the writer.
 */
#include "app/hub/game_manager.h"
#include "battle/engine/game_master.h"
#include "battle/model/action_log_file.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/user_action.h"
#include "core/services/file_saver.h"
#include "data/client/game_server_client.h"
#include "platform/device/app_folders.h"
#include "platform/device/preferences.h"

namespace {

// The hash of the last action saved. It tells the latest save from an older or a half-written one.
constexpr const char* kLastActionKey = "LastAction";
constexpr std::string_view kExtension = ".bytes";

std::string SaveFolder() { return AppFolders::Cache() + "/Battle"; }

}  // namespace

void GameManager::SaveBattleProgress(GameMaster& master) {
  const List<Ref<UserAction>>& actions = master.battleStatus->userActions;
  // The check for an empty list also protects the call of Last() below.
  if (master.InformalBattle || actions.Empty()) return;
  const std::string name = Format("{0}_{1}_{2}{3}", master.battleOrigin->Mod, master.battleOrigin->ModID,
                                  master.battleStatus->BattleSeedID, kExtension);
  // All three texts are the server's.
  if (!File::StaysInside(name) || Text::Contains(name, "/") || Text::Contains(name, "..")) {
    return Log::Error("The battle is not saved: {0} is no file name", name);
  }
  Preferences::SetInt(kLastActionKey, actions.Last()->GetHashCode());
  // Left to the next periodic save, the hash would lag behind the file when the game is killed.
  Preferences::Save();
  // The list is encoded before the writer is called, so actions that the battle adds meanwhile do
  // not get into this file.
  FileSaver::WriteBytesToFileAsync(ActionLogFile::Encode(actions), File::JoinInside(SaveFolder(), name));
}

std::optional<List<Ref<UserAction>>> GameManager::GetBattleLoadable(const std::string& seedID) {
  if (seedID.empty()) return std::nullopt;
  FileSaver::WaitForFolder(SaveFolder());
  for (const std::string& name : File::ListFiles(SaveFolder())) {
    if (!name.ends_with(kExtension) || !Text::Contains(name, seedID)) continue;
    try {
      List<Ref<UserAction>> actions = ActionLogFile::Decode(File::Read(File::JoinInside(SaveFolder(), name)));
      if (!actions.Empty() && actions.Last()->GetHashCode() == Preferences::GetInt(kLastActionKey)) return actions;
    } catch (const std::exception& error) {
      Log::Warning("The saved battle cannot be read: {0}", error.what());
    }
    // Only the first file with this seed is tried, whether or not it could be read.
    break;
  }
  return std::nullopt;
}

bool GameManager::LoadBattleProgress(GameMaster& master, const std::optional<List<Ref<UserAction>>>& actions) {
  if (!actions) return false;
  try {
    master.HandleActions(*actions);
    return true;
  } catch (const std::exception& error) {
    Log::Error(error.what());
    // Reports to the server that the battle could not be loaded. Nothing here depends on the
    // answer, hence the two empty callbacks; the caller goes by the false.
    GameServerClient::Instance().CallCloudFunc<Value>(
        "GetLastBattleSeed", [](const Value&) {}, [](const std::string&) {}, {{"BattleLoadable", false}});
    return false;
  }
}

void GameManager::ClearBattleProgress() {
  FileSaver::WaitForFolder(SaveFolder());  // or the battle's last save would come back
  for (const std::string& name : File::ListFiles(SaveFolder())) File::Remove(SaveFolder() + "/" + name);
}
