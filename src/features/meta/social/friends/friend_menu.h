#pragma once

#include "features/meta/social/social_menu.h"
#include "ui/framework/lists/ui_list.h"

class Button;
class CardViewerSimple;
class ComboBox;
class Label;
class ScrollView;
class MembershipCountViewer;
class Sprite;
class Table;
class TextInput;
class UserContextMenu;
class Widget;
class UserStarCountViewer;
struct CardInfo;
struct PvPSeasonInfo;
struct UserBase;
struct UserFriendRelation;

// The texts of another player's last activity, as the friend lists show it.
std::string LastActiveText(const UserBase& player, bool asFriend);

// The orders of the friend list, kept in the preference "FRIEND_SORT_INDEX".
enum class FriendSortEnum { LastActiveTime = 0, Level = 1, StarCount = 2 };
// Most recently active first, keeping the list's order among equals; or by level and then the lent card's strength,
// or by transcendence stars and then stars, highest first and equals in reverse order of the list.
List<Ref<UserBase>> SortedFriends(const List<Ref<UserBase>>& friends, FriendSortEnum order);

// Whether a player's record names a card of theirs: a record without one holds an empty card.
bool IsPlayersCard(const Ref<CardInfo>& card);

// The menu of the card of a row, over the screen that holds it.
void ShowRowCardInfo(const Handle<CardViewerSimple>& viewer, const Ref<UserInfo>& player, IPopupMsgListener* listener);

// The player's own row: the status message that friends read, typed in place.
class UIListItemFriendSelf : public UIListItem<Ref<UserInfo>> {
 public:
  Handle<Label> nickname;
  Handle<Label> level;
  Handle<Label> userTitle;
  Handle<Label> statusMsg;
  Handle<TextInput> statusInput;  // shows while it takes the keys
  Handle<CardViewerSimple> cardViewer;
  Handle<UserStarCountViewer> starCountViewer;
  Handle<MembershipCountViewer> membershipCountViewer;
  Handle<Table> grid;  // the level, the title and the memberships, side by side
  Handle<Sprite> levelBG;
  Color oldLVBGColor = Color::Rgb(0x6A5AA8);  // the plain level disc's tint
  Color oldColor = Color::Rgb(0xFFFFFF);      // a message that is filled in
  Ref<UserInfo> user;

  void Apply(const Ref<UserInfo>& player) override;
  void OnStatusMsg();                         // the message's area: the input takes the keys
  void OnMsgSubmit(const std::string& text);  // the input's onSubmit
  void ShowProfile();
  // The player's tier of this ranked season on the level disc; the plain disc without a rank in it.
  void ApplySeasonData(const Ref<PvPSeasonInfo>& season);

 protected:
  void OnCreate() override;

 private:
  void ShowStatusMsg();
};

// A friend: who, how lately active, their status message, and the player's own memo on them, typed in place.
class UIListItemFriend : public UIListItem<Ref<UserFriendRelation>> {
 public:
  Handle<Label> nickname;
  Handle<Label> level;
  Handle<Label> userTitle;
  Handle<Label> lastActiveTime;
  Handle<Label> statusMsg;
  Handle<Label> memo;
  Handle<Label> cardCount;
  Handle<TextInput> memoInput;  // shows while it takes the keys
  Handle<CardViewerSimple> cardViewer;
  Handle<UserStarCountViewer> starCountViewer;
  Handle<Table> grid;  // [optional] the level, the title and the memberships, side by side
  Handle<MembershipCountViewer> membershipCountViewer;
  Handle<Sprite> levelBG;
  Color oldLVBGColor = Color::Rgb(0x6A5AA8);
  Color oldColor;  // the memo's, as the row was made

  void Apply(const Ref<UserFriendRelation>& relation) override;
  void OnMemo();                               // the context menu's memo: the memo's input takes the keys
  void OnMemoSubmit(const std::string& memo);  // the input's onSubmit
  void OnClick();                              // the row: the context menu opens over it, or closes

 protected:
  void OnCreate() override;
};

// Another player who may be asked: a suggested player or a search result.
class UIListItemGuest : public UIListItem<Ref<UserBase>> {
 public:
  Handle<Label> nickname;
  Handle<Label> level;
  Handle<Label> userTitle;
  Handle<Label> lastActiveTime;
  Handle<Label> statusMsg;
  Handle<Label> cardCount;  // [optional]
  Handle<Button> reqBtn;
  Handle<CardViewerSimple> cardViewer;
  Handle<UserStarCountViewer> starCountViewer;
  Handle<Table> grid;  // [optional] the level, the title and the memberships, side by side
  Handle<MembershipCountViewer> membershipCountViewer;
  Handle<Sprite> levelBG;
  Color oldLVBGColor = Color::Rgb(0x6A5AA8);

  void Apply(const Ref<UserBase>& player) override;
  void UpdateUserInfo(const Ref<UserInfo>& player);
  void OnReqFriend();  // the request button: the screen that holds the row sends it
  void ShowProfile();
};

// Sends a friend request from a row and says how it went; an id that was asked before counts as asked.
void SendFriendRequest(const Ref<UserInfo>& user, const Handle<UIListItemGuest>& row,
                       std::function<void(EPopupMsg, List<Value>)> send);

// The friends' page of the social menu: the player's own row, the friends by last activity, and suggested players.
class FriendMenu : public SocialMenuPage {
 public:
  static inline DateTime lastFetch;  // of a friend list that came, on the device's clock

  Handle<UIList> friendList;
  Handle<UIList> recUserList;
  Handle<Node> suggested;  // the suggested players with their heading
  Handle<UIListItemFriendSelf> myInfo;
  Handle<Label> friendCount;
  Handle<Node> topUI;
  Handle<Node> scroll;
  Handle<ComboBox> friendSortBox;
  Handle<ScrollView> socialScrollView;  // the list that fetches again when it is held pulled past one of its ends
  Handle<Widget> loadingTip;            // shown, brighter the further the list is pulled past its end
  Handle<Widget> minArea;               // half its height sets the tip apart from the list's middle
  Handle<Node> loadingIndicator;        // while a pulled list fetches again
  Handle<UserContextMenu> context;
  Handle<UIListItemFriend> selected;  // [optional] the row that the context menu stands over
  int friendSortIndex = -1;           // read from the preference on the first sort

  void Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& menu) override;
  void OnOpen() override;
  void Apply(const Ref<UserInfo>& player) override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

  Routine Fetch(Ref<UserInfo> player);
  // The list held pulled past its end: the spinner, a second's pause, a fetch, and the list let go.
  Routine ReqFetch(Ref<UserInfo> player);
  void OnDragFinished();  // the list let go: a pull that has not yet fetched asks nothing
  void OnSearchFriend();
  void OnAddFriendSlot();
  void Delete(const Ref<UserBase>& friendInfo);
  // The context menu of a friend's row and its buttons.
  void OnClick(const Handle<UIListItemFriend>& item);
  void OnClickProfileBtn();
  void OnClickMe(const Handle<UIListItemFriendSelf>& item);  // the player's own row
  // The card menu on a row's representative card: the player's own, a friend's, a suggested player's.
  void ShowMyCardInfo(const Handle<UIListItemFriendSelf>& item);
  void ShowFriendCardInfo(const Handle<UIListItemFriend>& item);
  void ShowGuestCardInfo(const Handle<UIListItemGuest>& item);
  // Another player's profile; the context menu, if it stands open, is put away.
  void OpenUserProfilePopup(const Ref<UserBase>& shown, bool inviteEnable);
  void OnMemo();
  void SetMemo(const std::string& memo);
  void OnDelete();
  void RequestFrom(const Handle<UIListItemGuest>& row);
  void SetSortFriendIndex(int num);  // the sort box's choice
  void OnDisable() override;

 protected:
  void OnCreate() override;
  void OnFrame() override;

 private:
  List<Ref<UserFriendRelation>> GetSortedfriendInfos();
  void HideContext();
  void ShowFriendCount();
  int NextFriendSlotPrice() const;
  Handle<ScenePopupController> searchPopup;
  RoutineHandle fetchRoutine;  // the fetch of an opening or of a pull, while it waits
  bool fetchDone = false;      // the fetch last asked for has been answered
  bool fetching = false;       // a fetch is on its way, which a second one waits for instead of asking again
};

// Players found by their name, each with a friend request.
class SearchMenu : public ScenePopupController {
 public:
  static inline List<std::string> reqedFriend;  // asked since the game started; only grows

  Handle<UIList> searchList;
  Handle<TextInput> searchInput;
  Handle<Label> desc;
  Ref<UserInfo> user;

  void Apply(const Ref<UserInfo>& player);
  void SearchFriend(const std::string& nickname);  // the input's onSubmit
  // A found player's row: its request button, its card and its body.
  void OnReqFriend(const Handle<UIListItemGuest>& row);
  void ShowFriendCardInfo(const Handle<UIListItemGuest>& row);
  void OnClickGuest(const Handle<UIListItemGuest>& row);
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 private:
  Routine Search(std::string nickname);
};
