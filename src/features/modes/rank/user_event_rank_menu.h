#pragma once

#include "ui/framework/lists/ui_list.h"
#include "ui/framework/scene_popup_controller.h"

class CardViewerSimple;
class Label;
class LayoutContainer;
class RankNumber;
class Sprite;
class TrackListItem;
struct UserEventRankInfo;
struct UserEventRankRecord;

// A row of an event's ranking: the rank, the owner's card, level, name, title and guild, and the score.
class UIListItem_UserEventRank : public UIListItem<Ref<UserEventRankRecord>> {
 public:
  Handle<RankNumber> rank;
  Handle<Label> level;
  Handle<Label> nickname;
  Handle<Label> score;
  Handle<Label> userTitle;               // [optional]
  Handle<Label> guildName;               // [optional]
  Handle<Sprite> levelBG;                // [optional]
  Handle<Node> middleUIRoot;             // [optional]
  Handle<LayoutContainer> nicknameGrid;  // [optional]
  Handle<CardViewerSimple> representCard;

  void Apply(const Ref<UserEventRankRecord>& record) override;

 protected:
  void OnCreate() override;

 private:
  std::string oriLevelBGName;
  Color oriLVBGColor;
};

// A record of the abyss crack's standings as an event's ranking gives it: the rank in the colours of the first three
// places, the owner's card, name, level and title, or an empty look when its crack is not the one running.
class UIListItem_EventRankRecord : public UIListItem<Ref<UserEventRankRecord>> {
 public:
  Handle<Node> empty;
  Handle<Node> main;
  Handle<Sprite> userLevelBG;           // [optional] the level's plate, which a title's badge replaces
  Handle<Sprite> recordTypeIcon;        // [optional]
  Handle<Label> nickName;               //
  Handle<Label> score;                  // [optional]
  Handle<Label> rankNum;                // [optional]
  Handle<Label> level;                  //
  Handle<Label> userTitle;              // [optional]
  Handle<Label> recordValue;            // [optional]
  Handle<LayoutContainer> nameTable;    // [optional]
  Handle<Label> endDate;                // [optional]
  Handle<CardViewerSimple> cardViewer;  // [optional]
  Handle<Node> replayBtn;               // [optional]
  Handle<Sprite> replay;                // [optional]
  Handle<Node> replayOff;               // [optional]
  Handle<Label> rewardValue;            // [optional]
  Handle<Sprite> rewardIcon;            // [optional]
  List<Handle<Label>> colorRankNum;     // the first three places, the first place's first

  void Apply(const Ref<UserEventRankRecord>& record) override;

 protected:
  void OnCreate() override;

 private:
  std::string oriLevelBGName;
  Color oriLVBGColor;
};

// "UserEventRankMenu": an event's ranking, its leaders with the player's own row kept in view, and when it ends.
class UserEventRankMenu : public ScenePopupController {
 public:
  Handle<Label> title;
  Handle<Label> season;
  Handle<Label> eventDuration;
  Handle<UIList> rankList;
  Handle<UIListItem_UserEventRank> myRank;
  Handle<Node> myRankEmpty;
  Handle<Node> bottomOffset;          // [optional]
  Handle<TrackListItem> trackMyRank;  // [optional]

  void Init(const std::string& titleKey, const std::string& subTitle, DateTime endDate, int eventID,
            const Ref<UserEventRankInfo>& ranking);
  void ReqClose() override;
};
