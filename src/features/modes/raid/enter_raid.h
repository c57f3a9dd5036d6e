#pragma once

#include "app/world_map/game_mod_menu.h"

class Button;
class EventGrid;
class Label;
class LayoutContainer;
class RaidBar;
struct MasterRaidSeason;
struct UserRaid;

// "EnterRaid": the raids the player may see, each a row that opens its page; summoning, the ranking and the rules.
// It keeps the app's raid cache fresh, at most once a list delay.
class EnterRaid : public GameModMenu {
 public:
  Handle<RaidBar> rowTemplate;
  Handle<LayoutContainer> grid;
  Handle<Button> refreshBtn;
  Handle<Node> empty;
  Handle<Node> bottomSpacer;             // [optional] kept behind the last row
  Handle<Node> rewardableOpenLevelNoti;  // [optional]
  Handle<Label> summonableCount;         // [optional]
  Handle<EventGrid> eventGrid;           // [optional]
  List<Handle<RaidBar>> created;
  // The world map's camera while a raid's page, the ranking, or only the hub is open.
  float offsetY = 270, distance = 900, duration = 1;
  float rankOffsetY = 270, rankDistance = 900, rankDuration = 1;
  float oriOffsetY = -320, oriDistance = 1900, returnDuration = 0.5f;
  std::string selectedRaidObjectID;
  bool reserveUpdateList = false;

  void Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) override;
  void GetRaidList();
  void UpdateList();
  void UpdateNoti();
  void CheckUpdateList();
  void ShowRaidDetail(const std::string& raidID, bool force, bool loadScreen,
                      std::function<void(Handle<ScenePopupController>)> onLoaded);
  void GetRaidDetail(const std::string& raidID, bool needFriendList, bool loadScreen,
                     std::function<void(Handle<ScenePopupController>)> onLoaded);
  void ShowRaidUserList(const std::string& raidID, std::function<void(Handle<ScenePopupController>)> onLoaded);
  void ShowSummonBoss();
  void ShowRank();
  void ShowGameRule();
  void Close() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

  // The row order: raids to fight first, then rewards to claim, running before ended, then the rest.
  static bool ComesFirst(const UserRaid& x, const UserRaid& y, const std::string& playerID, DateTime now);
  // Which raids the hub shows, in that order.
  static List<Ref<UserRaid>> ShownRaids(const Ref<UserInfo>& player, DateTime now);
  static Ref<MasterRaidSeason> RunningSeason(DateTime now);

 protected:
  void OnEnable() override;  // a rebuild put off while the hub was hidden runs now

 private:
  Routine WaitGetRaidListBtn();
  void FocusMap(float y, float away, float seconds);  // the map behind a child screen
  void ReturnMap();
  bool startShowRulePop = false;
  bool startShowRankPop = false;
  Handle<ScenePopupController> rulePop;
  Handle<ScenePopupController> rankPop;
};
