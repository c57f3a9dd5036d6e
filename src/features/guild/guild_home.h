#pragma once

#include "app/world_map/game_mod_menu.h"

#include "features/guild/guild_battle_notice.h"
#include "ui/framework/room_callback.h"

class Button;
class GuildMarkViewer;
class GuildQuestViewer;
class Label;
class ScrollView;
class Sprite;
class TextInput;
class TooltipBtn;
class UIList;
class UIListItemGuild;
class UIListItemGuildLog;
class UserContextMenu;
class Widget;
struct UserProfileCache;
struct ChatInfo;
struct GuildQuestInfoChange;

// "GuildHome": the screen of a player who belongs to a guild. Its header shows the guild and its emblem, the notice
// line folds away until its text changes, and its buttons open the guild's other screens. Its column holds the guild's
// log, to which the guild's room adds each line as it is written, and the chat input, which a member may use once
// checked in for the day. The running quest has a place of its own (`questPanel`), and the week's guild battle its
// button, with a balloon counting down to the battle's next moment and marks for the deck and the actions left.
class GuildHome : public GameModMenu {
 public:
  Handle<UIListItemGuild> guildInfoViewer;
  Handle<GuildMarkViewer> guildMark;  // [optional]
  Handle<Node> noticeRoot;
  Handle<Node> noticeOffRoot;
  Handle<Label> notice;
  Handle<Node> supplyNoti;       // [optional]
  Handle<Node> guildMemberNoti;  // [optional]
  Handle<Node> logPanel;         // [optional]
  Handle<Node> questPanel;       // [optional]
  Handle<Button> attendanceBtn;
  // The log and chat column, written in guild_home_log.cpp.
  Handle<UIList> guildLogList;
  Handle<ScrollView> scrollView;
  Handle<TextInput> chatInput;
  Handle<Widget> chatInputCollider;  // [optional] the input's touch area: its face unless the scene sets one
  Handle<Button> sendChatBtn;
  Handle<Node> chatBox;  // [optional]
  Handle<Node> bottom;   // [optional] with chatBox, given way to while a quest screen is open
  Handle<Node> connecting;
  Handle<Node> disconnected;
  Handle<Button> connectBtn;
  Handle<Label> onlineMembers;
  Handle<TooltipBtn> onlineMemberTooltip;   // [optional]
  Handle<UserContextMenu> context;          // [optional] over a line of the log
  Handle<UIListItemGuildLog> selectedItem;  // [optional]
  List<Ref<ChatInfo>> reserveChatInfos;     // what came while the menu was open
  std::shared_ptr<Map<std::string, Ref<UserProfileCache>>> userProfileInfos =
      std::make_shared<Map<std::string, Ref<UserProfileCache>>>();  // [no-reflect]
  // The running quest and the guilds' ranking in it, written in guild_home_quests.cpp.
  Handle<GuildQuestViewer> guildQuest;  // [optional]
  Handle<Button> questRankBtn;
  Handle<Node> doubleMemberMark;  // [optional]
  Handle<Sprite> membershipIcon;  // [optional]
  // The week's guild battle, written in guild_home_battle.cpp.
  Handle<Button> guildBattleBtn;             // [optional]
  Handle<Node> maintenance;                  // [optional] shown while the battle's button is off
  Handle<Label> guildBattleInfoLabel;        // [optional] the balloon's text; its object is the balloon
  Handle<Widget> guildBattleInfoBackground;  // [optional] tinted by the phase
  Color balloonNormal{1, 1, 1, 1};
  Color balloonWarning{1, 0.4f, 0.3f, 1};
  Handle<Node> setGBBattleSettingNoti;  // [optional] no deck registered for the running battle
  Handle<Node> GBActionCountNoti;       // [optional]
  Handle<Label> LB_GBActionCountNoti;   // [optional]
  std::string timerStrKey;
  DateTime timerEnd;
  int battleSettingIdx = -1;
  GuildBattleActionCache actions;                 // [no-reflect]
  Handle<ScenePopupController> requestPop;        // [optional] the battle's entry screen that this home opened
  Handle<ScenePopupController> guildBattleScene;  // [optional] a battle screen the scene may name
  List<Handle<Node>> hideWhenOverlapPopup;        // [optional]
  List<Handle<Button>> disableWhenOverlapPopup;   // [optional]

  void Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) override;
  void Open(const PopupListener& listener) override;
  void Close() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

  void UpdateGuildInfo();  // the header, the red dots and the notice
  void UpdateNoti();
  void CloseNotice();
  void OpenNotice();
  void UpdateAttendanceUI();  // the day's check-in comes before writing in the log
  void GuildAttendance();

  void OnChangeChat();
  void OnSummitChat();
  void ConnectToGuildRoom();
  void UpdateConnection(ChatRoomConnection state);
  void UpdateOnlineMembers(const Dict& online);  // game-user ids of those in the guild's room
  void AddGuildLog(const List<Ref<ChatInfo>>& entries, bool append);
  void DeleteGuildLog(const List<Ref<ChatInfo>>& entries);
  void OnChatItemClick(const Handle<UIListItemGuildLog>& row);
  void ShowProfile();
  void HideContextMenu();

  void FetchGuildQuestRank();
  void UpdateMyGuildQuestRank(int questID);
  void ShowGuildQuestRank();
  void OnQuestChange(const Ref<GuildQuestInfoChange>& change);
  static void InitLastRankInfoTime();  // the ranking is asked for again at the next opening

  void ShowGuildInfoPopup();
  void ShowGuildMembers();
  void ShowDonateGuildPointPopup();
  void ShowGuildShopPopup();
  void ShowGuildSupplyPopup();
  void ShowGuildSkillPopup();
  void ShowGuildQuestHistory();
  void ShowGuildQuestReward();
  void ShowGuildBattleRank();
  void OpenGuildBattleRequestPopup();
  void ShowGuildBattleTimer(const Ref<UserInfo>& player);
  void UpdateGuildBattleNotiData(int bsIdx);
  void UpdateGuildBattleNoti();
  void UpdateDoubleMemberMark();
  // The opponents of this week's match, asked for while the record lacks any; then `onFinish`.
  static void FetchGuildBattleOpponentGuildInfo(const Ref<UserInfo>& user, Callback onFinish, Callback onFail = {});

 protected:
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void InitLog();
  void InitQuest();
  void RefreshChildren(const List<std::string>& screens);
  void FollowTheRoom();
  Routine RefreshLogTimes();
  void OnContextClosed();
  // Only the field's touch goes while the menu is open or the player is silenced: it keeps its look.
  void SetInputCollider(bool on);
  Routine ClearSelectionOnRelease();
  Dict online_;  // as the room told it last
  void ShowChild(const std::string& scene, List<Value> arguments);
  void FadeOverlapped(bool covered);
  void CoverForQuest(bool covered);
  // Each button's state before a quest screen covered the home.
  List<std::pair<Handle<Button>, bool>> buttonEnableBackup;
  bool questRewardIsOpening = false;
  void InitGuildBattle();
  Routine UpdateGuildBattleTimer();
  Routine RefreshMembershipMarks();
};
