#pragma once

#include "ui/framework/scene_popup_controller.h"

class Button;
class Label;
class Sprite;
class Widget;
struct GuildBattleMatchRecord;
struct GuildBattleSeasonInfo;
struct GuildBattleTime;
struct UserInfo;
enum class EGuildBattleState;

// One battle time of the week that a guild may choose.
class GuildBattleTimeItem : public Component {
 public:
  Handle<Label> time;
  Handle<Button> requestBtn;
  Handle<Button> changeBtn;
  Handle<Node> selected;
  Ref<GuildBattleTime> info;  // [no-reflect]

  void Init(const Ref<GuildBattleTime>& row, bool hasPermission);
  void RequestUpdated(int selectedTimeId);
  void OnRequest();  // onClick of both buttons
};

// "GuildBattleRequestMenu": the guild's week in the guild battle. A member with the right chooses the battle time; the
// phases (request, matched, battle, result, no match) count down to the next, the matched guilds show, and the battle
// is entered when it runs.
class GuildBattleRequestMenu : public ScenePopupController {
 public:
  Handle<Sprite> stateRequest;
  Handle<Sprite> stateMatch;
  Handle<Sprite> stateBattle;
  Handle<Label> stateRequestTimer;
  Handle<Label> stateMatchTimer;
  Handle<Label> stateBattleTimer;
  Handle<Node> requestRoot;
  Handle<Node> readyRoot;
  Handle<Node> battleRoot;
  Handle<Node> resultRoot;
  List<Handle<GuildBattleTimeItem>> times;
  Handle<Node> requestDesc;
  Handle<Node> notMatchingDesc;
  Handle<Node> timeSelectorBlocker;
  Handle<Widget> timeSelectorWidget;
  Handle<Label> matchedTime;
  Handle<Label> matchedGuilds;
  Handle<Label> battleGuilds;
  Handle<Label> resultText;
  Handle<Node> matchFailedRoot;
  Handle<Label> score;
  Handle<Label> rank;
  Handle<Label> nextSeason;
  Handle<Button> enterBtn;
  Handle<Node> enterBtnDisabled;
  Handle<Node> guildBattleACNoti;     // [optional]
  Handle<Label> LBGuildBattleACNoti;  // [optional]

  static void InitCache();

  void Init(const Ref<UserInfo>& player);
  void UpdateState();
  void UpdateGuildBattleNotiData(int battleSettingIndex);
  void RequestGuildBattle(int timeId);
  void EnterBattle();
  void EnterPreview();
  void ShowGameRule();
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 private:
  void OnEnable() override;
  Routine UpdateTimer();
  void UpdateRank();
  void Enter(bool preview);

  Ref<UserInfo> user;
  Ref<GuildBattleSeasonInfo> seasonInfo;
  bool hasRequestPermission = false;
  int battleSettingIdx = -1;
  RoutineHandle timer;
  bool initDone = false;
};
