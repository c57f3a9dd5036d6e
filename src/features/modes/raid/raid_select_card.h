#pragma once

#include "features/online/friends/friend_selector.h"
#include "ui/framework/scene_popup_controller.h"

class BattleSettingSelector;
class CardViewerSimple;
class EnterRaid;
class EventGrid;
class Label;
class LayoutContainer;
class RaidBar;
class Tweener;
struct RaidUserFriendList;
struct UserRaid;

// The badge on a friend's row: how often the friend's card was picked in this raid, one more while it is chosen.
class RaidCardPickCount : public Component {
 public:
  Handle<Node> icon;  // [optional]
  Handle<Label> label;
  Handle<Tweener> tweener;  // [optional] the little pop as the friend is chosen
  int count = 0;
  bool selected = false;

  void Apply(int rank, int pickCount);
  void Selected();
  void Unselected();
};

// "RaidSelectCard": the summoner's friends, whose representative cards the player may borrow for one battle, the
// deck, and the start of the battle against the raid's boss.
class RaidSelectCard : public ScenePopupController, public IFriendList {
 public:
  Handle<EnterRaid> mom;  // [optional] set by the opener
  Handle<Label> title;
  Handle<RaidBar> raidInfoViewer;
  Handle<FriendViewer> friendViewerTemplate;
  Handle<CardViewerSimple> cardViewerTemplate;
  Handle<LayoutContainer> grid;
  Handle<Node> empty;
  List<Handle<CardViewerSimple>> selectedCards;
  Handle<RaidCardPickCount> pickCountTemplate;
  Handle<BattleSettingSelector> battleSettingSelector;
  Handle<EventGrid> eventGrid;  // [optional]
  Ref<RaidUserFriendList> raidFriendList;
  Ref<UserRaid> raidInfo;
  List<Handle<FriendViewer>> selectedFriends;
  List<Handle<FriendViewer>> created;
  List<Handle<RaidCardPickCount>> createdPickCount;  // the badge of each row of `created`
  Ref<UserInfo> user;
  std::string ownerObjectID;
  bool checkRaidEnd = false;
  bool isDrag = false;

  void Init(const Ref<UserInfo>& player, const std::string& ownerID, bool timer);
  void UpdateSelectedCards();
  Routine CheckTimerOver();
  void Pressed(const Handle<FriendViewer>& row) override;
  void Unpressed(const Handle<FriendViewer>& row) override;
  void Drag() override;
  void ShowFriendCardInfo(const Handle<FriendViewer>& row) override;
  void UnselectCard(const Handle<CardViewerSimple>& slot);
  void UnselectFirst();   // the first slot's view
  void UnselectSecond();  // the second's
  void StartRaid();
  void StartRaid_();
  void SendBattleStartPacket(const List<std::string>& cardIDs);
  void Close() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 protected:
  bool CoveredBy(const std::string& sceneName) override { return sceneName == "Battle2"; }
  void OnUncovered() override;

 private:
  void ShowLenders(const List<Ref<UserBase>>& shown);
};
