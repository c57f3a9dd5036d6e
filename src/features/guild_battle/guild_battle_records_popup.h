#pragma once

#include "ui/framework/lists/ui_list.h"

class GBGuildViewer;
class GuildBattleRecordsPopup;
class GuildBattleResult;
class Label;
class LayoutContainer;
class RankNumber;
struct GuildBattleGuildInfo;
struct GuildBattleMatchRecord;

// One past match of the guild: when, how it went, the guild's score and its change, and the other guilds by place.
class UIListItem_GuildBattleRecord : public UIListItem<Ref<GuildBattleMatchRecord>> {
 public:
  Handle<GuildBattleRecordsPopup> mom;  // [optional] the pop-up it is in, unless set
  Handle<Label> dateLabel;
  Handle<Label> resultLabel;
  Handle<Label> scoreLabel;
  Handle<Label> diffScoreLabel;
  Handle<Node> background;
  List<Handle<Node>> activeWhenEven;  // [optional]
  Handle<Node> showDetailButton;
  Handle<RankNumber> rankNumber;  // [optional] where a season sets three guilds against each other
  Handle<LayoutContainer> opponentGrid;
  List<Handle<GBGuildViewer>> opponents;  // [optional]

  void Apply(const Ref<GuildBattleMatchRecord>& record) override;
  void SetScoreLabel(const Ref<GuildBattleGuildInfo>& target);
  void ShowDetail();  // onClick of showDetailButton

 private:
  void ShowPlaces(const GuildBattleMatchRecord& record, const std::string& guildId);
};

// "GuildBattleRecordsPopup": the guild's matches in the order given, and for a decided one its whole result, from
// which the score boards of either side open. Back leaves the result first.
class GuildBattleRecordsPopup : public ScenePopupController {
 public:
  Handle<UIList> recordUIList;
  Handle<GuildBattleResult> result;
  Handle<Node> recordListPage;
  Handle<Node> detailPage;
  std::string guildID;
  Ref<GuildBattleMatchRecord> selectedMatchRecord;

  void Init(const Ref<UserInfo>& player, const std::string& guildId, const List<Ref<GuildBattleMatchRecord>>& records);
  void ShowDetail(const Ref<GuildBattleMatchRecord>& record);
  void ShowScoreBoard(const std::string& guildId);
  void ShowScoreBoard_Other();
  void ReqClose() override;
  Ref<UserInfo> GetUserInfo() const { return user; }

 private:
  void OnCreate() override;

  Ref<UserInfo> user;
};

// Opens "GuildBattleScoreBoard" over `listener` with the guild's players in the record.
void OpenGuildBattleScoreBoard(const Handle<ScenePopupController>& listener, const std::string& guildId,
                               const Ref<GuildBattleMatchRecord>& record, bool myTeam);
// The first guild of the record that is not `ownId`; empty when there is none.
std::string OtherGuildOf(const GuildBattleMatchRecord& record, const std::string& ownId);
