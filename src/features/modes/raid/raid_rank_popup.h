#pragma once

#include "features/meta/social/profile/user_profile_popup.h"
#include "features/modes/rank/user_event_rank_menu.h"
#include "ui/framework/scene_popup_controller.h"

class Button;
class GuildMarkViewer;
class Label;
class LayoutContainer;
class Picture;
class Plate;
class ScrollView;
class Sprite;
class ToggleBtnBase;
class TrackListItem;
struct BattleSeed;
struct MasterRaidSeason;
struct UserEventRankInfo;
struct UserEventRankRecord;
struct UserInfo;

// A row of the raid ranking: place, hero, name, level, title and guild, the boss's difficulty and the hardest hit.
// Its buttons open the owner's profile and the battle setting the record was made with.
class UIListItem_RaidRankRecord : public UIListItem_UserEventRank {
 public:
  Handle<Label> bossLevel;
  Handle<Sprite> bossIcon;
  Handle<Button> detailBtn;         // [optional]
  Handle<class RaidRankPopup> mom;  // [optional] set by the opener

  static constexpr int kHardDifficulty = 12;  // from here on the boss wears its second face

  using UIListItem_UserEventRank::Apply;
  void Apply(const Ref<UserEventRankRecord>& record) override;
  void ShowDetail();
  void ShowProfile();

 protected:
  bool ShowsHeroAsHeld() const override { return false; }  // at its greatest level and grade
};

// A boss's first place: the boss's name and the leader's name and hero, on the colours of the boss's element.
class RaidRankFirstRecord : public Component {
 public:
  struct GradationColor : Object {
    std::string key;  // an element
    Color top;
    Color bottom;
  };

  Handle<Label> bossName;
  Handle<Label> nickname;
  Handle<Picture> character;  // [optional]
  Handle<Plate> bg;
  Handle<Plate> offBg;  // [optional]
  Handle<Node> recordRoot;
  Handle<Node> noRecordRoot;
  int bossID = -1;
  List<Ref<GradationColor>> bgColors = DefaultColors();

  // `record` may be none, or of no season (-1): then the boss has no leader yet.
  void Apply(int boss, const Ref<UserEventRankRecord>& record);
  static List<Ref<GradationColor>> DefaultColors();
};

// "RaidRank": the raid rankings of one season at a time, one for each boss: its first place, the full list, the
// player's own place and the period; the arrows step back through the past seasons.
class RaidRankPopup : public ScenePopupController {
 public:
  Handle<Label> period;
  Handle<RaidRankFirstRecord> firstTemplate;
  Handle<LayoutContainer> firstGrid;
  Handle<ScrollView> firstScroll;  // [optional]
  Handle<ScrollView> tabScroll;    // [optional]
  Handle<Button> prevBtn;
  Handle<Button> nextBtn;
  Handle<ToggleBtnBase> tabTemplate;
  Handle<LayoutContainer> tabGrid;
  Handle<UIListItem_RaidRankRecord> rowTemplate;
  Handle<LayoutContainer> grid;
  Handle<UIListItem_RaidRankRecord> myRankRow;
  Handle<TrackListItem> myRankTracker;  // [optional] carries the player's own row
  Handle<Node> noRank;
  Ref<UserInfo> userInfo;
  Ref<MasterRaidSeason> curSeason;
  Ref<MasterRaidSeason> showSeason;
  int lasthideSeason = -1;
  std::string curTypeStr;
  Map<std::string, Ref<UserEventRankInfo>> targetRankData;
  List<Handle<ToggleBtnBase>> tabs;
  List<Handle<RaidRankFirstRecord>> firsts;
  List<Handle<UIListItem_RaidRankRecord>> rows;

  // Season id to rank type to ranking, for the life of the process.
  static inline Map<int, Map<std::string, Ref<UserEventRankInfo>>> raidRankInfos;
  static inline float raidTopRankInfoTimeStamp = -1;
  // The battle settings of past seasons' records, which no longer change.
  static inline Map<std::string, Ref<BattleSeed>> CachedSeedList;

  void Init(const Ref<UserInfo>& player);
  void Next();
  void Prev();
  void ToggleTab(int bossID);
  void ShowGameRule();
  void ShowRankReward();
  void ShowRecordDetail(const Ref<UserEventRankRecord>& record);
  void ShowProfile(const Ref<UserEventRankRecord>& record);
  void UpdateUI();
  void UpdateFirstRecords();

  // The reward table as the screen lists it: by best rank, a rank of -1 last, then by share, each with its title.
  static List<Ref<struct MasterRaidRankReward>> OrderedRewards();

  static std::string RankType(int bossID) { return Format("DamageTo{0}", bossID); }

 private:
  void SeasonChanged();
  // The shown season's rankings: the current season's by FetchRankRecord, a past one's from what the screens hold or
  // by FetchOldRankRecord.
  void GetTargetSeasonRankData();
  void FetchRankRecord();
  void FetchOldRankRecord();
  // Asks for the shown season's rankings and fills its entry; `current` stamps the current season's fetch.
  void AskRankInfo(bool current);
  void ShowTarget(int season);
  void ShowSeed(const Ref<BattleSeed>& seed);
  int FrontSortOrder() const;
  // Each pop-up opens once at a time: while its scene loads, and while it stands.
  bool startShowRulePop = false;
  Handle<ScenePopupController> rulePop;
  bool startShowRewardInfoPop = false;
  Handle<ScenePopupController> rewardInfoPop;
  bool onLoadProfilePop = false;
  Handle<ScenePopupController> openedProfilePop;
  bool onLoadData = false;
  Handle<ScenePopupController> openedDetailPop;
  UserProfilePopup::Cache userProfileInfos = std::make_shared<Map<std::string, Ref<UserProfileCache>>>();
};
