#pragma once

#include "battle/model/card_info.h"
#include "platform/scene/component.h"
#include "ui/framework/popup_msg.h"
#include "ui/framework/scene_popup_controller.h"

class BattleSettingSelector;
class Button;
class ChangeChannelPopup;
class JoinedRoom;
class Label;
class OnlineUserViewer;
class ProgressBar;
class RoomClient;
class Slider;
class Widget;
struct OnlineUserInfo;
struct PvPRoomInfo;
struct UserInfo;

// The sparring tab of the PvP menu: the players online in a channel of the lobby room "TrainingLobby", whom the
// player challenges to a friendly match, whose challenges the player takes or turns down, and whose matches the
// player watches. The room decides every status; the page sends requests and follows the state.
class PvPTrainingPage : public Component {
 public:
  static constexpr float kChallengeSeconds = 10;
  static constexpr float kCoolDownSeconds = 10;

  Handle<ScenePopupController> father;  // [no-reflect] the menu
  Handle<BattleSettingSelector> battleSettingSelector;
  Handle<Node> connecting;
  Handle<Node> disconnected;
  Handle<Node> challenging;
  Handle<Node> challenged;
  Handle<OnlineUserViewer> challengingUser;
  Handle<OnlineUserViewer> challengedUser;
  Handle<ProgressBar> challengingTimer;
  Handle<ProgressBar> challengedTimer;
  Handle<Button> connectBtn;
  Handle<Button> changeChannelBtn;
  Handle<Slider> receiveChallenge;
  Handle<Label> channelName;
  Handle<OnlineUserViewer> me;
  Handle<OnlineUserViewer> rowTemplate;
  Handle<Widget> grid;
  Handle<Node> empty;
  Handle<ChangeChannelPopup> changeChannelPopup;
  Ref<RoomClient> client;  // [no-reflect]
  Ref<JoinedRoom> room;    // [no-reflect]
  int64_t curTimeStamp = 0;
  Ref<UserInfo> user;
  List<Handle<OnlineUserViewer>> onlineUserViewers;
  float remainTime = 0;
  std::string channelNameStr;
  std::string lastChannel;
  bool closed = false;
  std::string oldStatus = "idle";

  // When the player last challenged each user, in real seconds since start-up; for the whole run of the game.
  static Map<std::string, double>& reqTimes();

  void Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& menu);
  void LeaveRoom(bool forJoin);
  void OnClose();
  bool ProcessMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param);
  bool ReqClose();

  void ConnectToRoom(const Ref<UserInfo>& player, const std::string& channel);
  void ConnectToRoom();  // the connect button: the last channel again
  void ChangeChannel();
  void ToggleReceiveChallenge();
  void RequestPvP(const Handle<OnlineUserViewer>& row);
  void Opserve(const Handle<OnlineUserViewer>& row);
  void StartPvP();
  void CancelRequest();
  void ShowGameRule();
  void OpenMonsterInfoBox();

 protected:
  void OnFrame() override;

 private:
  void JoinRoom(const std::string& address, const std::string& scheme, const std::string& ticket,
                const std::string& channel, int64_t stamp);
  void OnConnectedRoom(const Ref<JoinedRoom>& joined);
  // The first state of the lobby draws it whole; later states change nothing here.
  void RoomOnOnStateChange(bool isFirstState);
  void OnRoomLeave(int code);
  void ReconnectRoom(const std::string& roomId, const std::string& sessionId);
  void OnAddUser(const Ref<OnlineUserInfo>& info);
  void OnRemoveUser(const Ref<OnlineUserInfo>& info);
  void OnChangeUser(const Ref<OnlineUserInfo>& info);
  void OnRoomInfo(const Value& body);
  void OpenObserver(const std::string& address, const std::string& roomId);
  void UpdateChannelLabel();
  Handle<OnlineUserViewer> RowOf(const std::string& id) const;
  Routine ToIdle();
  Routine ConnectAgainLater();
  // The player has asked the room for something whose answer changes their own status, or their match is made and
  // its room's address is on its way.
  void AwaitTheRoom();
  bool AwaitsTheRoom() const;

  std::string scheme_ = "ws";
  bool keptWallPace_ = false;
  // Until then, in the game's seconds, the room's answer is awaited while the player's status stays as it was asked
  // from: a request that the room turns down changes nothing, and the wait ends there.
  double answerDue_ = 0;
  std::string askedAs_;
  int cachedSettingIndex_ = -1;
};
