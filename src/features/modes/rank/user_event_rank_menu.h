#pragma once

#include "ui/framework/lists/ui_list.h"
#include "ui/framework/scene_popup_controller.h"

class CardViewerSimple;
class GuildMarkViewer;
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
  Handle<GuildMarkViewer> guildMark;     // [optional]
  Handle<Sprite> levelBG;                // [optional]
  Handle<Node> middleUIRoot;             // [optional]
  Handle<LayoutContainer> nicknameGrid;  // [optional]
  Handle<CardViewerSimple> representCard;

  void Apply(const Ref<UserEventRankRecord>& record) override;

 protected:
  void OnCreate() override;
  // The owner's hero at the level and grade it was ranked with; a row that shows every hero at its best says false.
  virtual bool ShowsHeroAsHeld() const { return true; }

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
