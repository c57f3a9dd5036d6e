#pragma once

#include "ui/framework/lists/ui_list.h"
#include "ui/framework/scene_popup_controller.h"

class AlphaTweener;
class AudioClip;
class CenterOnChild;
class ItemBox;
class MonsterViewer;
class Table;
class Label;
class Picture;
class PositionTweener;
class PvPRankItem;
class ScaleTweener;
class ScrollView;
class TrackListItem;
class UIListITemPvPRanker;
class WorldMap;
struct MasterPvPRankTier;
struct MasterMonster;
struct MonsterInfo;
struct PvPRankRecord;
struct PvPSeasonInfo;
struct UserInfo;

// "PvPNewSeasonPopup": a season has begun that the player has no record of. It asks the server for the record and
// shows the last season's tier giving way to the new one; a newcomer's tier grows in place.
class PvPNewSeasonPopup : public ScenePopupController {
 public:
  Handle<PvPRankItem> oldRankItem;
  Handle<PvPRankItem> newRankItem;
  Handle<Node> arraow;
  Handle<Node> okBtn;
  Handle<Node> newRankBG;
  Handle<PositionTweener> oldRankPosTween;  // from the middle to the left
  Handle<PositionTweener> newRankPosTween;  // from the right to the middle
  Handle<AlphaTweener> oldRankAlphaTween;   // fades the old tier out
  Handle<AlphaTweener> arrowAlphaTween;     // fades the arrow in; played back, out
  Handle<ScaleTweener> newRankScaleTween;   // the new tier grows to its full size
  Ref<UserInfo> user;
  Handle<WorldMap> worldMap;  // [optional] whose duel token shows the new season's badge
  bool canClose = false;

  void Init(const Ref<UserInfo>& player, const Handle<WorldMap>& map);
  bool CanClose() override { return canClose; }
  void Close() override;

 protected:
  void OnCreate() override;

 private:
  Routine ShowNewPvPTier(Ref<PvPRankRecord> record);
};

// "PvPSeasonResultPopup": the season that the player's record belongs to is settled. It claims the rewards, which the
// server pays once, and shows the final tier and what it paid.
class PvPSeasonResultPopup : public ScenePopupController {
 public:
  Handle<Node> rankShadow;  // [optional]
  Handle<Node> okBtn;
  Handle<PvPRankItem> seasonResultItem;
  Ref<UserInfo> user;
  Ref<PvPSeasonInfo> curSeason;
  float waitSeasonEndMusic = 0.2f;
  float waitPvPPointAnim = 0.2f;
  float waitTierUpParticle = 0.2f;
  float showTierIconDelay = 0.2f;
  Ref<AudioClip> pointUpSound;    // [optional] while the points roll
  Handle<Node> tierResultEffect;  // [optional] copied onto the badge once the final tier stands
  bool canClose = false;

  void Init(const Ref<UserInfo>& player, const Ref<PvPSeasonInfo>& season);
  bool CanClose() override { return canClose; }
  void Close() override;

 protected:
  void OnCreate() override;

 private:
  Routine ShowSeasonResult_(Dict reply);
};

// "PvPRankInfoPopup": every tier, highest first, with what it takes and what its season pays. The tier in the middle of
// the list shows what its season pays above it; the list opens on the tier that it was asked for.
class PvPRankInfoPopup : public ScenePopupController {
 public:
  Handle<UIList> rankInfoList;
  Handle<CenterOnChild> centerOnChild;  // on the list: brings the nearest row to the middle
  Handle<Node> backGround;              // [optional] marks the middle
  Handle<Table> rewardTable;
  List<Handle<ItemBox>> rewardBoxs;
  Ref<MasterPvPRankTier> shownTier;  // whose rewards show

  void Init(const Ref<MasterPvPRankTier>& start);
  // Box i shows reward i of the tier; boxes beyond its rewards are hidden.
  void UpdateUI(const Ref<MasterPvPRankTier>& tier);

 private:
  void OnRowCentered(Handle<Node> row);
};

// One monster that the inhibitors field.
class PvPMonsterInfoEntity : public UIListItem<int> {
 public:
  Handle<Node> monsterTemplate;  // a battle's monster view, kept hidden
  Handle<Node> monsterRoot;
  Handle<Picture> pictureTemplate;  // the monster's flat picture and its Wild-coloured backing, kept hidden
  Handle<Label> labelName;
  Handle<Label> desc;
  Handle<MonsterViewer> monsterView;  // [no-reflect] the view this entry made
  List<Handle<Picture>> imgs;         // [no-reflect] the pictures this entry made

  void Apply(const int& monsterID) override;
  // The word of the first threshold at or above the value (-1 stands for no bound), or of the last one.
  static std::string GetMonStatRatingStr(const List<int>& thresholds, int64_t value);
  // The monster as a match fields it: at the deltas of 100 that a match begins with, and of no element.
  static Ref<MonsterInfo> MatchMonster(int monsterID);

 protected:
  void OnCreate() override;

 private:
  void ShowRatings(MonsterViewer& view, const MonsterInfo& monster);
  void MakePicture(MonsterViewer& view, const MasterMonster& row);
  void FitFigure(MonsterViewer& view, const Handle<Picture>& picture);
};

// "PvPMonsterInfoPopup": every monster that the inhibitors of a match can field.
class PvPMonsterInfoPopup : public ScenePopupController {
 public:
  Handle<UIList> grid;

  void OnOpen();
  // The monsters of every inhibitor set, each once, by tier and then by id.
  static List<int> MonsterIds();
};

// The ranked page's view of the season's top rankers: their list, and the player's own row, which stands over the
// player's row of the list when the player is among them and waits at the bottom of the view otherwise.
class PvPRankerPopup : public Component {
 public:
  Handle<UIListITemPvPRanker> myRankItem;
  Handle<TrackListItem> trackMyRank;
  Handle<UIList> topRankList;
  Handle<Node> empty;              // [optional] shown when the player is the only one ranked
  Handle<Node> waitingSeasonRoot;  // [optional] between a season's settling and the next season
  Handle<Node> topOffset;          // [optional] room for the season's rest above the list
  Handle<Node> bottomOffset;       // [optional] room below the last row for the player's own
  Handle<ScrollView> scrollView;   // [optional]

  // `mine` is the player's record, `top` the rankers to list, in order.
  void Apply(const Ref<PvPRankRecord>& mine, const List<Ref<PvPRankRecord>>& top);
};
