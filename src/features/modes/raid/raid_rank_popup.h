#pragma once

#include "ui/framework/scene_popup_controller.h"

class Button;
class Label;
class LayoutContainer;
struct MasterRaidSeason;
struct UserEventRankInfo;
struct UserEventRankRecord;
struct UserInfo;

// A row of the raid ranking: place, name and hardest hit, and the battle setting it was made with.
class RaidRankRow : public Component {
 public:
  Handle<Label> rank;
  Handle<Label> nickname;
  Handle<Label> score;
  Handle<Node> mine;  // [optional]
  Ref<UserEventRankRecord> record;
  Handle<class RaidRankPopup> mom;  // [optional] set by the opener

  void Apply(const Ref<UserEventRankRecord>& shown, bool own);
  void ShowDetail();
};

// "RaidRank": the raid rankings of one season at a time, one for each boss: its leader, the full list, the player's
// own place and the period; the arrows step back through the past seasons.
class RaidRankPopup : public ScenePopupController {
 public:
  Handle<Label> period;
  Handle<Label> firstRecord;  // the leader of the chosen boss
  Handle<Button> prevBtn;
  Handle<Button> nextBtn;
  Handle<Button> tabTemplate;
  Handle<LayoutContainer> tabGrid;
  Handle<RaidRankRow> rowTemplate;
  Handle<LayoutContainer> grid;
  Handle<RaidRankRow> myRankRow;
  Handle<Node> noRank;
  Ref<UserInfo> userInfo;
  Ref<MasterRaidSeason> curSeason;
  Ref<MasterRaidSeason> showSeason;
  int lasthideSeason = -1;
  std::string curTypeStr;
  Map<std::string, Ref<UserEventRankInfo>> targetRankData;
  List<Handle<Button>> tabs;
  List<Handle<RaidRankRow>> rows;

  // Season id to rank type to ranking, for the life of the process.
  static inline Map<int, Map<std::string, Ref<UserEventRankInfo>>> raidRankInfos;
  static inline float raidTopRankInfoTimeStamp = -1;

  void Init(const Ref<UserInfo>& player);
  void Next();
  void Prev();
  void ToggleTab(int bossID);
  void ShowGameRule();
  void ShowRecordDetail(const Ref<UserEventRankRecord>& record);
  void UpdateUI();

  static std::string RankType(int bossID) { return Format("DamageTo{0}", bossID); }

 private:
  void SeasonChanged();
  void Fetch(bool current);
  bool busy_ = false;
};
