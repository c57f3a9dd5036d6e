#pragma once

#include "app/world_map/game_mod_menu.h"

class Button;
class GuildMarkViewer;
class Label;
class Sprite;
class UIListItemGuild;

// "GuildHome": the screen of a player who belongs to a guild. Its header shows the guild and its emblem, the notice
// line folds away until its text changes, and its buttons open the guild's other screens. The log and chat column, the
// quest and the guild battle have places of their own in the scene (`logPanel`, `questPanel`, `battlePanel`).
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
  Handle<Node> battlePanel;      // [optional]
  Handle<Button> attendanceBtn;
  Handle<Node> doubleMemberMark;                 // [optional]
  Handle<Sprite> membershipIcon;                 // [optional]
  List<Handle<Node>> hideWhenOverlapPopup;       // [optional]
  List<Handle<Button>> disableWhenOverlapPopup;  // [optional]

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

  void ShowGuildInfoPopup();
  void ShowGuildMembers();
  void ShowDonateGuildPointPopup();
  void ShowGuildShopPopup();
  void ShowGuildSupplyPopup();
  void ShowGuildSkillPopup();
  void ShowGuildBattleRank();

 private:
  void ShowChild(const std::string& scene, const std::string& feature, List<Value> arguments);
  void FadeOverlapped(bool covered);
};
