#pragma once

#include "ui/framework/lists/ui_list.h"

class Button;
class CardViewerSimple;
class ItemBox;
class Label;
class LayoutContainer;
class PvPRankItem;
class ScrollView;
class Sprite;
struct FiddleRankUserInfo;
struct MasterPvPRankTier;
struct PvPRankRecord;

// A row of a rank event's ranking: the rank, the owner's card, level, name and title, the score, the plays and the
// reward of the rank; the player's own row stands out. A record that may be watched plays its battle again under the
// replay controls.
class UIListItemRank : public UIListItem<Ref<FiddleRankUserInfo>> {
 public:
  Handle<Label> title;                  // [optional] the event's name
  Handle<Label> subTitle;               // [optional] its number in its series
  Handle<Widget> background;            // [optional] takes the event's colour
  Handle<Label> nickName;               //
  Handle<Label> score;                  //
  Handle<Label> rankNum;                // [optional]
  List<Handle<Label>> colorRankNum;     // the first three places, in their colours
  Handle<Label> playCount;              // [optional]
  Handle<Label> level;                  // [optional]
  Handle<Label> userTitle;              // [optional]
  Handle<LayoutContainer> nameTable;    // [optional] laid out again once the title is known
  Handle<Label> endDate;                // [optional] the day the event closed
  Handle<CardViewerSimple> cardViewer;  //
  Handle<Button> replayBtn;             // [optional]
  Handle<Sprite> replay;                // [optional] the replay button's picture, in the event's colour
  Handle<Node> replayOff;               // [optional] shown while the record may not be watched
  Handle<Label> rewardValue;            // [optional] the gems of the rank's bracket
  Handle<Sprite> rewardIcon;            // [optional]
  Handle<ScenePopupController> mom;     // [optional] hosts the replay
  Ref<UserInfo> user;

  void Apply(const Ref<FiddleRankUserInfo>& info) override;
  std::string GetUserObjectId() const;
  int GetRankId() const;
  // Whether the record may be watched now: one's own always, any once the ranks are settled, and before that the
  // ranks that the event's replay rule opens.
  static bool MayWatch(const FiddleRankUserInfo& record, const UserInfo& viewer, DateTime now);
  void OnPlayReplay();

 protected:
  Ref<UserInfo> Viewer() const;

 private:
  void FetchReplay();
};

// The player's own row, held over a ranking: level with the player's row in the list while that is in sight, and
// at the band's edge while it is not (at the bottom when the list has none).
class UIListItemMyRank : public UIListItemRank {
 public:
  Handle<ScrollView> scrollView;
  Handle<Node> scrollParent;  // [optional] level with the middle of the view; the view's own middle without one
  Handle<UIList> rankList;
  float scrollMaxYOffset = 0;  // how far past the view's top and bottom the row may go, in the view's units
  float scrollMinYOffset = 0;

  // The screens call this after every frame's layout.
  void UpdateScrollPos();
  Handle<UIListItemRank> OwnRow() const;
};

// A ranked tier in the list of all tiers: its badge, what it takes to stand in it and what its season pays.
class UIListItemPvPRank : public UIListItem<Ref<MasterPvPRankTier>> {
 public:
  Handle<PvPRankItem> item;
  Handle<Widget> alphaRewards;  // [optional] the fade behind the rewards, which stays with the list
  Handle<LayoutContainer> rewardTable;
  Handle<Label> detailConditionInfo;
  List<Handle<ItemBox>> rewardBoxs;

  void Apply(const Ref<MasterPvPRankTier>& tier) override;
  // Once the list has laid its rows out: the fade stands level with the list and at the list's own size.
  void UpdateAfterInit(const Handle<Node>& list);
};

// One of the season's top duellists, or the player's own row under them: the place, the tier, the card, the name,
// the level and the title. A touch opens the duellist's profile on the ranked page.
class UIListITemPvPRanker : public UIListItem<Ref<PvPRankRecord>> {
 public:
  Handle<PvPRankItem> pvpTier;
  Handle<CardViewerSimple> representCard;
  Handle<Label> nickname;
  Handle<Label> level;
  Handle<Label> userTitleLabel;  // [optional]
  Handle<Label> rankLabel;
  Handle<Node> rankFirst;
  Handle<Node> rankSecond;
  Handle<Node> rankThird;
  Handle<LayoutContainer> nicknameGrid;  // [optional]
  Handle<Sprite> levelBG;                // [optional] takes the title's badge

  void Apply(const Ref<PvPRankRecord>& record) override;
  void ShowProfile();

 protected:
  void OnCreate() override;

 private:
  std::string levelBGSprite;  // the level plate's own look, for a title without a badge
  Color levelBGColor;
};
