#pragma once

#include "features/meta/social/social_menu.h"
#include "ui/framework/lists/ui_list.h"

class CardViewerSimple;
class MembershipCountViewer;
class ScrollView;
class ToggleBtnBase;
class UserProfilePopup;
class UserStarCountViewer;

class Button;
class ItemBox;
class Label;
class Sprite;
class Table;
class Widget;
struct UserBase;
struct UserMail;

class MailBoxMenu;

// An ordinary mail: its title and message, what it holds and how long it keeps.
class UIListItemMail : public UIListItem<Ref<UserMail>> {
 public:
  Handle<MailBoxMenu> mom;  // [optional] found above it unless set
  Handle<Sprite> background;
  Handle<Node> textOnly;
  Handle<Label> msg;
  Handle<Label> title;
  Handle<Label> remain;
  Handle<Button> deleteBtn;
  Handle<Button> claimBtn;
  Handle<Button> useBtn;  // [optional] never shown
  Handle<Button> enterBtn;
  Handle<Button> selectBoxButton;
  Handle<ItemBox> rewardBox;
  Handle<Node> claimed;
  Handle<CardViewerSimple> cardViewer;  // [optional] never shown

  void Apply(const Ref<UserMail>& mail) override;
  void UpdateRemainTime();
  void ClaimMailReward();
  void OnDelete();
  void ClaimSelectReward();
  void EnterBattle();
  void OnUse() {}  // a mail is not used: it is claimed

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void StartCountdown();
};

// A friend request: the sender as other players see them, with accept and delete.
class UIListItemFriendRequest : public UIListItem<Ref<UserMail>> {
 public:
  Handle<MailBoxMenu> mom;  // [optional] found above it unless set
  Handle<Label> msg;        // [optional] a mail's message, which a request does not show
  Handle<Label> title;
  Handle<Label> remain;
  Handle<Button> deleteBtn;
  Handle<Button> acptBtn;
  Handle<Label> userName;
  Handle<Label> userTitle;
  Handle<Label> level;
  Handle<CardViewerSimple> cardViewer;
  Handle<UserStarCountViewer> starCountViewer;
  Handle<Table> grid;  // [optional] the level, the title and the memberships, side by side
  Handle<MembershipCountViewer> membershipCountViewer;
  Handle<Sprite> levelBG;  // [optional]
  Color oriLevelBGColor;
  std::string oriSpriteName;  // the level disc's own look, taken when it is first shown

  void Apply(const Ref<UserMail>& mail) override;
  void OnDelete();
  void OnAcpt();
  void ShowProfile();
};

// The mail box page of the social menu: mails and friend requests, newest first, under two tabs.
class MailBoxMenu : public SocialMenuPage {
 public:
  Handle<UIList> mailList;
  Handle<UIList> friendMailList;
  List<Handle<ToggleBtnBase>> toggleBtnList;  // each shows its own list; the first is the mails'
  Handle<Node> mailEmpty;
  Handle<Node> friendEmpty;
  Handle<Node> reqFriendNoti;
  Handle<Label> reqFriendNotiNum;
  Handle<ScrollView> socialScrollView;  // the mails
  Handle<ScrollView> friendScrollView;  // the friend requests
  Handle<Widget> loadingTip;            // shown, brighter the further a list is pulled past its end
  Handle<Widget> minArea;               // half its height sets the tip apart from the list's middle
  Handle<Button> deleteAllFriendRequestBtn;
  static inline DateTime lastFetch;  // of a fetch from this page that came back, on the device's clock
  Handle<Node> loadingIndicator;     // while a pulled list fetches again
  List<std::string> hideScenePopNames = {"Battle2", "ShopMenu"};  // screens opened from here that cover the page

  void Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& menu) override;
  void OnOpen() override;
  void Apply(const Ref<UserInfo>& player) override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

  void OnClickToggleTab(int idx);  // the toggle whose Idx it is
  void UpdateMailList();
  void MailDeleted(const std::string& mailId);
  Routine Fetch(Ref<UserInfo> player);
  // A list held pulled past its end: the spinner, a second's pause, a fetch, and the list let go.
  Routine ReqFetch(Ref<UserInfo> player);
  void OnDragFinished();  // either list let go: a pull that has not yet fetched asks nothing
  void ClaimMailReward(const Ref<UserMail>& mail, const Handle<UIListItemMail>& row);
  void OnDelete(const std::string& mailId, const Handle<UIListItemMail>& row);
  void OnAcpt(const std::string& mailId, const Handle<Button>& button);
  void OpenRewardSelectBoxPopup(const Ref<UserMail>& mail);
  void EnterBattle(const Ref<UserMail>& mail);
  void SendArenaStartPacket(const std::string& ticketId);
  const Ref<UserInfo>& GetUser() const { return user; }
  void ShowProfile(const Ref<UserBase>& player);
  void DeleteAllFriendRequests();

 protected:
  void OnFrame() override;
  void OnDisable() override;

 private:
  void _deleteAllFriendRequests();
  RoutineHandle fetchRoutine;  // the fetch of an opening or of a pull, while it waits
  bool fetchDone = false;      // the fetch last asked for has come back
  bool fetching = false;       // a fetch is on its way, which a second one waits for instead of asking again
  Handle<UserProfilePopup> curProfilePop;  // the sender's profile, while open
  std::shared_ptr<Map<std::string, Ref<struct UserProfileCache>>> userProfileInfos =
      std::make_shared<Map<std::string, Ref<struct UserProfileCache>>>();  // [no-reflect]
};
