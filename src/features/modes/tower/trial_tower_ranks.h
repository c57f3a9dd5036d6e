#pragma once

#include "data/client/rankings/trial_tower_season.h"
#include "features/meta/social/profile/user_profile_popup.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/scene_popup_controller.h"

class Button;
class GuildMarkViewer;
class Label;
class LayoutContainer;
class RankNumber;
class ScrollView;
class Sprite;
class TrackListItem;
class TrialTowerRankMenu;
class UserBattleSettingPopup;
class CardViewerSimple;
struct BattleSeed;
struct MasterTrialTower;
struct TrialTowerRankRecord;
struct UserBase;

// The ranking of one season as the board shows it, with the player's own record put in its place.
struct SeasonRankData : Object {
  int Season = 0;
  TrialTowerRankList rankInfos = std::make_shared<List<Ref<TrialTowerRankRecord>>>();
  Ref<TrialTowerRankRecord> myRecord;

  // Keeps `list` itself: the running season's is the cache that fetches and merges renew.
  void Init(int season, TrialTowerRankList list, const Ref<TrialTowerRankRecord>& mine, int myRank);
  List<Ref<TrialTowerRankRecord>> GetTopRankInfos() const;  // as many as the board shows
};

// One record of a ranking: the rank, the grade, the score, the owner's card, name, title and guild.
class UIListItemTrialTowerRanker : public UIListItem<Ref<TrialTowerRankRecord>> {
 public:
  Handle<TrialTowerRankMenu> mom;  // [optional] only rows on the board open details
  Handle<RankNumber> rank;
  Handle<Label> level;
  Handle<Label> nickname;
  Handle<Label> score;
  Handle<Label> userTitle;  // [optional]
  Handle<Label> guildName;  // [optional]
  Handle<Label> debuffGrade;
  Handle<Sprite> debuffLevelIcon;
  Handle<Node> middleUIRoot;             // [optional]
  Handle<Sprite> levelBG;                // [optional] a title's icon stands in for it
  Handle<GuildMarkViewer> guildMark;     // [optional]
  Handle<LayoutContainer> nicknameGrid;  // [optional]
  Handle<Button> detailBtn;              // [optional]
  Handle<CardViewerSimple> representCard;

  void Apply(const Ref<TrialTowerRankRecord>& record) override;
  void ShowDetail();
  void ShowProfile();

 protected:
  void OnCreate() override;

 private:
  std::string oriLevelBGName;
  Color oriLVBGColor;
};

// "TrialTowerRankMenu": the leaders of the running season or of one of the ten before it, the player's own row held
// in view, a record's deck and its owner's profile.
class TrialTowerRankMenu : public ScenePopupController {
 public:
  Handle<ScrollView> scrollView;
  Handle<Node> forwardSeasonBtn;
  Handle<Node> backwardSeasonBtn;
  Handle<Label> seasonDuraion;
  Handle<Label> seasonLabel;
  Handle<UIList> rankList;
  Handle<UIListItemTrialTowerRanker> myRank;
  Handle<TrackListItem> trackMyRank;  // [optional]
  Handle<Node> myRankEmpty;
  Ref<UserInfo> user;
  Ref<MasterTrialTower> info;
  Ref<MasterTrialTower> targetSeasonInfo;
  int targetSeason = 0;
  int minTargetSeason = 0;
  Ref<SeasonRankData> targetSeasonRankData;
  Ref<SeasonRankData> curSeasonRankData;
  bool onLoadData = false;
  Handle<UserBattleSettingPopup> openedDetailPop;  // [optional] while a record's deck is shown
  bool onLoadProfilePop = false;
  Handle<UserProfilePopup> openedProfilePop;  // [optional] while a profile is shown

  // Earlier seasons do not change: their rankings and the decks of their records are kept for the whole run.
  static inline List<Ref<SeasonRankData>> RankDataList;
  static inline Map<std::string, Ref<BattleSeed>> CachedSeedList;

  void Init(const Ref<UserInfo>& player);
  void ShowPrevSeasonRank();
  void ShowNextSeasonRank();
  void ShowRecordDetail(const Handle<UIListItemTrialTowerRanker>& row);
  void ShowRecordDetail(const Ref<BattleSeed>& seed);
  void ShowProfile(const Handle<UIListItemTrialTowerRanker>& row);

  static std::string SeasonDates(const MasterTrialTower& season);

 protected:
  void OnCreate() override;

 private:
  void RefreshBoard();
  void ChooseShownRanking();
  void RequestSeason();
  void RefreshList();
  void OpenProfile(const Ref<UserBase>& shown, const Ref<GuildInfo>& guild);

  Map<std::string, Ref<UserProfileCache>> userProfileInfos;
};
