#pragma once

#include "data/client/admin_data.h"
#include "ui/framework/popup.h"

class ScenePopupController;
struct BattleSnapShot;
struct EnchantEvent;
struct GameMaster;
struct UserAction;
struct UserInfo;

// What many screens share and none owns: the player, the running events, the operators' notices, the save of the
// running battle and the device's reminders. The member functions live in game_manager/.
//
// Lower layers reach it through RulesHost and AppServices. GameSettings has the options, RaidCache the raids and
// push_settings.h the reminders' switches.
class GameManager : public Component {
 public:
  static constexpr float FETCH_ADMIN_DATA_RATE = 300;  // seconds

  static Handle<GameManager> Instance();

  Ref<UserInfo> user_deprecated;   // the player; start-up sets it after the login
  List<std::string> newRuneList;   // received in this run, and in no deck
  List<int> runeCombinationFound;  // whose "new" mark the player has dismissed in this run

  // The events that run now, latest end first. The list is refilled in later frames.
  const List<Ref<EnchantEvent>>& GetCurrEvent();

  // Forgets all that belongs to the player, and keeps what belongs to the device.
  void DeleteLocalData();
  void LogoutAndQuit();
  void AddNewRune(const std::string& runeID);
  void DeleteRune(const std::string& runeID);
  // Appends the rows of a JSON array among the game's files, "<name>.json", as records of the list's type. A file
  // that is missing or cannot be read is an error of the caller.
  template <class Row>
  static void GetMasterDataFromFile(const std::string& name, List<Ref<Row>>& list) {
    List<Ref<Row>> rows;
    ReadMasterFile(name, TypeOf<List<Ref<Row>>>(), &rows);
    list.AddRange(rows);
  }
  static void ReadMasterFile(const std::string& name, const TypeInfo& listType, void* rows);

  // The operators' data
  List<Ref<NoticeInGame>> notices;
  List<Ref<EnchantEvent>> adminEvents;
  bool adminDataFetched = false;

  void InitAdminDataTime();  // fetches now, and from now on every few minutes
  void FetchAdminData();
  void ApplyAdminData(const Dict& reply);

  // Notices
  List<Ref<NoticeInGame>> GetFullScreenNotice(const Ref<UserInfo>& user);
  // Those that are neither hidden nor used up, which count as shown today from here on.
  List<Ref<NoticeInGame>> TakeNoticesToShow(const Ref<UserInfo>& user);
  // Waits for the operators' data, shows the notices and then the attendance board. Start it on the manager.
  Routine ShowFullScreenNotice(Handle<ScenePopupController> father, Ref<UserInfo> user);
  // Opens the one at `index`; its close opens the next, or the attendance board after the last or a followed link.
  void ShowFullScreenNotice(const List<Ref<NoticeInGame>>& notices, int index, const Ref<UserInfo>& user,
                            const Handle<ScenePopupController>& father);
  void ShowDailyAttendance(const Handle<ScenePopupController>& father);

  // The running battle's save
  void SaveBattleProgress(GameMaster& master);
  std::optional<List<Ref<UserAction>>> GetBattleLoadable(const std::string& seedID);  // none when it is not
  bool LoadBattleProgress(GameMaster& master, const std::optional<List<Ref<UserAction>>>& actions);
  void ClearBattleProgress();
  // Plays a recorded battle back on the battle screen, under the replay's controls, over `father` (may be none). A
  // closing "ActBattleEnd" is taken off `actions`.
  void StartReplay(List<Ref<UserAction>>& actions, const Ref<BattleSnapShot>& start, const PopupListener& father);
  // The same without the developer's note: how the rank rows and other records open theirs.
  static void OpenReplay(List<Ref<UserAction>>& actions, const Ref<BattleSnapShot>& start, const PopupListener& father);

  // Reminders, which exist only while the game is in the background or closed
  void ReserveLocalPushs();
  void ClearAllLocalPush();

 protected:
  void OnCreate() override;
  void OnAppPause(bool paused) override;
  void OnAppQuit() override;

 private:
  void ScheduleAdminFetch(float firstAfter);
  List<Ref<NoticeInGame>> MakeEventComboShopNotices(const UserInfo& user) const;
  List<Ref<EnchantEvent>> AllEvents() const;  // running or not
  void SwitchOn(const AdminEvent& eventSwitch);
  bool CanRemind() const;

  Dict adminDataTimes;  // by kind of data: when it was last received
  double lastFetchAdminData = 0;
  int64_t lastCurEventsFrameCount = -1;
  List<Ref<EnchantEvent>> curEvents;
  bool loadingDailyAttendance = false;
};
